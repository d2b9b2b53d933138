/*
 * Joins a file name to the fixture directory set at build time.
 */
#include "support/fixtures.h"

std::string fixture(const std::string& name) {
    return std::string(TAVO_FIXTURES_DIR) + "/" + name;
}
