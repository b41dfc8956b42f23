#pragma once
#include <cstdint>

// An 8-bit grey image as the interface passes it: rows top first, no padding.
struct RawImage {
  const unsigned char* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t resX = 0;  // dots per inch
  int32_t resY = 0;
};
