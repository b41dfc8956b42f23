// Linear grey normalisation of the print area.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "extraction/lfs/lfs_stages.h"

namespace lfs {

GreyStats print_grey_stats(const unsigned char* idata, int iw, int ih, const std::vector<int>& low_contrast,
                           int blocksize) {
  const int mw = (iw + blocksize - 1) / blocksize;
  // Integer sums, a block's run of a row at a time: the same totals a
  // double accumulation reaches, since every partial sum is exact.
  int64_t sum = 0, sum2 = 0, pixels = 0;
  for (int y = 0; y < ih; ++y) {
    const int* blocks = low_contrast.data() + static_cast<size_t>(y / blocksize) * mw;
    const unsigned char* row = idata + static_cast<size_t>(y) * iw;
    for (int bx = 0; bx < mw; ++bx) {
      if (blocks[bx]) continue;
      const int end = std::min(iw, (bx + 1) * blocksize);
      for (int x = bx * blocksize; x < end; ++x) {
        sum += row[x];
        sum2 += row[x] * row[x];
      }
      pixels += end - bx * blocksize;
    }
  }
  const double count = static_cast<double>(pixels);
  GreyStats stats;
  if (count == 0.0) return stats;
  stats.mean = static_cast<double>(sum) / count;
  stats.spread =
      std::sqrt(std::max(0.0, static_cast<double>(sum2) / count - stats.mean * stats.mean));
  return stats;
}

std::vector<uint8_t> normalize_grey(const unsigned char* idata, int iw, int ih, const GreyStats& stats,
                                    double max_gain) {
  std::vector<uint8_t> out(idata, idata + static_cast<size_t>(iw) * ih);
  if (stats.spread < 1.0) return out;  // nothing but one grey: no contrast to scale
  const double gain = std::min(max_gain, kPrintGreySpread / stats.spread);
  uint8_t map[256];  // one multiply per grey level, not per pixel
  for (int g = 0; g < 256; ++g) {
    const double v = kPrintMeanGrey + (g - stats.mean) * gain;
    map[g] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  }
  for (uint8_t& v : out) v = map[v];
  return out;
}

}  // namespace lfs
