// Each false-minutia removal step on a drawn fixture: the artefact goes, a
// true minutia beside it stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "binary_fixtures.h"

namespace {

using dactyra::test::BinaryFixture;
using lfs::Candidate;

std::vector<Candidate> detect(BinaryFixture& f) { return f.detect(); }

int count_near(const std::vector<Candidate>& m, double x, double y, double r) {
  int n = 0;
  for (const Candidate& c : m) n += std::hypot(c.x - x, c.y - y) <= r;
  return n;
}

// Vertical ridge fragments in a vertical field: a true ending at (20, 40)
// with its ridge running down off the image.
BinaryFixture with_true_ending() {
  BinaryFixture f(96, 96, 0);
  f.capsule(20, 40, 20, 120, 2.0);
  return f;
}

TEST(RemoveFalseMinutiae, IslandsAndLakesGoAndAreFilled) {
  for (bool lake : {false, true}) {
    BinaryFixture f = with_true_ending();
    if (lake) {
      std::fill(f.pixels.begin(), f.pixels.end(), 0);
      f.capsule(20, 40, 20, 120, 2.0, 255);
    }
    f.capsule(60, 40, 60, 50, 2.0, lake ? 255 : 0);  // a short piece
    std::vector<Candidate> m = detect(f);
    ASSERT_EQ(count_near(m, 60, 45, 8), 2) << lake;
    lfs::BinaryView view = f.view();
    lfs::remove_islands_and_lakes(m, view, f.params);
    EXPECT_EQ(count_near(m, 60, 45, 8), 0) << lake;
    EXPECT_EQ(count_near(m, 20, 40, 3), 1) << lake;
    EXPECT_EQ(f.at(60, 45), lake ? 0 : 255) << "filled";
  }
}

TEST(RemoveFalseMinutiae, HolesGo) {
  BinaryFixture f = with_true_ending();
  f.capsule(60, 40, 60, 41, 1.0);  // a speck with a boundary of at most 15 pixels
  std::vector<Candidate> m = detect(f);
  ASSERT_GE(count_near(m, 60, 40, 4), 1);
  lfs::BinaryView view = f.view();
  lfs::remove_holes(m, view, f.params);
  EXPECT_EQ(count_near(m, 60, 40, 4), 0);
  EXPECT_EQ(count_near(m, 20, 40, 3), 1);
}

TEST(RemoveFalseMinutiae, EndingsOpeningOntoBackgroundGo) {
  BinaryFixture f = with_true_ending();
  f.capsule(60, 44, 60, 120, 2.0);
  for (int bx = 5; bx < 12; ++bx)
    for (int by = 0; by < 5; ++by) f.setBlock(bx, by, -1);  // background above the right ending
  std::vector<Candidate> m = detect(f);
  ASSERT_EQ(count_near(m, 60, 44, 3), 1);
  lfs::remove_pointing_invblock(m, f.view(), f.maps, f.params);
  EXPECT_EQ(count_near(m, 60, 44, 3), 0);
  EXPECT_EQ(count_near(m, 20, 40, 3), 1);
}

TEST(RemoveFalseMinutiae, MinutiaeNextToBackgroundBlocksGoUnlessTheBlockIsAnInnerGap) {
  BinaryFixture f = with_true_ending();
  f.capsule(66, 42, 66, 120, 2.0);                           // ending 2 px from block (8, 4)
  for (int by = 0; by < 12; ++by) f.setBlock(7, by, -1);   // a background column left of it
  std::vector<Candidate> m = detect(f);
  ASSERT_EQ(count_near(m, 66, 42, 3), 1);
  std::vector<Candidate> kept = m;
  lfs::remove_near_invblock(m, f.view(), f.maps, f.params);
  EXPECT_EQ(count_near(m, 66, 42, 3), 0);
  EXPECT_EQ(count_near(m, 20, 40, 3), 1);
  // A single invalid block with valid blocks all round is a gap: tolerated.
  for (int by = 0; by < 12; ++by) f.setBlock(7, by, 0);
  f.setBlock(7, 5, -1);
  lfs::remove_near_invblock(kept, f.view(), f.maps, f.params);
  EXPECT_EQ(count_near(kept, 66, 42, 3), 1);
}

TEST(RemoveFalseMinutiae, SideMinutiaeGoAndTipsMoveToTheirEnd) {
  BinaryFixture f = with_true_ending();
  std::vector<Candidate> m = detect(f);
  ASSERT_EQ(m.size(), 1u);
  // A candidate on the ridge's side, pointing along the ridge.
  m.push_back({18, 70, 17, 70, 32, RIDGE_ENDING, 0, 0});
  // The true tip, found two pixels off along the contour.
  m[0].x = 19, m[0].y = 41, m[0].ex = 18, m[0].ey = 41;
  lfs::remove_or_adjust_side_minutiae(m, f.view(), f.params);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].x, 20);
  EXPECT_EQ(m[0].y, 38);
}

