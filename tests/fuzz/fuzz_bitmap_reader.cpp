// Bitmap files from outside: every header field and run may be hostile. A file
// that reads must also survive a write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "acquisition/BitmapCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  const BmpLimits limits{512, 512};  // small frames keep the runs fast
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  float dpiX = 0, dpiY = 0;
  {
    std::istringstream in(file);
    if (bmp_load_rgb(in, &pixels, &w, &h, &dpiX, &dpiY, limits) == BMP_READ_OK) bmp_free(pixels);
  }
  std::istringstream in(file);
  if (bmp_load_grey(in, &pixels, &w, &h, &dpiX, &dpiY, limits) != BMP_READ_OK) return 0;
  std::ostringstream out;
  if (bmp_save_grey(pixels, w, h, true, 0, 0, out) != BMP_WRITE_OK) std::abort();
  std::istringstream again(out.str());
  unsigned char* back = nullptr;
  int w2 = 0, h2 = 0;
  if (bmp_load_grey(again, &back, &w2, &h2, &dpiX, &dpiY) != BMP_READ_OK || w2 != w || h2 != h ||
      std::string(reinterpret_cast<char*>(back), static_cast<std::size_t>(w) * h) !=
          std::string(reinterpret_cast<char*>(pixels), static_cast<std::size_t>(w) * h)) {
    std::abort();
  }
  bmp_free(back);
  bmp_free(pixels);
  return 0;
}
