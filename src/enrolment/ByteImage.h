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
// - Pixel-wise operations on two images (masks, blending, addition, copies)
//   refuse images of different sizes: they return 0 and change nothing; 1
//   means done. Pasting clips instead.
// - "Low 8 bits of the value": a value argument stored in a byte pixel is
//   taken modulo 256, so -1 stores 255.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "enrolment/PackedPos.h"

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

// A new image from the first byte of each 4-byte pixel of a 32-bit-per-pixel
// buffer; null when the size is refused or the buffer is null.
ByteImage* img_from_channel(const unsigned char* buffer, int width, int height);
// Pixel i of the image becomes byte 4i of the buffer (which holds at least
// 4 x width x height bytes).
void img_take_channel(ByteImage& image, const unsigned char* buffer);
// Writes the image as text (each pixel as "%3d ", a newline after each row).
// 0 when the file cannot be written.
int img_write_text(const ByteImage& image, const std::string& fileName);

inline size_t img_pixel_count(const ByteImage& image) {
  return static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}
inline bool img_same_size(const ByteImage& a, const ByteImage& b) {
  return a.width == b.width && a.height == b.height;
}

// --- Geometry --------------------------------------------------------------

// height x width image with out(y, x) = in(x, y).
ByteImage* img_transpose(const ByteImage& image);
// (width + 2n) x (height + 2n) image of the low 8 bits of `value` with the
// image pasted at (n, n); null for a negative n or a refused size.
ByteImage* img_pad(const ByteImage& image, int n, int value);
// destination(x + i, y + j) = source(i, j) wherever both pixels exist: the
// source is clipped on every side of the destination.
void img_paste(ByteImage& destination, const ByteImage& source, int x, int y);
// Nearest-neighbour resize by whole factors: fx = ceil(newWidth / width),
// fy = ceil(newHeight / height), out(x, y) = in(x / fx, y / fy). Each source
// pixel is repeated fx times across and fy times down and the result is cut
// to the new size, so a factor that does not divide leaves the last source
// rows or columns unread, and shrinking gives the top-left part. Null for a
// refused size or an empty source made non-empty.
ByteImage* img_resize_nearest(const ByteImage& image, int newWidth, int newHeight);
// Columns x0 .. x1 - 1 of rows y0 .. y1 - 1; null unless
// 0 <= x0 <= x1 <= width and 0 <= y0 <= y1 <= height.
ByteImage* img_crop(const ByteImage& image, int x0, int x1, int y0, int y1);
// Turns the image upside down in place.
void img_flip_vertical(ByteImage& image);
// height x width image turned a quarter counter-clockwise on the screen:
// out(y, width - 1 - x) = in(x, y).
ByteImage* img_rotate90(const ByteImage& image);
// The outer n rows and columns get the low 8 bits of `value`.
void img_fill_border(ByteImage& image, int n, int value);
// Every second pixel of every second row: ceil(width / 2) x ceil(height / 2),
// out(x, y) = in(2x, 2y).
ByteImage* img_half(const ByteImage& image);

// --- Point operations (in place on the first image) ------------------------

// Pixels equal to the low 8 bits of `from` become the low 8 bits of `to`.
void img_replace(ByteImage& image, int from, int to);
// Number of pixels equal to the low 8 bits of the value.
int img_count_value(const ByteImage& image, int value);
// a = 255 where a and b are both non-zero, else 0.
int img_and_mask(ByteImage& a, const ByteImage& b);
// a = 255 where b is 0; other pixels of a unchanged.
int img_mark_zero(ByteImage& a, const ByteImage& b);
// a = (k a + b) / (k + 1), truncated; 0 (nothing done) for a negative k.
int img_blend(ByteImage& a, const ByteImage& b, int k);
// a = min(a + b, 255).
int img_add_saturate(ByteImage& a, const ByteImage& b);
// New image: the low 8 bits of `below` where the pixel is below t, of
// `above` elsewhere.
ByteImage* img_threshold(const ByteImage& image, int t, int below, int above);
// pixel = 255 - pixel.
void img_invert(ByteImage& image);
// Linear stretch of lo..hi to 0..255, values outside clipped; nothing when
// hi <= lo.
void img_stretch(ByteImage& image, int lo, int hi);
// The same from the image's own minimum and maximum; a flat image stays.
void img_stretch_full(ByteImage& image);
// pixel >> (n mod 32) and the low 8 bits of pixel << (n mod 32), n mod 32
// taken in 0..31.
void img_shift_right(ByteImage& image, int n);
void img_shift_left(ByteImage& image, int n);
// Mean and variance normalisation (single precision): with m and v the
// image's mean and variance and r = sqrt((p - m)^2 x variance0 / v), each
// pixel p becomes trunc(mean0 + r) when p > m, else trunc(mean0 - r), stored
// as its low 8 bits. A flat image (v = 0) becomes trunc(mean0).
void img_normalize(ByteImage& image, float mean0, float variance0);

