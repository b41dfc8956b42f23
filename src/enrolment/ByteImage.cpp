/*
 * Creates, copies, reshapes and recolours 8-bit images, with a smaller set of operations for
 * 16-bit ones. Both types share templates for storage, cropping and the row views handed to the
 * RowGrid helpers, so a change there reaches both. Work that ignores position walks the pixel
 * block as one run, which relies on the rows lying back to back without padding; work that moves
 * or selects pixels by place goes through the row table. Pixel arithmetic runs in a type wider
 * than a byte and is cut to 8 bits only when the result is stored.
 */
#include "enrolment/ByteImage.h"

#include <type_traits>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "enrolment/RowGrid.h"

namespace enrol {
namespace {

// Creation relies on the grid helper's own limit to refuse a size, so that limit has to equal the
// one the header promises; casts of a pixel count to int depend on it too.
static_assert(kMaxImagePixels == detail::kMaxGridValues);

// Allocates record, pixels and row table of either image type.
template <typename Image>
Image* new_image(int width, int height) {
  if (!detail::grid_size_allowed(width, height)) return nullptr;
  // Until release() the pointer owns only the record: if the allocation throws, the record is
  // deleted, but the image types have no destructor that would free their arrays.
  std::unique_ptr<Image> image(new Image);
  detail::allocate_grid(width, height, image->pixels, image->rows);
  image->width = width;
  image->height = height;
  return image.release();
}

template <typename Image>
void free_image(Image* image) {
  // Both arrays must go before the record, which holds the only pointers to them and does not free
  // them itself.
  if (image == nullptr) return;
  delete[] image->pixels;
  delete[] image->rows;
  delete image;
}

// A const image still holds pointers to writable pixels, so this overload adds const to the
// element type; the view it returns borrows the rows and must not outlive the image.
template <typename Image>
auto grid(const Image& image) {
  using Value = std::remove_pointer_t<decltype(image.pixels)>;
  return detail::RowGrid<const Value>{image.rows, image.width, image.height};
}
template <typename Image>
auto grid(Image& image) {
  using Value = std::remove_pointer_t<decltype(image.pixels)>;
  return detail::RowGrid<Value>{image.rows, image.width, image.height};
}

// The creator passed as `make` has to match the image type. A window that passed the test is no
// larger than an existing image, so its size is not refused and the result is used without a null
// test.
template <typename Image>
Image* crop(const Image& image, int x0, int x1, int y0, int y1, Image* (*make)(int, int)) {
  if (!detail::window_inside(image.width, image.height, x0, x1, y0, y1)) return nullptr;
  Image* out = make(x1 - x0, y1 - y0);
  detail::copy_window(grid(image), x0, x1, y0, y1, grid(*out));
  return out;
}

// Low 8 bits of trunc(v) for any v; 0 for NaN.
uint8_t low_byte_of(double v) {
  // Converting a double outside the byte range is undefined in C++, so the value is first reduced
  // modulo 256. fmod keeps the sign, hence the correction: -1.5 truncates to -1 and ends as 255,
  // while 300.7 ends as 44.
  if (std::isnan(v)) return 0;
  double t = std::fmod(std::trunc(v), 256.0);
  if (t < 0) t += 256.0;
  return static_cast<uint8_t>(t);
}

// Applies `op`(a, b) pixel by pixel into a; 0 when the sizes differ.
template <typename Op>
int combine(ByteImage& a, const ByteImage& b, Op op) {
  if (!img_same_size(a, b)) return 0;
  const size_t count = img_pixel_count(a);
  // `op` receives both pixels promoted to int, so a sum such as 200 + 100 reaches it whole and can
  // be clamped before the cast.
  for (size_t i = 0; i < count; ++i) a.pixels[i] = static_cast<uint8_t>(op(a.pixels[i], b.pixels[i]));
  return 1;
}

template <typename Op>
void transform(ByteImage& image, Op op) {
  const size_t count = img_pixel_count(image);
  for (size_t i = 0; i < count; ++i) image.pixels[i] = static_cast<uint8_t>(op(image.pixels[i]));
}

// The remainder of a negative number is negative in C++, and shifting by a negative count or by 32
// is undefined; the second step brings -1 to 31 and leaves 33 at 1.
int shift_of(int n) { return ((n % 32) + 32) % 32; }

}  // namespace

ByteImage* img_new(int width, int height) { return new_image<ByteImage>(width, height); }

void img_free(ByteImage* image) { free_image(image); }

ByteImage* img_clone(const ByteImage& image) {
  return img_from_buffer(image.pixels, image.width, image.height);
}

ByteImage* img_from_buffer(const unsigned char* pixels, int width, int height) {
  if (pixels == nullptr) return nullptr;
  ByteImage* image = img_new(width, height);
  if (image != nullptr) std::copy_n(pixels, img_pixel_count(*image), image->pixels);
  return image;
}

int img_copy_pixels(ByteImage& destination, const ByteImage& source) {
  if (!img_same_size(destination, source)) return 0;
  std::copy_n(source.pixels, img_pixel_count(source), destination.pixels);
  return 1;
}

void img_fill(ByteImage& image, int value) {
  std::fill_n(image.pixels, img_pixel_count(image), static_cast<uint8_t>(value));
}

ByteImage* img_from_channel(const unsigned char* buffer, int width, int height) {
  if (buffer == nullptr) return nullptr;
  ByteImage* image = img_new(width, height);
  if (image != nullptr) img_take_channel(*image, buffer);
  return image;
}

void img_take_channel(ByteImage& image, const unsigned char* buffer) {
  const size_t count = img_pixel_count(image);
  // The index is a size_t because 4 * i can pass the int range for a large image.
  for (size_t i = 0; i < count; ++i) image.pixels[i] = buffer[4 * i];
}

int img_write_text(const ByteImage& image, const std::string& fileName) {
  return detail::write_text(grid(image), fileName, "%3d ");
}

// --- Geometry --------------------------------------------------------------

ByteImage* img_transpose(const ByteImage& image) {
  ByteImage* out = img_new(image.height, image.width);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) out->rows[x][y] = image.rows[y][x];
  }
  return out;
}

