// Region masks of arbitrary sample pixels (the pixels OvEnroll hands to the
// enrolment set) and of arbitrary region maps: every result is a 0/1 mask of
// the input's size whose set pixels run unbroken along each row, and no
// step reads or writes outside its images.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "enrolment/ByteImage.h"
#include "enrolment/Segmentation.h"

namespace {

void check_mask(const enrol::ByteImage& mask, int width, int height) {
  if (mask.width != width || mask.height != height) std::abort();
  for (int y = 0; y < height; ++y) {
    int runs = 0;
    for (int x = 0; x < width; ++x) {
      const uint8_t v = mask.rows[y][x];
      if (v > 1) std::abort();
      if (v == 1 && (x == 0 || mask.rows[y][x - 1] == 0)) ++runs;
    }
    if (runs > 1) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Header: width and height (1..256), then the mode: even bytes give grey
  // pixels for the whole segmentation, odd ones a region map (bit per pixel).
  const int width = 1 + data[0], height = 1 + data[1];
  const bool map = data[2] & 1;
  data += 3;
  size -= 3;

  enrol::ByteImagePtr image(enrol::img_new(width, height));
  for (size_t i = 0; i < enrol::img_pixel_count(*image); ++i) {
    const uint8_t byte = size ? data[(map ? i / 8 : i) % size] : 0;
    image->pixels[i] = map ? (byte >> (i % 8)) & 1 : byte;
  }
  enrol::ByteImagePtr mask(map ? enrol::seg_region_mask(*image) : enrol::seg_fingerprint_mask(*image));
  check_mask(*mask, width, height);
  return 0;
}
