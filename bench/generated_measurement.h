#pragma once

#include <string>

// A measurement file of `samples` rows written by the make_measurement tool
// into the temporary folder (about 27 bytes a row), once per run of the
// benchmarks; removed at exit.
const std::string& generated_measurement(long long samples);
