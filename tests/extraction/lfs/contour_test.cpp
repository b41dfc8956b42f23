// Boundary tracing, region filling and pixel lines.
#include <gtest/gtest.h>

#include <cstdlib>

#include "binary_fixtures.h"

namespace {

using dactyra::test::BinaryFixture;
using lfs::ContourEnd;
using lfs::ContourPoint;
using lfs::Turn;

TEST(TraceContour, ClosesAroundASmallIslandInBothTurns) {
  BinaryFixture f(30, 30, 0);
  for (int y = 10; y < 14; ++y)
    for (int x = 10; x < 16; ++x) f.set(x, y, 0);  // 6 x 4 ridge blob
  std::vector<ContourPoint> points;
  for (Turn turn : {Turn::Clockwise, Turn::CounterClockwise}) {
    EXPECT_EQ(lfs::trace_contour(points, f.view(), 10, 10, 10, 9, 100, turn), ContourEnd::Loop);
    EXPECT_EQ(points.size(), 16u);  // the blob's 16 boundary pixels
    for (const ContourPoint& q : points) {
      EXPECT_EQ(f.at(q.x, q.y), 0);
      EXPECT_EQ(f.at(q.ex, q.ey), 255);
      EXPECT_LE(std::abs(q.x - q.ex) + std::abs(q.y - q.ey), 2);
    }
  }
  EXPECT_EQ(lfs::loop_length(f.view(), 10, 10, 10, 9, 100), 16);
  EXPECT_EQ(lfs::loop_length(f.view(), 10, 10, 10, 9, 10), -1);
}

TEST(TraceContour, FollowsALongRidgeOpenAndStopsAtTheBorder) {
  BinaryFixture f(20, 40, 0);
  f.verticalStripes(8, 100, 3);  // one ridge from top to bottom
  std::vector<ContourPoint> points;
  // Start on the left side, half way down: clockwise on screen goes up.
  EXPECT_EQ(lfs::trace_contour(points, f.view(), 8, 20, 7, 20, 10, Turn::Clockwise), ContourEnd::Open);
  ASSERT_EQ(points.size(), 10u);
  EXPECT_EQ(points.back().x, 8);
  EXPECT_EQ(points.back().y, 10);
  EXPECT_EQ(lfs::trace_contour(points, f.view(), 8, 20, 7, 20, 10, Turn::CounterClockwise), ContourEnd::Open);
  EXPECT_EQ(points.back().y, 30);
  EXPECT_EQ(lfs::trace_contour(points, f.view(), 8, 20, 7, 20, 100, Turn::Clockwise), ContourEnd::Border);
}

TEST(TraceContour, AnIsolatedPixelIsALoopAndBadStartsAreRefused) {
  BinaryFixture f(10, 10, 0);
  f.set(5, 5, 0);
  std::vector<ContourPoint> points;
  EXPECT_EQ(lfs::trace_contour(points, f.view(), 5, 5, 5, 4, 10, Turn::Clockwise), ContourEnd::Loop);
  EXPECT_TRUE(points.empty());
  // The edge pixel must be a neighbour; the start inside the image.
  EXPECT_EQ(lfs::trace_contour(points, f.view(), 5, 5, 5, 2, 10, Turn::Clockwise), ContourEnd::Border);
  EXPECT_EQ(lfs::trace_contour(points, f.view(), -1, 5, 0, 5, 10, Turn::Clockwise), ContourEnd::Border);
}

TEST(FillEnclosedRegion, FillsAnEnclosedLakeButNotARegionLeavingTheBox) {
  BinaryFixture f(30, 30, 0);
  f.capsule(5, 15, 25, 15, 4);   // a thick ridge
  f.set(15, 15, 255);            // a one-pixel lake in it
  f.set(16, 15, 255);
  lfs::BinaryView lake = f.view();
  EXPECT_TRUE(lfs::fill_enclosed_region(lake, 15, 15, 14, 14, 17, 16, 20));
  EXPECT_EQ(f.at(15, 15), 0);
  EXPECT_EQ(f.at(16, 15), 0);
  // The ridge itself runs out of a small box: left as it is.
  lfs::BinaryView view = f.view();
  EXPECT_FALSE(lfs::fill_enclosed_region(view, 15, 15, 10, 10, 20, 20, 1000));
  EXPECT_EQ(f.at(15, 15), 0);
  EXPECT_FALSE(lfs::fill_enclosed_region(view, 15, 15, 0, 0, 29, 29, 5));  // too many pixels
}

TEST(LinePoints, RunsFromTheFirstPointToTheSecondInEightConnectedSteps) {
  const int cases[][4] = {{0, 0, 0, 0}, {0, 0, 5, 0}, {5, 0, 0, 0}, {0, 0, 0, -7}, {1, 2, 8, 5}, {8, 5, 1, 2},
                          {0, 0, 3, 9}, {4, 4, -3, -2}};
  for (const auto& c : cases) {
    int *xs = nullptr, *ys = nullptr, n = 0;
    ASSERT_EQ(line_points(&xs, &ys, &n, c[0], c[1], c[2], c[3]), 0);
    EXPECT_EQ(n, std::max(std::abs(c[2] - c[0]), std::abs(c[3] - c[1])) + 1);
    EXPECT_EQ(xs[0], c[0]);
    EXPECT_EQ(ys[0], c[1]);
    EXPECT_EQ(xs[n - 1], c[2]);
    EXPECT_EQ(ys[n - 1], c[3]);
    for (int i = 1; i < n; ++i) {
      EXPECT_LE(std::abs(xs[i] - xs[i - 1]), 1);
      EXPECT_LE(std::abs(ys[i] - ys[i - 1]), 1);
    }
    std::free(xs);
    std::free(ys);
  }
}

}  // namespace
