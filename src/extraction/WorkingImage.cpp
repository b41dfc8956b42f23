/*
 * Turns the caller's grey pixels into an image at 500 dpi that fits the frame. Loading checks
 * resolutions and sides first, then either copies a native image that fits or works out, axis by
 * axis, an output length and a centred source span for the resampler. The buffer is sized before
 * any pixel is written, and its length can exceed the image's.
 */
#include "extraction/WorkingImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "extraction/rect_resample.h"

namespace {

constexpr int kInternalDpi = 500;
constexpr int kMinSide = 20;

// One axis of the source rectangle: the centred part of `length` pixels that
// remains after cutting `cut` of them, the odd pixel from the far side.
struct Span {
  // Both ends are inclusive.
  int first;
  int last;
};

// Length 100 with cut 5 gives 2..96: two pixels go in front, three behind.
Span centred_span(int length, int cut) { return {cut / 2, length - (cut - cut / 2) - 1}; }

bool resolution_accepted(int dpi) {
  return dpi >= WorkingImage::kMinResolution && dpi <= WorkingImage::kMaxResolution;
}

bool side_accepted(int side) { return side >= kMinSide && side <= WorkingImage::kMaxInputSide; }

// Output length and input cut of one axis at a resolution other than 500 dpi.
void scale_axis(int length, int dpi, int frame, int* output, int* cut) {
  const double resolution = static_cast<float>(dpi);
  // 1000 pixels at 1000 dpi scale to 500; a frame of 250 then keeps 500 input pixels and cuts 500.
  const int scaled = static_cast<int>(std::trunc(length / resolution * kInternalDpi));
  if (scaled > frame) {
    *output = frame;
    // A frame narrower than one input pixel at this resolution still takes
    // one pixel.
    const int kept = static_cast<int>(std::trunc(resolution * (static_cast<double>(frame) / kInternalDpi)));
    *cut = length - std::max(kept, 1);
  } else {
    *output = scaled;
    *cut = 0;
  }
}

}  // namespace

int WorkingImage::load(const unsigned char* pixels, int width, int height, int resX, int resY,
                       int frameWidth, int frameHeight) {
  const bool native = resX == kInternalDpi && resY == kInternalDpi;
  if (!native && (!resolution_accepted(resX) || !resolution_accepted(resY))) return -2;
  if (!side_accepted(width) || !side_accepted(height) || frameWidth < 1 || frameHeight < 1) {
    release();
    return -3;
  }

  int outWidth, outHeight, cutX, cutY;
  if (native) {
    if (width <= frameWidth && height <= frameHeight) {
      resize(width, height);
      std::memcpy(pixels_.data(), pixels, static_cast<size_t>(width) * height);
      return 1;
    }
    // Each axis is cut on its own: 600 x 300 in a 500 x 400 frame becomes 500 x 300, with source
    // and output spans equally long.
    outWidth = std::min(width, frameWidth);
    outHeight = std::min(height, frameHeight);
    cutX = std::max(0, width - frameWidth);
    cutY = std::max(0, height - frameHeight);
  } else {
    scale_axis(width, resX, frameWidth, &outWidth, &cutX);
    scale_axis(height, resY, frameHeight, &outHeight, &cutY);
  }

  const Span columns = centred_span(width, cutX);
  const Span rows = centred_span(height, cutY);
  resize(outWidth, outHeight);
  img_resample_rect(pixels_.data(), pixels, rect_corner(0, 0), rect_corner(outWidth - 1, outHeight - 1),
                    rect_corner(columns.first, rows.first), rect_corner(columns.last, rows.last),
                    static_cast<uint32_t>(width));
  return 1;
}

void WorkingImage::release() {
  // Swapping with an empty vector gives the storage up, where clear() would keep the capacity.
  std::vector<unsigned char>().swap(pixels_);
  width_ = height_ = 0;
}

void WorkingImage::assignBlank(int width, int height) {
  resize(width, height);
  std::fill(pixels_.begin(), pixels_.end(), 0);
}

void WorkingImage::resize(int width, int height) {
  const size_t needed = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Never shrinks, so take the image's extent from width_ and height_, not from pixels_.size().
  if (pixels_.size() < needed) pixels_.resize(needed);
  width_ = static_cast<int16_t>(width);
  height_ = static_cast<int16_t>(height);
}
