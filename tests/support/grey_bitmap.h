#pragma once
// Bitmap files of the reference data, read through the library's bitmap
// reader for tests that hand the pixels to the library.
#include <string>
#include <vector>

namespace dactyra::test {

struct GreyPrint {
  int width = 0;
  int height = 0;
  int dpi = 500;                      // the file's horizontal resolution, 500 when it records none
  std::vector<unsigned char> pixels;  // grey, rows top first
};

// Reads a bitmap file as 8-bit grey; empty pixels when it cannot be read.
GreyPrint readGreyBitmap(const std::string& path);

}  // namespace dactyra::test
