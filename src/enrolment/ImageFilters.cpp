// Neighbourhood operations of the byte image library: erosion and dilation
// under a structuring element, box mean, morphological gradient and Sobel.
#include <algorithm>
#include <cmath>
#include <vector>

#include "enrolment/ByteImage.h"

namespace enrol {
namespace {

// Odd sides give the element a centre cell to lie on the pixel; with any other size morph returns
// 0 and leaves the image as it was.
bool is_element(const ByteImage& element) { return element.width % 2 == 1 && element.height % 2 == 1; }

// Minimum (erosion) or maximum (dilation, over the reflected element) under
// the element's selected cells, written back into the image.
int morph(ByteImage& image, const ByteImage& element, bool dilate) {
  if (!is_element(element)) return 0;
  const int hw = element.width / 2, hh = element.height / 2;
  // Dilation steps the other way through the image, which reflects the element without building a
  // second one.
  const int sign = dilate ? -1 : 1;
  // The start value loses against any pixel, and at the stop value no further cell can change the
  // result, so the scan ends early. A pixel with no selected cell inside the image keeps the start
  // value: 255 for erosion, 0 for dilation.
  const int start = dilate ? 0 : 255, stop = dilate ? 255 : 0;
  // Results go to a buffer of their own because later pixels still need the unchanged values of
  // their neighbours.
  std::vector<uint8_t> out(img_pixel_count(image));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int best = start;
      for (int k = -hh; k <= hh && best != stop; ++k) {
        const int sy = y + sign * k;
        if (sy < 0 || sy >= image.height) continue;
        for (int c = -hw; c <= hw && best != stop; ++c) {
          const int sx = x + sign * c;
          if (sx < 0 || sx >= image.width || element.rows[hh + k][hw + c] == 0) continue;
          const int v = image.rows[sy][sx];
          best = dilate ? std::max(best, v) : std::min(best, v);
        }
      }
      out[static_cast<size_t>(y) * image.width + x] = static_cast<uint8_t>(best);
    }
  }
  std::copy(out.begin(), out.end(), image.pixels);
  return 1;
}

ByteImagePtr ones3x3() {
  ByteImagePtr element(img_new(3, 3));
  img_fill(*element, 1);
  return element;
}

}  // namespace

int img_erode(ByteImage& image, const ByteImage& element) { return morph(image, element, false); }

int img_dilate(ByteImage& image, const ByteImage& element) { return morph(image, element, true); }

ByteImage* img_box_mean(const ByteImage& image, int r) {
  if (r < 0) return nullptr;
  const int w = image.width, h = image.height;
  // Summed-area table with a zero first row and column.
  std::vector<int64_t> sums((static_cast<size_t>(w) + 1) * (static_cast<size_t>(h) + 1), 0);
  // at(x, y) is the sum of all pixels in columns below x and rows below y, so the zero row and
  // column spare the border a special case.
  auto at = [&](int x, int y) -> int64_t& { return sums[static_cast<size_t>(y) * (w + 1) + x]; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) at(x + 1, y + 1) = image.rows[y][x] + at(x, y + 1) + at(x + 1, y) - at(x, y);
  }
  ByteImage* out = img_new(w, h);
  for (int y = 0; y < h; ++y) {
    // The window is cut at the image border, and y + r + 1 is formed in 64 bits so that a huge r
    // cannot overflow.
    const int y0 = std::max(0, y - r), y1 = static_cast<int>(std::min<int64_t>(h, int64_t{y} + r + 1));
    for (int x = 0; x < w; ++x) {
      const int x0 = std::max(0, x - r), x1 = static_cast<int>(std::min<int64_t>(w, int64_t{x} + r + 1));
      const int64_t sum = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
      // Only pixels inside the image are counted: with r = 1 a corner of a larger image averages 4
      // pixels, not 9. The window holds at least its own pixel, so n is never 0.
      const int64_t n = int64_t{x1 - x0} * (y1 - y0);
      out->rows[y][x] = static_cast<uint8_t>((2 * sum + n) / (2 * n));  // trunc(sum / n + 0.5)
    }
  }
  return out;
}

// Takes the 3x3 maximum minus the 3x3 minimum, each made on its own clone because the filters
// overwrite their input. A flat area gives 0, and a step from 40 to 200 gives 160 on both sides of
// the edge.
ByteImage* img_gradient(const ByteImage& image) {
  const ByteImagePtr element = ones3x3();
  ByteImage* high = img_clone(image);
  ByteImagePtr low(img_clone(image));
  img_dilate(*high, *element);
  img_erode(*low, *element);
  for (size_t i = 0; i < img_pixel_count(image); ++i) {
    high->pixels[i] = static_cast<uint8_t>(std::abs(high->pixels[i] - low->pixels[i]));
  }
  return high;
}

ByteImage* img_sobel(const ByteImage& image) {
  ByteImage* out = img_new(image.width, image.height);
  // The loops skip the outermost rows and columns, which lack a full 3x3 neighbourhood, so these
  // keep this 0.
  img_fill(*out, 0);
  for (int y = 1; y + 1 < image.height; ++y) {
    const uint8_t* up = image.rows[y - 1];
    const uint8_t* row = image.rows[y];
    const uint8_t* down = image.rows[y + 1];
    for (int x = 1; x + 1 < image.width; ++x) {
      const int gy = 2 * (up[x] - down[x]) + up[x - 1] + up[x + 1] - down[x - 1] - down[x + 1];
      const int gx = 2 * (row[x - 1] - row[x + 1]) + up[x - 1] + down[x - 1] - up[x + 1] - down[x + 1];
      out->rows[y][x] = static_cast<uint8_t>(static_cast<int>(std::sqrt(static_cast<double>(gx * gx + gy * gy))));
    }
  }
  return out;
}

}  // namespace enrol
