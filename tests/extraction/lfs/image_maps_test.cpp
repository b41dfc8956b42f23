// Block maps of synthetic prints with known flow.
#include <gtest/gtest.h>

#include "extraction/lfs/lfs_stages.h"
#include "support/synthetic_print.h"

namespace {

using dactyra::test::circular_distance;
using dactyra::test::PrintStyle;
using dactyra::test::SyntheticPrint;

struct FirstHalf {
  int rc = 0;
  lfs::ImageMaps maps;
  std::vector<uint8_t> binary;
};

FirstHalf first_half(SyntheticPrint& print, const LFSPARMS& parms = lfsparms_dactyra) {
  FirstHalf r;
  r.rc = lfs::gen_maps_and_binary(r.maps, r.binary, print.data(), print.width, print.height, parms);
  return r;
}

// Period-9 gratings at all 32 directions: interior blocks within one step of
// the grating's own direction, with the screen sense of the four axes.
TEST(ImageMapsGrating, DirectionOfEveryAxis) {
  for (int d = 0; d < 32; ++d) {
    PrintStyle style;
    style.period = 9;
    SyntheticPrint print = dactyra::test::make_grating(128, 128, d * 5.625, style);
    FirstHalf r = first_half(print);
    ASSERT_EQ(r.rc, 0);
    int good = 0, interior = 0;
    for (int by = 2; by < r.maps.mh - 2; ++by) {
      for (int bx = 2; bx < r.maps.mw - 2; ++bx) {
        ++interior;
        const int v = r.maps.dir(bx, by);
        if (v >= 0 && circular_distance(v, d) <= 1) ++good;
      }
    }
    EXPECT_GE(good, interior * 95 / 100) << "direction " << d;
    EXPECT_EQ(r.maps.dir(8, 8), d);
  }
}

}  // namespace
