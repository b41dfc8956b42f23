#pragma once
// Plain image records of the consolidation library: `ByteImage` (8-bit
// pixels) and `ShortImage` (16-bit signed pixels), with paired create and free
// functions and free operations on them.
//
// Conventions:
// - Pixel (x, y) is column x of row y; the origin is the top left pixel and y
//   grows downwards. `rows[y]` == `pixels` + y * `width` for every row.
// - An image owns its pixels and its row table. Functions that return an
//   image return a new record that the caller releases with `img_free` /
//   `img16_free` (or hands to a `ByteImagePtr` / `ShortImagePtr`); functions
//   in place change their first argument.
// - Sizes are checked in size_t: a negative side, or more than
//   kMaxImagePixels pixels, is refused (null is returned). Running out of
//   memory throws std::bad_alloc.
// - Operations on two images refuse images of different sizes: they return 0
//   and change nothing. 1 means done.
// - "Low 8 bits of the value": a value argument stored in a byte pixel is
//   taken modulo 256, so -1 stores 255.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace enrol {

struct ByteImage {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t* pixels = nullptr;  // width x height bytes, row after row, top row first
  uint8_t** rows = nullptr;   // height entries, each the first pixel of its row

  ByteImage() = default;
  ByteImage(const ByteImage&) = delete;
  ByteImage& operator=(const ByteImage&) = delete;
};

struct ShortImage {
  int32_t width = 0;
  int32_t height = 0;
  int16_t* pixels = nullptr;
  int16_t** rows = nullptr;

  ShortImage() = default;
  ShortImage(const ShortImage&) = delete;
  ShortImage& operator=(const ShortImage&) = delete;
};

// Largest pixel count of an image: every count and index fits an int.
constexpr size_t kMaxImagePixels = 0x7FFFFFFF;

// --- Records and copies ----------------------------------------------------

// A new image with uninitialised pixels; null for a negative side or more
// than kMaxImagePixels pixels. A side of 0 gives an empty image.
ByteImage* img_new(int width, int height);
// Releases pixels, row table and record; null is ignored.
void img_free(ByteImage* image);
// Same size, pixels copied.
ByteImage* img_clone(const ByteImage& image);
// A new image holding a copy of width x height bytes of `pixels` (rows top
// first); null when the size is refused or the buffer is null.
ByteImage* img_from_buffer(const unsigned char* pixels, int width, int height);
// Copies the source's pixels into the destination's buffer. 0 (nothing
// copied) unless both have the same size.
int img_copy_pixels(ByteImage& destination, const ByteImage& source);
// Every pixel becomes the low 8 bits of the value.
void img_fill(ByteImage& image, int value);

inline size_t img_pixel_count(const ByteImage& image) {
  return static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}
inline bool img_same_size(const ByteImage& a, const ByteImage& b) {
  return a.width == b.width && a.height == b.height;
}

// --- ShortImage ------------------------------------------------------------

// As img_new, with 16-bit pixels.
ShortImage* img16_new(int width, int height);
void img16_free(ShortImage* image);
// Every byte of the pixel buffer (2 x width x height bytes) becomes the low 8
// bits of the value; 0 clears the image.
void img16_clear(ShortImage& image, int value);
// Every pixel becomes the 16-bit value.
void img16_fill(ShortImage& image, int16_t value);

inline size_t img16_pixel_count(const ShortImage& image) {
  return static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

// --- Owners ----------------------------------------------------------------

struct ByteImageFree {
  void operator()(ByteImage* image) const { img_free(image); }
};
struct ShortImageFree {
  void operator()(ShortImage* image) const { img16_free(image); }
};
using ByteImagePtr = std::unique_ptr<ByteImage, ByteImageFree>;
using ShortImagePtr = std::unique_ptr<ShortImage, ShortImageFree>;

}  // namespace enrol
