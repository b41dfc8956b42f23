// Minutia reliability: the quality level of the minutia's block, refined by
// the contrast and mean grey of the input around it.
#include <algorithm>
#include <cmath>

#include "extraction/lfs/minutiae_stages.h"

namespace lfs {

double grey_reliability(const unsigned char* idata, int iw, int ih, int x, int y, int radius) {
  const int x0 = std::max(0, x - radius), x1 = std::min(iw - 1, x + radius);
  const int y0 = std::max(0, y - radius), y1 = std::min(ih - 1, y + radius);
  if (x0 > x1 || y0 > y1) return 0.0;
  double sum = 0.0, sum2 = 0.0;
  for (int r = y0; r <= y1; ++r) {
    const unsigned char* row = idata + static_cast<long>(r) * iw;
    for (int c = x0; c <= x1; ++c) {
      sum += row[c];
      sum2 += static_cast<double>(row[c]) * row[c];
    }
  }
  const double n = static_cast<double>(x1 - x0 + 1) * (y1 - y0 + 1);
  const double mean = sum / n;
  const double sigma = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
  const double contrast = std::min(1.0, sigma / 64.0);
  const double balance = std::max(0.0, 1.0 - std::fabs(mean - 127.0) / 127.0);
  double r = std::min(contrast, balance);
  // Nearer the border than the radius the window is cut off and the print
  // usually ends: fade the value out towards the edge instead of flattening
  // every border minutia to one tied value.
  const int edge = std::min(std::min(x, y), std::min(iw - 1 - x, ih - 1 - y));
  if (edge < radius) r *= static_cast<double>(std::max(0, edge) + 1) / (radius + 1);
  return r;
}

int combined_minutia_quality(MINUTIAE* minutiae, const int* quality_map, int mw, int mh, int blocksize,
                             const unsigned char* idata, int iw, int ih, int id, double ppmm) {
  if (id != 8) return kErrBadImage;
  if (minutiae == nullptr || quality_map == nullptr || idata == nullptr || blocksize < 1) return kErrBadImage;
  const int radius = static_cast<int>(std::lround(11.0 / 19.69 * ppmm));
  for (int i = 0; i < minutiae->num; ++i) {
    MINUTIA* m = minutiae->list[i];
    const int bx = std::min(mw - 1, std::max(0, m->x / blocksize));
    const int by = std::min(mh - 1, std::max(0, m->y / blocksize));
    const int level = quality_map[static_cast<long>(by) * mw + bx];
    const double r = grey_reliability(idata, iw, ih, m->x, m->y, radius);
    switch (level) {
      case 4: m->reliability = 0.50 + 0.49 * r; break;
      case 3: m->reliability = 0.25 + 0.24 * r; break;
      case 2: m->reliability = 0.10 + 0.14 * r; break;
      case 1: m->reliability = 0.05 + 0.04 * r; break;
      default: m->reliability = 0.01; break;
    }
  }
  return 0;
}

}  // namespace lfs