ByteImage* img_pad(const ByteImage& image, int n, int value) {
  // Widened to 64 bits because 2 * n alone can overflow an int. Both sides are tested before the
  // casts; the limit on the pixel count is left to img_new.
  const int64_t width = int64_t{image.width} + 2 * int64_t{n};
  const int64_t height = int64_t{image.height} + 2 * int64_t{n};
  if (n < 0 || width > INT32_MAX || height > INT32_MAX) return nullptr;
  ByteImage* out = img_new(static_cast<int>(width), static_cast<int>(height));
  if (out == nullptr) return nullptr;
  img_fill(*out, value);
  img_paste(*out, image, n, n);
  return out;
}

void img_paste(ByteImage& destination, const ByteImage& source, int x, int y) {
  detail::paste_clipped(grid(destination), grid(source), x, y);
}

ByteImage* img_resize_nearest(const ByteImage& image, int newWidth, int newHeight) {
  // An empty source has no pixel to repeat, so it can only be resized to an axis that is empty as
  // well.
  if ((newWidth > 0 && image.width == 0) || (newHeight > 0 && image.height == 0)) return nullptr;
  ByteImage* out = img_new(newWidth, newHeight);
  if (out == nullptr) return nullptr;
  // Factors ceil(new / old), at least 1; an empty axis is never indexed.
  const int64_t fx = std::max<int64_t>(1, (int64_t{newWidth} + image.width - 1) / std::max(image.width, 1));
  // Going from 10 to 25 gives (25 + 9) / 10 = 3, so output index 24 reads source index 8 and index
  // 9 is not used. Going from 10 to 4 gives 1, which copies the first 4.
  const int64_t fy = std::max<int64_t>(1, (int64_t{newHeight} + image.height - 1) / std::max(image.height, 1));
  for (int y = 0; y < newHeight; ++y) {
    const uint8_t* from = image.rows[y / fy];
    for (int x = 0; x < newWidth; ++x) out->rows[y][x] = from[x / fx];
  }
  return out;
}

ByteImage* img_crop(const ByteImage& image, int x0, int x1, int y0, int y1) {
  return crop(image, x0, x1, y0, y1, img_new);
}

