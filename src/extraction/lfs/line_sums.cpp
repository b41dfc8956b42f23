// Running sums along digital lines, and the transposed view they need for
// rows closer to horizontal.
#include <algorithm>
#include <cmath>

#include "extraction/lfs/lfs_stages.h"

namespace lfs {

namespace {

// out[x] = src[x] + prev[x - step] where x - step is inside the row, else
// src[x]. Fixed-size chunks let the compiler use vector registers.
void add_shifted_row(uint16_t* __restrict out, const uint8_t* __restrict src,
                     const uint16_t* __restrict prev, int width, int step) {
  constexpr int kChunk = 16;
  const int lo = std::max(0, step), hi = std::min(width, width + step);
  int x = 0;
  for (; x < lo; ++x) out[x] = src[x];
  for (; x + kChunk <= hi; x += kChunk) {
    for (int j = 0; j < kChunk; ++j) out[x + j] = static_cast<uint16_t>(src[x + j] + prev[x + j - step]);
  }
  for (; x < hi; ++x) out[x] = static_cast<uint16_t>(src[x] + prev[x - step]);
  for (; x < width; ++x) out[x] = src[x];
}

}  // namespace

void LineSums::build(const uint8_t* view, int view_width, int view_height, double slope,
                     int first_row) {
  width = view_width;
  height = view_height;
  shift.resize(height);
  for (int y = 0; y < height; ++y) {
    shift[y] = static_cast<int>(std::floor(slope * (y + first_row) + 0.5));
  }
  sums.resize(static_cast<size_t>(width) * height);
  std::copy(view, view + width, sums.begin());
  // The line through (x, y) came from (x - step, y - 1); a line that enters
  // from the side starts afresh.
  for (int y = 1; y < height; ++y) {
    const int step = shift[y] - shift[y - 1];
    add_shifted_row(sums.data() + static_cast<size_t>(y) * width,
                    view + static_cast<size_t>(y) * width,
                    sums.data() + static_cast<size_t>(y - 1) * width, width, step);
  }
}

void LineSums::rowBounds(const GridRow& row, int oy, int* end, int* start) const {
  // The row's line passes through (ox + cx, oy + cy).
  const int line = row.cx - shift[oy + row.cy];
  const int ye = oy + row.y1, ys = oy + row.y0 - 1;
  *end = ye * width + line + shift[ye];
  *start = ys * width + line + shift[ys];
}

void BandViews::build(const PaddedImage& image, int first_row, int end_row) {
  y0 = first_row;
  rows = end_row - first_row;
  width = image.width;
  direct = image.pixels.data() + static_cast<size_t>(y0) * width;
  transposed.resize(static_cast<size_t>(width) * rows);
  constexpr int kTile = 32;  // transpose in tiles that stay in cache
  for (int r0 = 0; r0 < rows; r0 += kTile) {
    for (int x0 = 0; x0 < width; x0 += kTile) {
      const int r1 = std::min(rows, r0 + kTile), x1 = std::min(width, x0 + kTile);
      for (int r = r0; r < r1; ++r) {
        for (int x = x0; x < x1; ++x) {
          transposed[static_cast<size_t>(x) * rows + r] = direct[static_cast<size_t>(r) * width + x];
        }
      }
    }
  }
}

}  // namespace lfs
