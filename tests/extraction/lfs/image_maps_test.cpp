// Block maps of synthetic prints with known flow, and of real prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "acquisition/BitmapCodec.h"
#include "extraction/lfs/lfs_stages.h"
#include "support/synthetic_print.h"
#include "support/test_data.h"

namespace {

using dactyra::test::circular_distance;
using dactyra::test::PrintStyle;
using dactyra::test::SyntheticPrint;

struct FirstHalf {
  int rc = 0;
  lfs::ImageMaps maps;
  std::vector<uint8_t> binary;
  std::vector<int> quality;
  size_t at(int bx, int by) const { return static_cast<size_t>(by) * maps.mw + bx; }
};

FirstHalf first_half(const uint8_t* pixels, int w, int h, const LFSPARMS& parms = lfsparms_dactyra) {
  FirstHalf r;
  r.rc = lfs::gen_maps_and_binary(r.maps, r.binary, pixels, w, h, parms);
  if (r.rc == 0) r.quality = lfs::gen_quality_map(r.maps);
  return r;
}

FirstHalf first_half(SyntheticPrint& print, const LFSPARMS& parms = lfsparms_dactyra) {
  return first_half(print.data(), print.width, print.height, parms);
}

// The first half on a grey bitmap file; rc -1 when the file cannot be read.
FirstHalf first_half_of_bitmap(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  float dx = 0, dy = 0;
  if (bmp_load_grey(in, &pixels, &w, &h, &dx, &dy) != 0) {
    FirstHalf failed;
    failed.rc = -1;
    return failed;
  }
  FirstHalf r = first_half(pixels, w, h);
  bmp_free(pixels);
  return r;
}

// Blocks at least `margin` blocks from the map edge.
template <typename F>
void for_interior(const lfs::ImageMaps& m, int margin, F f) {
  for (int by = margin; by < m.mh - margin; ++by) {
    for (int bx = margin; bx < m.mw - margin; ++bx) f(bx, by);
  }
}

// Period-9 gratings at all 32 directions: interior blocks within one step of
// the grating's own direction, the four axes in their screen sense, clean
// flow and level 4 inside.
TEST(ImageMapsGrating, DirectionOfEveryAxis) {
  for (int d = 0; d < 32; ++d) {
    SCOPED_TRACE("direction " + std::to_string(d));
    PrintStyle style;
    style.period = 9;
    SyntheticPrint print = dactyra::test::make_grating(128, 128, d * 5.625, style);
    FirstHalf r = first_half(print);
    ASSERT_EQ(r.rc, 0);
    int good = 0, exact = 0, interior = 0;
    for_interior(r.maps, 2, [&](int bx, int by) {
      ++interior;
      const int v = r.maps.dir(bx, by);
      if (v >= 0 && circular_distance(v, d) <= 1) ++good;
      if (v == d) ++exact;
      EXPECT_EQ(print.direction(bx, by), d);
      EXPECT_EQ(r.maps.low_contrast[r.at(bx, by)], 0);
      EXPECT_EQ(r.maps.low_flow[r.at(bx, by)], 0);
      EXPECT_EQ(r.maps.high_curve[r.at(bx, by)], 0);
    });
    // Windows stay inside the image, so the border blocks keep the flow too;
    // only the two-block edge band is held at level 1.
    for (int by = 0; by < r.maps.mh; ++by) {
      for (int bx = 0; bx < r.maps.mw; ++bx) {
        EXPECT_LE(circular_distance(r.maps.dir(bx, by), d), 2) << bx << "," << by;
        const bool band = bx < 2 || by < 2 || bx >= r.maps.mw - 2 || by >= r.maps.mh - 2;
        EXPECT_EQ(r.quality[r.at(bx, by)], band ? 1 : 4) << bx << "," << by;
      }
    }
    EXPECT_GE(good * 100, interior * 95);
    if (d % 8 == 0) {
      EXPECT_GE(exact * 100, interior * 95) << "axis";
    }
  }
}

// The four axes named by what they look like on the screen.
TEST(ImageMapsGrating, AxesLookLikeTheirNames) {
  struct Case {
    const char* name;
    int expected;
    double (*phase)(double, double);
  };
  const Case cases[] = {
      {"vertical |", 0, [](double x, double) { return x; }},
      {"rising /", 8, [](double x, double y) { return (x + y) / std::sqrt(2.0); }},
      {"horizontal -", 16, [](double, double y) { return y; }},
      {"falling \\", 24, [](double x, double y) { return (x - y) / std::sqrt(2.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double k = 2 * 3.14159265358979323846 / 10.0;
    SyntheticPrint print = dactyra::test::render_phase(
        96, 96, [&](double x, double y) { return k * c.phase(x, y); }, PrintStyle{});
    FirstHalf r = first_half(print);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.maps.dir(6, 6), c.expected);
  }
}

// Ridge periods of real prints (8..12 px), with noise, at a few angles.
TEST(ImageMapsGrating, PeriodsAndNoise) {
  for (double period : {8.0, 10.0, 12.0}) {
    for (double degrees : {12.0, 50.0, 100.0, 160.0}) {
      SCOPED_TRACE("period " + std::to_string(period) + " angle " + std::to_string(degrees));
      PrintStyle style;
      style.period = period;
      style.amplitude = 45;
      style.noise = 15;
      style.seed = static_cast<uint32_t>(period * 1000 + degrees);
      SyntheticPrint print = dactyra::test::make_grating(128, 128, degrees, style);
      FirstHalf r = first_half(print);
      ASSERT_EQ(r.rc, 0);
      int good = 0, interior = 0;
      for_interior(r.maps, 2, [&](int bx, int by) {
        ++interior;
        const int v = r.maps.dir(bx, by);
        if (v >= 0 && circular_distance(v, print.direction(bx, by)) <= 1) ++good;
      });
      EXPECT_GE(good * 100, interior * 95);
    }
  }
}

// Directions are found a band of block rows at a time; a tall print spans
// several bands and shows no seam between them.
TEST(ImageMapsGrating, TallPrintHasNoSeamsBetweenBands) {
  for (double degrees : {20.0, 70.0, 135.0}) {
    SyntheticPrint print = dactyra::test::make_grating(72, 900, degrees);
    FirstHalf r = first_half(print);
    ASSERT_EQ(r.rc, 0);
    for_interior(r.maps, 2, [&](int bx, int by) {
      EXPECT_LE(circular_distance(r.maps.dir(bx, by), print.direction(bx, by)), 1) << bx << "," << by;
    });
  }
}

TEST(ImageMapsFlat, BlankImageHasNoDirectionAnywhere) {
  for (uint8_t grey : {0, 128, 255}) {
    SyntheticPrint print = dactyra::test::make_blank(100, 90, grey);
    FirstHalf r = first_half(print);
    ASSERT_EQ(r.rc, 0);
    for (size_t i = 0; i < r.maps.direction.size(); ++i) {
      EXPECT_EQ(r.maps.direction[i], -1);
      EXPECT_EQ(r.maps.low_contrast[i], 1);
      EXPECT_EQ(r.quality[i], 0);
    }
    EXPECT_TRUE(std::all_of(r.binary.begin(), r.binary.end(), [](uint8_t v) { return v == 255; }));
  }
}

// A grating on the left half, flat grey on the right.
TEST(ImageMapsFlat, HalfBlankImage) {
  SyntheticPrint print = dactyra::test::make_half_blank(192, 128, 30.0, 96);
  FirstHalf r = first_half(print);
  ASSERT_EQ(r.rc, 0);
  // Blocks whose windows lie wholly in the blank half.
  for (int by = 0; by < r.maps.mh; ++by) {
    for (int bx = 15; bx < r.maps.mw; ++bx) {
      EXPECT_EQ(r.maps.dir(bx, by), -1) << bx << "," << by;
      EXPECT_EQ(r.maps.low_contrast[r.at(bx, by)], 1);
      EXPECT_EQ(r.quality[r.at(bx, by)], 0);
    }
  }
  // Interior of the grating half: out of the two-block edge band and at
  // least three blocks from the blank half.
  for (int by = 2; by < r.maps.mh - 2; ++by) {
    for (int bx = 2; bx <= 8; ++bx) {
      EXPECT_EQ(r.quality[r.at(bx, by)], 4) << bx << "," << by;
      EXPECT_LE(circular_distance(r.maps.dir(bx, by), 5), 1);
    }
  }
  for (int y = 0; y < print.height; ++y) {
    for (int x = 15 * 8; x < print.width; ++x) EXPECT_EQ(r.binary[y * print.width + x], 255);
  }
}

// Rings: the flow turns through every direction around the centre, so the
// centre is high curvature, flow far from it is not, and the blocks around
// the centre keep a direction (a walk around a core needs them).
TEST(ImageMapsRings, CurvatureOnlyNearTheCentreAndDirectionsKept) {
  SyntheticPrint print = dactyra::test::make_rings(160, 160);
  FirstHalf r = first_half(print);
  ASSERT_EQ(r.rc, 0);
  const double cx = (print.width - 1) / 2.0 / 8, cy = (print.height - 1) / 2.0 / 8;
  int near_flagged = 0, tangent_good = 0, tangent_total = 0;
  for_interior(r.maps, 1, [&](int bx, int by) {
    const double dist = std::hypot(bx + 0.5 - cx, by + 0.5 - cy);
    const size_t i = r.at(bx, by);
    if (dist < 1.5) near_flagged += r.maps.high_curve[i];
    if (dist > 3.5) {
      EXPECT_EQ(r.maps.high_curve[i], 0) << bx << "," << by;
    } else {
      EXPECT_GE(r.maps.dir(bx, by), 0) << bx << "," << by;
    }
    if (dist > 3.5) {
      ++tangent_total;
      if (circular_distance(r.maps.dir(bx, by), print.direction(bx, by)) <= 1) ++tangent_good;
    }
  });
  EXPECT_GE(near_flagged, 2);
  EXPECT_GE(tangent_good * 100, tangent_total * 95);
  // The quality drops around the centre, but not below 2.
  const int centre = r.quality[r.at(static_cast<int>(cx), static_cast<int>(cy))];
  EXPECT_GE(centre, 2);
  EXPECT_LT(centre, 4);
}

// Images without ridges of any kind still give well-formed maps.
TEST(ImageMapsRobust, NoiseAndCheckerboardGiveWellFormedMaps) {
  SyntheticPrint prints[] = {dactyra::test::make_noise(120, 100, 11),
                             dactyra::test::make_checkerboard(120, 100, 1),
                             dactyra::test::make_checkerboard(101, 77, 5)};
  for (SyntheticPrint& print : prints) {
    FirstHalf r = first_half(print);
    ASSERT_EQ(r.rc, 0);
    for (size_t i = 0; i < r.maps.direction.size(); ++i) {
      EXPECT_GE(r.maps.direction[i], -1);
      EXPECT_LT(r.maps.direction[i], 32);
      EXPECT_GE(r.quality[i], 0);
      EXPECT_LE(r.quality[i], 4);
    }
  }
}

// Mild noise on a flat background: the DFT finds no flow in nearly every
// block, and no block reaches a level above 3. (Stronger noise, from about
// 20 grey levels, passes the wave tests in a share of blocks: the peak of
// 32 directions' noise powers stands out more than the peak of 16.)
TEST(ImageMapsRobust, FlatBackgroundNoiseIsLowFlow) {
  PrintStyle style;
  style.noise = 12;
  SyntheticPrint print = dactyra::test::make_half_blank(128, 128, 0.0, 0, style);
  FirstHalf r = first_half(print);
  ASSERT_EQ(r.rc, 0);
  int without_flow = 0;
  for (size_t i = 0; i < r.quality.size(); ++i) {
    without_flow += r.maps.low_flow[i] || r.maps.low_contrast[i];
    EXPECT_LE(r.quality[i], 3);
  }
  EXPECT_GE(without_flow * 100, static_cast<int>(r.quality.size()) * 90);
}

// The published 16-direction record runs through the same stages.
TEST(ImageMapsParameters, SixteenDirections) {
  for (int d16 = 0; d16 < 16; d16 += 3) {
    SyntheticPrint print = dactyra::test::make_grating(128, 128, d16 * 11.25);
    FirstHalf r = first_half(print, lfsparms_V2);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.maps.dir(8, 8), d16);
  }
}

TEST(ImageMapsParameters, RecordsOutsideTheSupportedRangeAreRefused) {
  SyntheticPrint print = dactyra::test::make_grating(64, 64, 0.0);
  struct Case {
    const char* name;
    void (*edit)(LFSPARMS&);
  };
  const Case cases[] = {
      {"3 directions", [](LFSPARMS& p) { p.num_directions = 3; }},
      {"65 directions", [](LFSPARMS& p) { p.num_directions = 65; }},
      {"window 0", [](LFSPARMS& p) { p.windowsize = 0; }},
      {"window 200", [](LFSPARMS& p) { p.windowsize = 200; }},
      {"block 0", [](LFSPARMS& p) { p.blocksize = 0; }},
      {"block above window", [](LFSPARMS& p) { p.blocksize = 32; }},
      {"negative offset", [](LFSPARMS& p) { p.windowoffset = -1; }},
      {"no waves", [](LFSPARMS& p) { p.num_dft_waves = 0; }},
      {"9 waves", [](LFSPARMS& p) { p.num_dft_waves = 9; }},
      {"grid 0 wide", [](LFSPARMS& p) { p.dirbin_grid_w = 0; }},
      {"grid 16 high", [](LFSPARMS& p) { p.dirbin_grid_h = 16; }},
      {"pad value 300", [](LFSPARMS& p) { p.pad_value = 300; }},
      {"angle NaN", [](LFSPARMS& p) { p.start_dir_angle = std::nan(""); }},
  };
  for (const Case& c : cases) {
    LFSPARMS parms = lfsparms_dactyra;
    c.edit(parms);
    EXPECT_EQ(first_half(print, parms).rc, lfs::kErrBadParams) << c.name;
  }
}

// Real prints: most of the print has a direction, the background none, and
// the level-4 share is in the range the quality score expects.
TEST(ImageMapsRealPrints, FvcPrintsHaveDirectionsOnThePrint) {
  for (const char* name : {"fvc2002_db1_b/101_1.bmp", "fvc2002_db1_b/105_3.bmp", "fvc2002_db1_b/110_5.bmp"}) {
    SCOPED_TRACE(name);
    DACTYRA_REQUIRE_DATA(path, name);
    FirstHalf r = first_half_of_bitmap(path);
    ASSERT_EQ(r.rc, 0);
    int above0 = 0, level4 = 0;
    for (int q : r.quality) {
      above0 += q > 0;
      level4 += q == 4;
    }
    EXPECT_GE(above0, static_cast<int>(r.quality.size()) / 4);
    EXPECT_GE(level4 * 100, above0 * 50);
    EXPECT_LE(level4 * 100, above0 * 85);
  }
}

// Faint and dry prints: inside the print (blocks whose 3 x 3 neighbourhood
// is not low contrast) few blocks are low flow or without direction, so that
// their minutiae can reach level 4. Ridges too faint or broken for the wave
// tests keep the direction their flow shows.
TEST(ImageMapsRealPrints, FaintPrintsKeepTheirFlowInside) {
  const struct {
    const char* name;
    double max_low_flow_pct, max_hole_pct, min_level4_pct;
  } cases[] = {
      {"fvc2002_db2_b/109_8.bmp", 6, 6, 30},
      {"fvc2002_db2_b/110_6.bmp", 17, 6, 38},
      {"fvc2002_db1_b/107_8.bmp", 4.5, 2, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DACTYRA_REQUIRE_DATA(path, c.name);
    FirstHalf r = first_half_of_bitmap(path);
    ASSERT_EQ(r.rc, 0);
    int inside = 0, low_flow = 0, holes = 0;
    for_interior(r.maps, 1, [&](int bx, int by) {
      for (int y = by - 1; y <= by + 1; ++y)
        for (int x = bx - 1; x <= bx + 1; ++x)
          if (r.maps.low_contrast[r.at(x, y)]) return;
      ++inside;
      low_flow += r.maps.low_flow[r.at(bx, by)];
      holes += r.maps.dir(bx, by) < 0;
    });
    int above0 = 0, level4 = 0;
    for (int q : r.quality) {
      above0 += q > 0;
      level4 += q == 4;
    }
    ASSERT_GT(inside, 500);
    EXPECT_LE(low_flow * 100.0, c.max_low_flow_pct * inside);
    EXPECT_LE(holes * 100.0, c.max_hole_pct * inside);
    EXPECT_GE(level4 * 100.0, c.min_level4_pct * above0);
  }
}

}  // namespace
