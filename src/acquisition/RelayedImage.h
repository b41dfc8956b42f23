#pragma once
// What a capture image must be to reach the host: its sides within what
// extraction takes (1..65535 pixels) and at most as many pixels as the
// library ever reads from a file, pixels given, and a resolution extraction
// takes (50..5000 dpi) or -1, which says the resolution is not known.
#include <cstdint>

#include "acquisition/BitmapCodec.h"
#include "extraction/WorkingImage.h"

inline bool relayable_image(int width, int height, const unsigned char* pixels, int resolution) {
  const bool sides = width >= 1 && height >= 1 && width <= WorkingImage::kMaxInputSide &&
                     height <= WorkingImage::kMaxInputSide &&
                     int64_t{width} * height <= kBmpMaxPixels;
  const bool dpi = resolution == -1 || (resolution >= WorkingImage::kMinResolution &&
                                        resolution <= WorkingImage::kMaxResolution);
  return sides && dpi && pixels != nullptr;
}
