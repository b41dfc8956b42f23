/*
 * Converts between images and the text or number lists that tests compare, working row after row
 * from the top. The builders throw on input that does not fill a rectangle.
 */
#include "ImageFixtures.h"

#include <cstring>
#include <stdexcept>

namespace enrol::test {

ByteImagePtr image_of(std::initializer_list<const char*> rows) {
  const int height = static_cast<int>(rows.size());
  // The first row sets the width; an empty list has no first row to measure and gets width 0.
  const int width = height == 0 ? 0 : static_cast<int>(std::strlen(*rows.begin()));
  ByteImagePtr image(img_new(width, height));
  int y = 0;
  for (const char* row : rows) {
    if (static_cast<int>(std::strlen(row)) != width) throw std::invalid_argument("ragged rows");
    for (int x = 0; x < width; ++x) {
      const char c = row[x];
      // Both '0' and '.' become 0, so text_of prints a '0' back as '.'.
      image->rows[y][x] = c == '.' ? 0 : (c >= '0' && c <= '9') ? c - '0' : 255;
    }
    ++y;
  }
  return image;
}

ByteImagePtr image_of(int width, int height, const std::vector<int>& values) {
  // Widening the width first makes the product a size_t instead of an int.
  if (values.size() != static_cast<size_t>(width) * height) throw std::invalid_argument("size");
  ByteImagePtr image(img_new(width, height));
  // Values outside 0..255 wrap: 256 is stored as 0 and -1 as 255.
  for (size_t i = 0; i < values.size(); ++i) image->pixels[i] = static_cast<uint8_t>(values[i]);
  return image;
}

std::vector<std::string> text_of(const ByteImage& image) {
  std::vector<std::string> text;
  for (int y = 0; y < image.height; ++y) {
    std::string row;
    for (int x = 0; x < image.width; ++x) {
      const int v = image.rows[y][x];
      row += v == 0 ? '.' : v < 10 ? static_cast<char>('0' + v) : v == 255 ? '#' : '?';
    }
    text.push_back(row);
  }
  return text;
}

std::vector<int> values_of(const ByteImage& image) {
  return std::vector<int>(image.pixels, image.pixels + img_pixel_count(image));
}

std::vector<int> values_of(const ShortImage& image) {
  return std::vector<int>(image.pixels, image.pixels + img16_pixel_count(image));
}

}  // namespace enrol::test
