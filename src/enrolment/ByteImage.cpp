#include "enrolment/ByteImage.h"

#include <algorithm>
#include <cstring>

namespace enrol {
namespace {

bool size_allowed(int width, int height) {
  if (width < 0 || height < 0) return false;
  return static_cast<size_t>(width) * static_cast<size_t>(height) <= kMaxImagePixels;
}

// Allocates record, pixels and row table of either image type.
template <typename Image, typename Pixel>
Image* new_image(int width, int height) {
  if (!size_allowed(width, height)) return nullptr;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<Image> image(new Image);
  std::unique_ptr<Pixel[]> pixels(new Pixel[count]);
  std::unique_ptr<Pixel*[]> rows(new Pixel*[static_cast<size_t>(height)]);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) rows[y] = pixels.get() + y * width;
  image->width = width;
  image->height = height;
  image->pixels = pixels.release();
  image->rows = rows.release();
  return image.release();
}

template <typename Image>
void free_image(Image* image) {
  if (image == nullptr) return;
  delete[] image->pixels;
  delete[] image->rows;
  delete image;
}

}  // namespace

ByteImage* img_new(int width, int height) { return new_image<ByteImage, uint8_t>(width, height); }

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

ShortImage* img16_new(int width, int height) { return new_image<ShortImage, int16_t>(width, height); }

void img16_free(ShortImage* image) { free_image(image); }

void img16_clear(ShortImage& image, int value) {
  const size_t count = img16_pixel_count(image);
  if (count > 0) std::memset(image.pixels, static_cast<uint8_t>(value), count * sizeof(int16_t));
}

void img16_fill(ShortImage& image, int16_t value) {
  std::fill_n(image.pixels, img16_pixel_count(image), value);
}

}  // namespace enrol
