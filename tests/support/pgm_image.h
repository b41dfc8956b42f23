#pragma once
// Binary PGM files of the reference data, read for tests that hand the
// pixels to the library.
#include <string>
#include <vector>

namespace dactyra::test {

struct PgmImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // rows top first
};

// Reads a binary PGM with 8-bit samples; empty on anything else.
PgmImage readPgm(const std::string& path);

}  // namespace dactyra::test
