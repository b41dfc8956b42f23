// Draws arbitrary template bytes, of their real length, over a small image of
// a size and resolution taken from the first bytes (sizes and resolutions
// the display refuses included). The picture buffer is exactly as large as
// the display may write.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/BiometricDisplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 1 << 20) return 0;
  const int width = data[0];
  const int height = data[1];
  const int resolution = static_cast<int16_t>(data[2] << 8 | data[3]);
  const std::vector<unsigned char> templ(data + 4, data + size);
  const std::vector<unsigned char> grey(static_cast<size_t>(width) * height, 128);
  std::vector<unsigned char> picture(3 * grey.size());
  static BiometricDisplay display;
  const int result = display.render(nullptr, templ.data(), grey.data(), width, height, resolution,
                                    picture.data(), templ.size());
  if (result != 0 && result != -5 && result != -8) __builtin_trap();
  return 0;
}