void img_flip_vertical(ByteImage& image) {
  // Stops at half the height, since going on would swap the rows back; the middle row of an odd
  // height stays. Pixel contents are exchanged, not row pointers, so the table keeps matching the
  // pixel block.
  for (int y = 0; y < image.height / 2; ++y) {
    std::swap_ranges(image.rows[y], image.rows[y] + image.width, image.rows[image.height - 1 - y]);
  }
}

ByteImage* img_rotate90(const ByteImage& image) {
  ByteImage* out = img_new(image.height, image.width);
  for (int y = 0; y < image.height; ++y) {
    // In an image 3 wide and 2 high, the top right pixel (2, 0) goes to row 0, column 0, and the
    // top left one to row 2, column 0.
    for (int x = 0; x < image.width; ++x) out->rows[image.width - 1 - x][y] = image.rows[y][x];
  }
  return out;
}

void img_fill_border(ByteImage& image, int n, int value) {
  const uint8_t v = static_cast<uint8_t>(value);
  // Clamping makes a negative n do nothing and keeps the fills within the row when n exceeds a
  // side; top and bottom bands, or left and right ones, may then overlap harmlessly.
  const int rows = std::clamp(n, 0, image.height);
  const int columns = std::clamp(n, 0, image.width);
  for (int y = 0; y < image.height; ++y) {
    uint8_t* row = image.rows[y];
    if (y < rows || y >= image.height - rows) {
      std::fill_n(row, image.width, v);
    } else {
      std::fill_n(row, columns, v);
      std::fill(row + image.width - columns, row + image.width, v);
    }
  }
}

ByteImage* img_half(const ByteImage& image) {
  // Rounds up without adding 1 to a side that may already be the largest int. With width 5 the
  // result has 3 columns, read from 0, 2 and 4.
  ByteImage* out = img_new(image.width / 2 + image.width % 2, image.height / 2 + image.height % 2);
  for (int y = 0; y < out->height; ++y) {
    for (int x = 0; x < out->width; ++x) out->rows[y][x] = image.rows[2 * y][2 * x];
  }
  return out;
}

// --- Point operations ------------------------------------------------------

void img_replace(ByteImage& image, int from, int to) {
  const uint8_t f = static_cast<uint8_t>(from), t = static_cast<uint8_t>(to);
  std::replace(image.pixels, image.pixels + img_pixel_count(image), f, t);
}

int img_count_value(const ByteImage& image, int value) {
  const uint8_t v = static_cast<uint8_t>(value);
  // The count fits an int because no image holds more than kMaxImagePixels pixels.
  return static_cast<int>(std::count(image.pixels, image.pixels + img_pixel_count(image), v));
}

int img_and_mask(ByteImage& a, const ByteImage& b) {
  return combine(a, b, [](int p, int q) { return p != 0 && q != 0 ? 255 : 0; });
}

int img_mark_zero(ByteImage& a, const ByteImage& b) {
  return combine(a, b, [](int p, int q) { return q == 0 ? 255 : p; });
}

int img_blend(ByteImage& a, const ByteImage& b, int k) {
  if (k < 0) return 0;
  // 64 bits keep weight * p and weight + 1 from overflowing for a large k. With k = 3, pixels 100
  // and 200 give 500 / 4 = 125; a weighted mean of two bytes stays within a byte.
  const int64_t weight = k;
  return combine(a, b, [weight](int p, int q) { return (weight * p + q) / (weight + 1); });
}

int img_add_saturate(ByteImage& a, const ByteImage& b) {
  return combine(a, b, [](int p, int q) { return std::min(p + q, 255); });
}

ByteImage* img_threshold(const ByteImage& image, int t, int below, int above) {
  ByteImage* out = img_clone(image);
  transform(*out, [=](int p) { return p < t ? below : above; });
  return out;
}

void img_invert(ByteImage& image) {
  transform(image, [](int p) { return 255 - p; });
}

