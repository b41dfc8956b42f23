// The synthetic prints' ground truth agrees with the pixels drawn.
#include <gtest/gtest.h>

#include "support/synthetic_print.h"

namespace {

using dactyra::test::MinutiaPlacement;
using dactyra::test::SyntheticPrint;

// Dark runs met on row y between columns x0 and x1.
int ridges_on_row(const SyntheticPrint& p, int y, int x0, int x1) {
  int count = 0;
  for (int x = x0 + 1; x < x1; ++x) count += p.isRidge(x, y) && !p.isRidge(x - 1, y);
  return count;
}

// A vertical grating with one dislocation: the side the minutia points to
// holds one line more, and the line ending at the core is a ridge for an
// ending and a valley for a bifurcation.
TEST(SyntheticPrint, KnownMinutiaeMatchTheDrawnRidges) {
  for (int type : {1, 0}) {
    for (bool forward : {true, false}) {
      SCOPED_TRACE("type " + std::to_string(type) + (forward ? " up" : " down"));
      SyntheticPrint p = dactyra::test::make_minutiae_print(160, 160, 0.0, {{80, 80, type, forward}});
      ASSERT_EQ(p.minutiae.size(), 1u);
      const auto& m = p.minutiae[0];
      EXPECT_EQ(m.type, type);
      EXPECT_EQ(m.direction, forward ? 0 : 32);
      EXPECT_NEAR(m.x, 80, 5);
      EXPECT_NEAR(m.y, 80, 1);
      // Close to the core and across the whole width, so that the turn of
      // the phase around the core is nearly complete on both rows.
      const int above = ridges_on_row(p, m.y - 6, 0, 160), below = ridges_on_row(p, m.y + 6, 0, 160);
      EXPECT_EQ(above - below, forward ? 1 : -1);
      // A few pixels into the body the feature's own line is drawn.
      const int body_y = m.y + (forward ? -6 : 6);
      EXPECT_EQ(p.isRidge(m.x, body_y), type == 1);
    }
  }
}

TEST(SyntheticPrint, InvertedSwapsRidgesAndTypes) {
  SyntheticPrint p = dactyra::test::make_minutiae_print(120, 120, 40.0, {{60, 60, 1, true}});
  SyntheticPrint q = dactyra::test::inverted(p);
  ASSERT_EQ(q.minutiae.size(), 1u);
  EXPECT_EQ(q.minutiae[0].type, 0);
  EXPECT_EQ(q.minutiae[0].direction, p.minutiae[0].direction);
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    EXPECT_EQ(q.pixels[i], 255 - p.pixels[i]);
    EXPECT_NE(q.ridge[i], p.ridge[i]);
  }
}

// Block directions of the ground truth: the requested axis for gratings,
// the tangent for rings, -1 off the pattern.
TEST(SyntheticPrint, BlockDirectionsFollowTheFlow) {
  SyntheticPrint g = dactyra::test::make_grating(64, 64, 45.0);
  for (int d : g.blockDirection) EXPECT_EQ(d, 8);
  SyntheticPrint r = dactyra::test::make_rings(168, 168, {}, 83.5, 83.5);  // centred on block 10
  EXPECT_EQ(r.direction(10, 2), 16);  // above the centre the rings run horizontally
  EXPECT_EQ(r.direction(2, 10), 0);   // left of it vertically
  SyntheticPrint h = dactyra::test::make_half_blank(64, 32, 0.0, 32);
  EXPECT_EQ(h.direction(1, 1), 0);
  EXPECT_EQ(h.direction(6, 1), -1);
  EXPECT_EQ(h.foreground[5 * 64 + 50], 0);
}

TEST(SyntheticPrint, SeedsRepeat) {
  dactyra::test::PrintStyle style;
  style.noise = 15;
  style.seed = 5;
  const SyntheticPrint a = dactyra::test::make_random_minutiae_print(260, 260, 10.0, 9, 60, 3, style);
  const SyntheticPrint b = dactyra::test::make_random_minutiae_print(260, 260, 10.0, 9, 60, 3, style);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_EQ(a.minutiae.size(), 9u);
  EXPECT_EQ(dactyra::test::make_noise(30, 30, 2).pixels, dactyra::test::make_noise(30, 30, 2).pixels);
}

}  // namespace
