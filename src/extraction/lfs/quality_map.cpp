// Quality levels per block: 4 for clean flow far from trouble, lower near
// low flow, high curvature, missing directions and the map edge.
#include <algorithm>

#include "extraction/lfs/lfs_stages.h"

namespace lfs {

namespace {
constexpr int kNeighbourDelta = 2;  // blocks looked at on each side, and the edge band
}

std::vector<int> gen_quality_map(const ImageMaps& m) {
  std::vector<int> q(static_cast<size_t>(m.mw) * m.mh, 0);
  auto at = [&](int x, int y) { return static_cast<size_t>(y) * m.mw + x; };
  for (int by = 0; by < m.mh; ++by) {
    for (int bx = 0; bx < m.mw; ++bx) {
      const size_t i = at(bx, by);
      if (m.low_contrast[i] || m.direction[i] < 0) continue;
      const bool edge = by < kNeighbourDelta || by > m.mh - 1 - kNeighbourDelta ||
                        bx < kNeighbourDelta || bx > m.mw - 1 - kNeighbourDelta;
      if (edge) {
        q[i] = 1;
        continue;
      }
      int level = (m.low_flow[i] || m.high_curve[i]) ? 3 : 4;
      bool invalid_near = false, troubled_near = false;
      for (int y = by - kNeighbourDelta; y <= by + kNeighbourDelta; ++y) {
        for (int x = bx - kNeighbourDelta; x <= bx + kNeighbourDelta; ++x) {
          const size_t j = at(x, y);
          if (m.low_contrast[j] || m.direction[j] < 0) invalid_near = true;
          if (m.low_flow[j] || m.high_curve[j]) troubled_near = true;
        }
      }
      if (invalid_near) {
        level -= 2;
      } else if (troubled_near) {
        level -= 1;
      }
      q[i] = level;
    }
  }
  return q;
}

}  // namespace lfs