// Vertical ridges every 9 px; the ones listed stop at y = 40 with nothing
// above them, the others run the full height (a crease leaves a gap instead).
TEST(RemoveFalseMinutiae, RowsOfRidgesStoppingAtTheOutlineGoAndRealEndingsStay) {
  struct Case {
    const char* name;
    std::vector<int> stopping;  // x of the ridges that end at y = 40
    int creaseTop;              // > 0: the stopped ridges resume above this row
    bool removed;
  } const cases[] = {
      {"outline", {10, 19, 28, 37, 46, 55, 64, 73, 82}, 0, true},
      {"one ending between running ridges", {46}, 0, false},
      {"two neighbouring ridges end together", {46, 55}, 0, false},
      {"crease across the middle ridges", {19, 28, 37, 46, 55, 64, 73}, 32, false},
  };
  for (const Case& c : cases) {
    BinaryFixture f(96, 96, 0);
    for (int x = 10; x < 90; x += 9) {
      const bool stops = std::find(c.stopping.begin(), c.stopping.end(), x) != c.stopping.end();
      f.capsule(x + 1.5, stops ? 40 : -10, x + 1.5, 120, 2.0);
      if (stops && c.creaseTop > 0) f.capsule(x + 1.5, -10, x + 1.5, c.creaseTop, 2.0);
    }
    std::vector<Candidate> m = detect(f);
    int endings = 0;
    for (int x : c.stopping) endings += count_near(m, x + 1.5, 40, 3);
    ASSERT_EQ(endings, static_cast<int>(c.stopping.size())) << c.name;
    lfs::remove_outline_endings(m, f.view(), f.params);
    int kept = 0;
    for (int x : c.stopping) kept += count_near(m, x + 1.5, 40, 3);
    EXPECT_EQ(kept, c.removed ? 0 : endings) << c.name;
  }
}

// Vertical ridges every 9 px; one stops at `endY` and the field above it
// may turn to background (blocks without direction) from `backgroundBelow`
// up. Its ending goes only when its line runs clear into that background.
TEST(RemoveFalseMinutiae, EndingsWhoseRidgeRunsOutIntoTheBackgroundGo) {
  struct Case {
    const char* name;
    int endY;
    int backgroundRows;  // block rows 0.. without direction above the ridges
    bool innerGap;       // a single invalid block just ahead, print all round
    bool dotAhead;       // a ridge dot on the line between ending and background
    bool removed;
  } const cases[] = {
      {"fades out 17 px before the background", 40, 3, false, false, true},
      {"background beyond the reach", 64, 2, false, false, false},
      {"a dot of the same ridge ahead", 40, 3, false, true, false},
      {"runs off the image", 12, 0, false, false, false},
      {"an inner gap ahead", 40, 0, true, false, false},
  };
  for (const Case& c : cases) {
    BinaryFixture f(96, 96, 0);
    for (int x = 10; x < 90; x += 9)
      f.capsule(x + 1.5, x == 46 ? c.endY : -10, x + 1.5, 120, 2.0);
    if (c.dotAhead) f.capsule(47.5, c.endY - 12, 47.5, c.endY - 10, 2.0);
    for (int by = 0; by < c.backgroundRows; ++by)
      for (int bx = 0; bx < f.maps.mw; ++bx) f.setBlock(bx, by, -1);
    if (c.innerGap) f.setBlock(5, 3, -1);
    std::vector<Candidate> m = detect(f);
    ASSERT_EQ(count_near(m, 47.5, c.endY, 3), 1) << c.name;
    lfs::remove_endings_running_out(m, f.view(), f.maps, f.params);
    EXPECT_EQ(count_near(m, 47.5, c.endY, 3), c.removed ? 0 : 1) << c.name;
  }
}

