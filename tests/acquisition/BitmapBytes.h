#pragma once
// Bitmap files as byte strings for codec tests: written by the codec itself,
// then patched one field at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "acquisition/BitmapCodec.h"

namespace bitmap_bytes {

void put16(std::string& file, std::size_t offset, uint16_t value);
void put32(std::string& file, std::size_t offset, uint32_t value);
uint32_t get32(const std::string& file, std::size_t offset);

// An 8-bit grey bitmap file of the pixels (rows top first), uncompressed.
std::string grey8(const std::vector<uint8_t>& pixels, int width, int height, float dpi = 0);
// A file of any depth from grey pixels with the 2^depth-level grey palette.
std::string greyAtDepth(const std::vector<uint8_t>& pixels, int width, int height, int depth,
                        bool rle = false);
// A run-length file of the given depth and raw data, palette of 2^depth greys.
std::string runLength(int depth, int width, int height, const std::vector<uint8_t>& data);

struct Loaded {
  int code = 0;
  std::vector<uint8_t> pixels;
  int width = 0;
  int height = 0;
  float dpiX = 0;
  float dpiY = 0;
};
Loaded load(const std::string& file, bool grey = true, const BmpLimits& limits = {});

}  // namespace bitmap_bytes
