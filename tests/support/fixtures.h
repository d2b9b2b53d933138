#pragma once

#include <string>

// Path of a small test fixture in tests/fixtures.
std::string fixture(const std::string& name);