TEST(RemoveFalseMinutiae, HooksGo) {
  BinaryFixture f = with_true_ending();
  f.capsule(60, 30, 60, 120, 2.0);
  f.capsule(60, 60, 66, 52, 1.5);  // a short spur off the ridge
  std::vector<Candidate> m = detect(f);
  ASSERT_GE(count_near(m, 63, 55, 8), 2);
  lfs::remove_hooks(m, f.view(), f.params);
  EXPECT_EQ(count_near(m, 63, 55, 8), 0);
  EXPECT_EQ(count_near(m, 20, 40, 3), 1);
}

// Facing endings across a gap: the two ends of one broken ridge go, even
// across a dry print's longer gaps; ends of neighbouring ridges, a ridge
// period to the side, stay.
TEST(RemoveFalseMinutiae, OverlapsOfABrokenRidgeGoAndNeighbouringRidgesStay) {
  struct Case {
    const char* name;
    int upperX, upperEnd, lowerX, lowerStart;
    bool removed;
  } const cases[] = {
      {"small gap", 60, 40, 60, 46, true},
      {"long gap", 60, 34, 60, 50, true},
      {"gap with a slight step", 59, 34, 62, 48, true},
      {"neighbouring ridges", 68, 32, 60, 46, false},
  };
  for (const Case& c : cases) {
    BinaryFixture f = with_true_ending();
    f.capsule(c.upperX, 0, c.upperX, c.upperEnd, 2.0);
    f.capsule(c.lowerX, c.lowerStart, c.lowerX, 120, 2.0);
    std::vector<Candidate> m = detect(f);
    const double cx = (c.upperX + c.lowerX) / 2.0, cy = (c.upperEnd + c.lowerStart) / 2.0;
    ASSERT_EQ(count_near(m, cx, cy, 9), 2) << c.name;
    lfs::remove_overlaps(m, f.view(), f.params);
    EXPECT_EQ(count_near(m, cx, cy, 9), c.removed ? 0 : 2) << c.name;
    EXPECT_EQ(count_near(m, 20, 40, 3), 1) << c.name;
  }
}

TEST(RemoveFalseMinutiae, MalformationsGoAndEvenRidgesStay) {
  BinaryFixture f = with_true_ending();
  // A fan: the ridge widens fast behind its end.
  for (int y = 40; y < 96; ++y)
    for (int x = 60 - (y - 40); x <= 60 + (y - 40); ++x) f.set(x, y, 0);
  std::vector<Candidate> m;
  m.push_back({20, 38, 20, 37, 32, RIDGE_ENDING, 0, 0});
  m.push_back({60, 40, 60, 39, 32, RIDGE_ENDING, 0, 0});
  lfs::remove_malformations(m, f.view(), f.maps, f.params);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].x, 20);
}

TEST(RemoveFalseMinutiae, PoreTestKeepsATrueFork) {
  BinaryFixture f(96, 96, 0);
  f.capsule(48, 50, 48, 120, 2.0);  // stem
  f.capsule(48, 50, 40, 0, 2.0);    // two branches
  f.capsule(48, 50, 56, 0, 2.0);
  std::vector<Candidate> m = detect(f);
  ASSERT_EQ(count_near(m, 48, 44, 8), 1);
  lfs::remove_pores(m, f.view(), f.maps, f.params);
  EXPECT_EQ(count_near(m, 48, 44, 8), 1);
}

}  // namespace
