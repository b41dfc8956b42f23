#pragma once
// How alike two grey images of one width are inside a window.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dactyra::test {

// Pearson correlation of two row-major images of width `width` over the
// window [x0, x1) x [y0, y1).
inline double window_correlation(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int x0,
                                 int y0, int x1, int y1) {
  double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      const double u = a[i], v = b[i];
      sa += u;
      sb += v;
      saa += u * u;
      sbb += v * v;
      sab += u * v;
      ++n;
    }
  return (sab - sa * sb / n) / std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
}

}  // namespace dactyra::test