// --- Neighbourhood and region operations -----------------------------------

// A structuring element is a ByteImage of odd width and height centred on
// (width / 2, height / 2); its non-zero cells select the neighbours that
// count. Cells whose pixel lies outside the image are left out.
//
// Erosion: each pixel becomes the minimum (255 when none is selected) of the
// pixels (x + c, y + k) under the selected cells (hw + c, hh + k).
// Dilation: the maximum (0 when none) under the reflected element, pixels
// (x - c, y - k); on a 0/1 map with a 3 x 3 element of ones a pixel becomes 1
// when it or one of its 8 neighbours is 1. Both return 0 (image unchanged)
// for an element of even or zero width or height.
int img_erode(ByteImage& image, const ByteImage& element);
int img_dilate(ByteImage& image, const ByteImage& element);
// New image: the rounded mean (trunc(sum / n + 0.5)) over the
// (2r + 1) x (2r + 1) window clipped to the image; null for a negative r.
ByteImage* img_box_mean(const ByteImage& image, int r);
// abs(dilation - erosion) under a 3 x 3 element of ones.
ByteImage* img_gradient(const ByteImage& image);
// trunc(sqrt(gx^2 + gy^2)) of the 3 x 3 Sobel differences, stored as its low
// 8 bits; border pixels 0.
ByteImage* img_sobel(const ByteImage& image);

// Connected-component labelling, 4-connected, of the non-zero pixels, in two
// passes with union-find tables of `maxLabels` entries (at most
// kMaxLabelTable are used). Provisional labels run from 2 to maxLabels - 2;
// foreground met after they have run out is cleared. The final labels number
// the regions 2, 3, ... in the scan order of each region's first pixel.
// Returns the number of regions.
constexpr int kMaxLabelTable = 32768;
// Writes the final labels into `labels` (same size as the image; every
// pixel is written, 0 off the regions). -1 when the sizes differ.
int img_label_regions_into(const ByteImage& image, int maxLabels, ShortImage& labels);
// In place: every pixel becomes the low 8 bits of its final label, so only
// 254 regions (labels 2..255) stay distinct (label 256 reads as background,
// 258 as region 2); use img_label_regions_into to tell more apart.
int img_label_regions(ByteImage& image, int maxLabels);

// 1 when one of the 8 neighbours of `pos` lies inside the image and equals
// the value; neighbours outside are skipped.
int img_has_neighbour_value(const ByteImage& image, int value, PackedPos pos);
// 1 when the neighbour of `pos` in direction `code` lies inside the image.
int img_neighbour_inside(const ByteImage& image, DirectionCode code, PackedPos pos);
// That neighbour's pixel when it is inside, else 0.
int img_neighbour_value(const ByteImage& image, DirectionCode code, PackedPos pos);
// Mean column and row of the pixels equal to the value: 1; when there are
// none, x = y = -1 and 0.
int img_centroid(const ByteImage& image, int value, float* x, float* y);
// Sum of the pixels of the 5 x 5 window on (x, y) at Chebyshev distance r
// (0, 1 or 2) from it; 0 when any pixel of the window lies outside.
int img_ring_sum(const ByteImage& image, int x, int y, int r);

// --- ShortImage ------------------------------------------------------------

// As img_new, with 16-bit pixels.
ShortImage* img16_new(int width, int height);
void img16_free(ShortImage* image);
// Every byte of the pixel buffer (2 x width x height bytes) becomes the low 8
// bits of the value; 0 clears the image.
void img16_clear(ShortImage& image, int value);
// Every pixel becomes the 16-bit value.
void img16_fill(ShortImage& image, int16_t value);
// pixel = byte pixel (0..255); 0 when the sizes differ.
int img16_from_image(ShortImage& image, const ByteImage& bytes);
// pixel i = byte i of the buffer (which holds at least width x height bytes).
void img16_from_buffer(ShortImage& image, const unsigned char* buffer);
// As img_crop and img_paste.
ShortImage* img16_crop(const ShortImage& image, int x0, int x1, int y0, int y1);
void img16_paste(ShortImage& destination, const ShortImage& source, int x, int y);
void img16_replace(ShortImage& image, int16_t from, int16_t to);
// As img_write_text.
int img16_write_text(const ShortImage& image, const std::string& fileName);

// 1 when the neighbour of `pos` in direction `code` lies inside the image.
int img16_neighbour_inside(const ShortImage& image, DirectionCode code, PackedPos pos);
// That neighbour's pixel when it is inside, else 0.
int img16_neighbour_value(const ShortImage& image, DirectionCode code, PackedPos pos);
// 1 when img16_neighbour_value equals the value for one of the 8 codes; a
// neighbour outside reads 0, so the value 0 matches on the image border.
int img16_has_neighbour_value(const ShortImage& image, int value, PackedPos pos);
// The labelling of img_label_regions_into over the pixels above 0, written
// back as 16-bit labels (other pixels become 0).
int img16_label_regions(ShortImage& image, int maxLabels);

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
