// Minutia reliability: whether the minutia lies inside an oriented ridge
// pattern, judged from the binary image and the normalised grey around it.
#include <algorithm>
#include <cmath>

#include "extraction/lfs/minutiae_stages.h"

namespace lfs {

namespace {

// 500 pixels per inch divided by 25.4 mm per inch.
constexpr double kPixelsPerMmAt500Dpi = 19.69;

// The eighth of the full turn that the offset (dx, dy) points into.
int octant(int dx, int dy) {
  // Sectors count clockwise on screen from the right, y pointing down: (3, 1) is 0, (1, 3) is 1,
  // (-3, -1) is 4 and (3, -1) is 7. The comparisons give each diagonal or axis offset to exactly
  // one sector.
  if (dy >= 0) return dx > 0 ? (dx >= dy ? 0 : 1) : (-dx <= dy ? 2 : 3);
  return dx < 0 ? (-dx >= -dy ? 4 : 5) : (dx <= -dy ? 6 : 7);
}

}  // namespace

RidgeRing::RidgeRing(int inner, int outer) : outer_(outer) {
  for (int dy = -outer; dy <= outer; ++dy)
    for (int dx = -outer; dx <= outer; ++dx) {
      const int d2 = dx * dx + dy * dy;
      if (d2 < inner * inner || d2 > outer * outer) continue;
      offsets_.push_back({dx, dy, octant(dx, dy)});
      // Totals count the whole ring, before any clipping at the image edge, so surround() divides
      // by the same size wherever the minutia lies.
      ++total_[offsets_.back().sector];
    }
}

double RidgeRing::surround(const unsigned char* bdata, int iw, int ih, int x, int y) const {
  int ridge[kSectors] = {0};
  // When the whole ring fits in the image, the per-pixel bounds tests can be dropped. Otherwise
  // pixels outside add nothing to the ridge count but stay in the total, which lowers that
  // sector's share.
  if (x - outer_ >= 0 && y - outer_ >= 0 && x + outer_ < iw && y + outer_ < ih) {
    const unsigned char* centre = bdata + static_cast<long>(y) * iw + x;
    for (const Offset& o : offsets_)
      ridge[o.sector] += centre[static_cast<long>(o.dy) * iw + o.dx] == kRidgePixel;
  } else {
    for (const Offset& o : offsets_) {
      const int px = x + o.dx, py = y + o.dy;
      if (px >= 0 && py >= 0 && px < iw && py < ih && bdata[static_cast<long>(py) * iw + px] == kRidgePixel)
        ++ridge[o.sector];
    }
  }
  double lowest = 1.0;
  for (int s = 0; s < kSectors; ++s)
    if (total_[s] > 0) lowest = std::min(lowest, static_cast<double>(ridge[s]) / total_[s]);
  return lowest;
}

double ridge_surround(const unsigned char* bdata, int iw, int ih, int x, int y, int inner, int outer) {
  return RidgeRing(inner, outer).surround(bdata, iw, ih, x, y);
}

double grey_coherence(const unsigned char* idata, int iw, int ih, int x, int y, int radius) {
  // One pixel is kept free on each side because the gradients read both neighbours. An image under
  // 3 pixels wide or high leaves the loops empty and the result 0.
  const int x0 = std::max(1, x - radius), x1 = std::min(iw - 2, x + radius);
  const int y0 = std::max(1, y - radius), y1 = std::min(ih - 2, y + radius);
  double gxx = 0.0, gyy = 0.0, gxy = 0.0;
  for (int r = y0; r <= y1; ++r) {
    const unsigned char* row = idata + static_cast<long>(r) * iw;
    for (int c = x0; c <= x1; ++c) {
      const double gx = static_cast<double>(row[c + 1]) - row[c - 1];
      const double gy = static_cast<double>(row[c + iw]) - row[c - iw];
      gxx += gx * gx;
      gyy += gy * gy;
      gxy += gx * gy;
    }
  }
  const double energy = gxx + gyy;
  if (energy <= 0.0) return 0.0;
  // Gradients all along x give gyy = gxy = 0 and a ratio of 1; equal gxx and gyy with gxy = 0 give
  // 0.
  return std::sqrt((gxx - gyy) * (gxx - gyy) + 4.0 * gxy * gxy) / energy;
}

int combined_minutia_quality(MINUTIAE* minutiae, const int* quality_map, int mw, int mh, int blocksize,
                             const unsigned char* bdata, const unsigned char* idata, int iw, int ih, int id,
                             double ppmm) {
  if (id != 8) return kErrBadImage;
  if (minutiae == nullptr || quality_map == nullptr || bdata == nullptr || idata == nullptr || blocksize < 1)
    return kErrBadImage;
  const double scale = ppmm / kPixelsPerMmAt500Dpi;
  // The ring reaches two ridge periods out and skips the minutia's own
  // ridge; the coherence window holds about three periods.
  const int inner = std::max(1, static_cast<int>(std::lround(5.0 * scale)));
  // At scale 1 the ring runs from 5 to 20 pixels and the window radius is 12; at double the
  // resolution they are 10, 40 and 24. The lower limits keep the ring at least one pixel wide at
  // very small scales.
  const int outer = std::max(inner + 1, static_cast<int>(std::lround(20.0 * scale)));
  const int radius = std::max(1, static_cast<int>(std::lround(12.0 * scale)));
  const RidgeRing ring(inner, outer);
  for (int i = 0; i < minutiae->num; ++i) {
    MINUTIA* m = minutiae->list[i];
    const int bx = std::min(mw - 1, std::max(0, m->x / blocksize));
    const int by = std::min(mh - 1, std::max(0, m->y / blocksize));
    if (quality_map[static_cast<long>(by) * mw + bx] == 0) {
      m->reliability = 0.01;
      continue;
    }
    const double surround = ring.surround(bdata, iw, ih, m->x, m->y);
    const double coherence = grey_coherence(idata, iw, ih, m->x, m->y, radius);
    // Each factor is capped at 1, so a strong one cannot make up for a weak one: surround 0.2 and
    // coherence 0.28 give 0.8 * 0.8 = 0.64. An empty sector gives 0, lower than the 0.01 set
    // above.
    m->reliability = std::min(1.0, surround / kFullSurround) * std::min(1.0, coherence / kFullCoherence);
  }
  return 0;
}

}  // namespace lfs
