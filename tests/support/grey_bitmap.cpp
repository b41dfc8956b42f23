/*
 * Decodes a bitmap through bmp_load_grey and copies the pixels into a GreyPrint, so the reader's
 * buffer can go back through bmp_free.
 */
#include "grey_bitmap.h"

#include <cmath>
#include <fstream>

#include "acquisition/BitmapCodec.h"

namespace dactyra::test {

GreyPrint readGreyBitmap(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char* grey = nullptr;
  GreyPrint print;
  float dpiX = 0, dpiY = 0;
  if (!in || bmp_load_grey(in, &grey, &print.width, &print.height, &dpiX, &dpiY) != BMP_READ_OK)
    return GreyPrint{};
  print.pixels.assign(grey, grey + static_cast<size_t>(print.width) * print.height);
  // A resolution of 0 keeps the default 500; 499.9 rounds to 500.
  if (dpiX > 0) print.dpi = static_cast<int>(std::lround(dpiX));
  bmp_free(grey);
  return print;
}

}  // namespace dactyra::test
