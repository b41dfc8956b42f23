// Quality levels on hand-made block maps.
#include <gtest/gtest.h>

#include "extraction/lfs/lfs_stages.h"

namespace {

// A 9 x 9 map of clean, valid blocks; cases mark single blocks.
lfs::ImageMaps clean_maps() {
  // The four arrays are row-major and must each hold mw * mh = 81 entries, because the cases index
  // them by y * mw + x. Any direction other than -1 would do as the valid one.
  lfs::ImageMaps m;
  m.mw = m.mh = 9;
  m.direction.assign(81, 5);
  m.low_contrast.assign(81, 0);
  m.low_flow.assign(81, 0);
  m.high_curve.assign(81, 0);
  return m;
}

enum Mark { kNoDirection, kLowContrast, kLowFlow, kHighCurve };

// Marks accumulate on one map, so a case can combine several. Block (5, 4) is entry 4 * 9 + 5 =
// 41.
void mark(lfs::ImageMaps& m, int x, int y, Mark what) {
  const size_t i = static_cast<size_t>(y) * m.mw + x;
  switch (what) {
    case kNoDirection: m.direction[i] = -1; break;
    // Low contrast also clears the direction, so its cases expect the same levels as kNoDirection:
    // 0 in the block itself, 2 beside it.
    case kLowContrast: m.low_contrast[i] = 1; m.direction[i] = -1; break;
    case kLowFlow: m.low_flow[i] = 1; break;
    case kHighCurve: m.high_curve[i] = 1; break;
  }
}

TEST(QualityMap, Levels) {
  struct Case {
    const char* name;
    std::vector<std::tuple<int, int, Mark>> marks;
    int x, y;  // block looked at
    int level;
  };
  // Block (4, 4) is the centre, four blocks from every edge, so only the marks can lower its
  // level. A mark at (6, 6) still counts, one at (7, 4) does not.
  const Case cases[] = {
      {"clean interior", {}, 4, 4, 4},
      {"map edge band", {}, 1, 4, 1},
      {"map edge", {}, 0, 0, 1},
      {"second from the far edge", {}, 7, 4, 1},
      {"low flow two blocks away", {{6, 6, kLowFlow}}, 4, 4, 3},
      {"high curvature next door", {{5, 4, kHighCurve}}, 4, 4, 3},
      {"low flow three blocks away", {{7, 4, kLowFlow}}, 4, 4, 4},
      {"itself low flow", {{4, 4, kLowFlow}}, 4, 4, 2},
      {"itself high curvature", {{4, 4, kHighCurve}}, 4, 4, 2},
      {"no direction two blocks away", {{2, 2, kNoDirection}}, 4, 4, 2},
      {"low contrast next door", {{4, 5, kLowContrast}}, 4, 4, 2},
      {"low flow and a hole nearby", {{4, 4, kLowFlow}, {3, 3, kNoDirection}}, 4, 4, 1},
      {"no direction", {{4, 4, kNoDirection}}, 4, 4, 0},
      {"low contrast", {{4, 4, kLowContrast}}, 4, 4, 0},
      {"low flow at the edge", {{1, 1, kLowFlow}}, 1, 1, 1},
  };
  for (const Case& c : cases) {
    // A fresh map for each case keeps earlier marks out.
    lfs::ImageMaps m = clean_maps();
    for (const auto& [x, y, what] : c.marks) mark(m, x, y, what);
    const std::vector<int> q = lfs::gen_quality_map(m);
    EXPECT_EQ(q[static_cast<size_t>(c.y) * m.mw + c.x], c.level) << c.name;
  }
}

TEST(QualityMap, MapsNarrowerThanTheEdgeBand) {
  for (int w : {1, 2, 3, 4, 5}) {
    lfs::ImageMaps m;
    m.mw = w;
    // With three rows, each block is at most one row from the top or bottom, so even the middle
    // column at width 5 stays at level 1.
    m.mh = 3;
    const size_t n = static_cast<size_t>(w) * 3;
    m.direction.assign(n, 3);
    m.low_contrast.assign(n, 0);
    m.low_flow.assign(n, 0);
    m.high_curve.assign(n, 0);
    for (int q : lfs::gen_quality_map(m)) EXPECT_EQ(q, 1);
  }
}

}  // namespace