void img_stretch(ByteImage& image, int lo, int hi) {
  if (hi <= lo) return;
  // lo and hi may be any ints, so their difference is taken in 64 bits; it is positive after the
  // test above. With lo = 50 and hi = 200, pixel 125 becomes 75 * 255 / 150 = 127.
  const int64_t span = int64_t{hi} - lo;
  transform(image, [=](int p) -> int64_t { return p < lo ? 0 : p > hi ? 255 : (p - int64_t{lo}) * 255 / span; });
}

void img_stretch_full(ByteImage& image) {
  const size_t count = img_pixel_count(image);
  // For an empty range minmax_element returns the end pointer, which must not be read.
  if (count == 0) return;
  const auto [lo, hi] = std::minmax_element(image.pixels, image.pixels + count);
  // The extremes are passed as int values, so they stay fixed while the stretch overwrites the
  // pixels they were found in.
  img_stretch(image, *lo, *hi);
}

void img_shift_right(ByteImage& image, int n) {
  const int s = shift_of(n);
  transform(image, [s](uint32_t p) { return p >> s; });
}

void img_shift_left(ByteImage& image, int n) {
  const int s = shift_of(n);
  // The shift is done on an unsigned 32-bit value, where bits pushed off the top are simply lost;
  // a count of 8 or more leaves 0.
  transform(image, [s](uint32_t p) { return (p << s) & 0xFFu; });
}

void img_normalize(ByteImage& image, float mean0, float variance0) {
  const size_t count = img_pixel_count(image);
  if (count == 0) return;
  // Mean and variance are both complete before the first pixel is rewritten, as the transform
  // works in place.
  float mean = 0;
  for (size_t i = 0; i < count; ++i) mean += image.pixels[i];
  mean /= static_cast<float>(count);
  float variance = 0;
  for (size_t i = 0; i < count; ++i) variance += (image.pixels[i] - mean) * (image.pixels[i] - mean);
  variance /= static_cast<float>(count);
  transform(image, [=](int p) {
    // A flat image has no spread to scale and would divide by zero below.
    if (variance <= 0) return low_byte_of(mean0);
    // The root is a distance without sign, so the next line puts it back on the pixel's side of
    // the mean. With mean 100, variance 400, mean0 128 and variance0 100, pixel 140 gives r = 20
    // and becomes 148, and pixel 60 becomes 108.
    const float r = std::sqrt((p - mean) * (p - mean) * variance0 / variance);
    return low_byte_of(p > mean ? mean0 + r : mean0 - r);
  });
}

ShortImage* img16_new(int width, int height) { return new_image<ShortImage>(width, height); }

void img16_free(ShortImage* image) { free_image(image); }

void img16_clear(ShortImage& image, int value) {
  const size_t count = img16_pixel_count(image);
  // Sets bytes, not pixels: the value 1 makes each pixel 257 (0x0101), and 255 makes it -1.
  // img16_fill stores a chosen 16-bit value.
  if (count > 0) std::memset(image.pixels, static_cast<uint8_t>(value), count * sizeof(int16_t));
}

void img16_fill(ShortImage& image, int16_t value) {
  std::fill_n(image.pixels, img16_pixel_count(image), value);
}

int img16_from_image(ShortImage& image, const ByteImage& bytes) {
  if (image.width != bytes.width || image.height != bytes.height) return 0;
  // Copies element by element, widening each unsigned byte, so 255 stays 255; a raw memory copy
  // would pack two bytes into one pixel.
  std::copy_n(bytes.pixels, img_pixel_count(bytes), image.pixels);
  return 1;
}

void img16_from_buffer(ShortImage& image, const unsigned char* buffer) {
  std::copy_n(buffer, img16_pixel_count(image), image.pixels);
}

ShortImage* img16_crop(const ShortImage& image, int x0, int x1, int y0, int y1) {
  return crop(image, x0, x1, y0, y1, img16_new);
}

void img16_paste(ShortImage& destination, const ShortImage& source, int x, int y) {
  detail::paste_clipped(grid(destination), grid(source), x, y);
}

void img16_replace(ShortImage& image, int16_t from, int16_t to) {
  std::replace(image.pixels, image.pixels + img16_pixel_count(image), from, to);
}

int img16_write_text(const ShortImage& image, const std::string& fileName) {
  return detail::write_text(grid(image), fileName, "%3d ");
}

}  // namespace enrol
