// Loads images of arbitrary size and resolution into the working image at
// 500 dpi, with frames of arbitrary size, and checks the result against the
// frame: a refusal code or an image that fits, never a read outside the
// input or a write outside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "extraction/WorkingImage.h"

namespace {

int take16(const uint8_t*& data, size_t& size) {
  if (size < 2) return 0;
  const int value = data[0] | (data[1] << 8);
  data += 2;
  size -= 2;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Header: width, height, resX, resY, frame width, frame height (16 bits each).
  const int width = take16(data, size) % 2049;
  const int height = take16(data, size) % 2049;
  const int resX = take16(data, size) % 6000;
  const int resY = take16(data, size) % 6000;
  const int frameWidth = 1 + take16(data, size) % 1024;
  const int frameHeight = 1 + take16(data, size) % 1024;

  // The pixels repeat the rest of the input.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = size ? data[i % size] : static_cast<unsigned char>(i);

  WorkingImage image;
  const int result = image.load(pixels.data(), width, height, resX, resY, frameWidth, frameHeight);
  if (result == 1) {
    if (image.width() < 1 || image.height() < 1) std::abort();
    if (image.width() > frameWidth || image.height() > frameHeight) std::abort();
    // Touch every pixel so the sanitizers see the whole image.
    unsigned sum = 0;
    for (int i = 0; i < image.width() * image.height(); ++i) sum += image.pixels()[i];
    if (sum == 0xFFFFFFFFu) std::abort();
  } else if (result == -3) {
    if (!image.empty()) std::abort();
  } else if (result != -2) {
    std::abort();
  }
  return 0;
}
