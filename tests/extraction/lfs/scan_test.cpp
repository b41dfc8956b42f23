// Minutia detection on drawn binary images: place, type and direction.
#include <gtest/gtest.h>

#include <cmath>

#include "binary_fixtures.h"

namespace {

using dactyra::test::BinaryFixture;
using lfs::Candidate;

std::vector<Candidate> detect(BinaryFixture& f) { return f.detect(); }

// One ridge (radius 2) whose rounded tip lies at the image centre and whose
// body runs off the image along minutia direction `body`; the block map
// holds the ridge axis.
BinaryFixture one_ending(int body, bool valley) {
  BinaryFixture f(96, 96, body % 32);
  if (valley) std::fill(f.pixels.begin(), f.pixels.end(), 0);
  double dx, dy;
  lfs::direction_to_vector(body, 32, dx, dy);
  f.capsule(48, 48, 48 + 80 * dx, 48 + 80 * dy, 2.0, valley ? 255 : 0);
  return f;
}

// Every axis and both senses: one minutia at the tip, pointing into the body
// of its line; a valley line gives a bifurcation with the same direction.
TEST(DetectMinutiae, FindsOneMinutiaAtATipPointingIntoItsBody) {
  for (int valley = 0; valley <= 1; ++valley)
    for (int body = 0; body < 64; ++body) {
      BinaryFixture f = one_ending(body, valley != 0);
      const std::vector<Candidate> found = detect(f);
      ASSERT_EQ(found.size(), 1u) << "body " << body << (valley ? " valley" : " ridge");
      const Candidate& c = found[0];
      EXPECT_LE(std::hypot(c.x - 48, c.y - 48), 3.0) << "body " << body;
      EXPECT_LE(lfs::direction_distance(c.direction, body, 32), 2) << "body " << body;
      EXPECT_EQ(c.type, valley ? BIFURCATION : RIDGE_ENDING);
      EXPECT_NE(f.at(c.x, c.y), f.at(c.ex, c.ey));
    }
}

TEST(DetectMinutiae, IgnoresBlocksWithoutDirectionAndPlainStripes) {
  BinaryFixture f = one_ending(0, false);
  for (int by = 0; by < f.maps.mh; ++by)
    for (int bx = 0; bx < f.maps.mw; ++bx) f.setBlock(bx, by, -1);
  EXPECT_TRUE(detect(f).empty());
  BinaryFixture stripes(96, 96, 0);
  stripes.verticalStripes(3, 9, 4);
  EXPECT_TRUE(detect(stripes).empty());
}

TEST(DetectMinutiae, HighCurvatureTakesTheDirectionFromTheContour) {
  BinaryFixture f = one_ending(20, false);
  std::fill(f.maps.high_curve.begin(), f.maps.high_curve.end(), 1);
  std::fill(f.maps.direction.begin(), f.maps.direction.end(), 0);  // a wrong axis
  const std::vector<Candidate> found = detect(f);
  ASSERT_FALSE(found.empty());
  for (const Candidate& c : found) EXPECT_LE(lfs::direction_distance(c.direction, 20, 32), 3);
}

TEST(DetectMinutiae, SurvivesTinyAndPatternedImages) {
  for (int w : {2, 3, 9}) {
    BinaryFixture f(w, w, 0);
    for (int i = 0; i < w * w; i += 2) f.pixels[i] = 0;
    EXPECT_NO_FATAL_FAILURE(detect(f));
  }
}

// A binary image of random specks gives candidates everywhere: detection and
// removal still work through them (near ones only are compared).
TEST(DetectMinutiae, CopesWithAFloodOfCandidates) {
  BinaryFixture f(400, 400, 4);
  std::fill(f.maps.high_curve.begin(), f.maps.high_curve.end(), 1);
  uint32_t state = 12345;
  for (auto& px : f.pixels) {
    state = state * 1664525u + 1013904223u;
    px = (state >> 28) < 6 ? 0 : 255;
  }
  std::vector<Candidate> found = detect(f);
  const size_t before = found.size();
  EXPECT_GT(before, 1000u);
  lfs::BinaryView view = f.view();
  lfs::remove_false_minutia_V2(found, view, f.maps, f.params);
  EXPECT_LT(found.size(), before / 2);
}

TEST(MinutiaGeometry, DirectionsRunClockwiseFromUp) {
  EXPECT_EQ(lfs::vector_to_direction(0, -1, 32), 0);
  EXPECT_EQ(lfs::vector_to_direction(1, 0, 32), 16);
  EXPECT_EQ(lfs::vector_to_direction(0, 1, 32), 32);
  EXPECT_EQ(lfs::vector_to_direction(-1, 0, 32), 48);
  EXPECT_EQ(lfs::vector_to_direction(-0.01, -1, 32), 0);
  EXPECT_EQ(lfs::direction_distance(2, 62, 32), 4);
  EXPECT_EQ(lfs::direction_distance(0, 32, 32), 32);
}

// The flow at a pixel blends the four block centres around it by their axes
// (so 30 and 2 meet at 0, not at 16) and ignores blocks without direction.
TEST(MinutiaGeometry, FlowAtAPixelBlendsTheNearestBlockCentres) {
  BinaryFixture f(32, 16, 4);  // 4 x 2 blocks
  f.maps.dir(1, 0) = 12;
  f.maps.dir(1, 1) = 12;
  f.maps.dir(2, 0) = 30;
  f.maps.dir(2, 1) = 30;
  f.maps.dir(3, 0) = 2;
  f.maps.dir(3, 1) = -1;
  const struct {
    int x, y, expected;
  } cases[] = {
      {3, 3, 4},     // next to a block centre: its own direction
      {7, 3, 7},     // the two pixels either side of halfway between 4 and 12
      {8, 3, 9},
      {23, 3, 0},    // either side of halfway between 30 and 2: across the axis
      {24, 3, 0},
      {20, 11, 30},  // beside the block without direction, which does not count
      {28, 12, -1},  // in that block: none
  };
  for (const auto& c : cases)
    EXPECT_EQ(lfs::flow_direction_at(f.maps, 8, c.x, c.y, 32), c.expected) << c.x << "," << c.y;
}

}  // namespace
