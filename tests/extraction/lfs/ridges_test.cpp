// The point-to-point ridge counter and its crossing helpers.
#include <gtest/gtest.h>

#include "binary_fixtures.h"

namespace {

using dactyra::test::BinaryFixture;

// k vertical ridge stripes (0) of width 3, period 9, on valley (255).
BinaryFixture stripes(int k) {
  BinaryFixture f(20 + 9 * k, 40, 0);
  for (int s = 0; s < k; ++s) f.capsule(10 + 9 * s + 1, 0, 10 + 9 * s + 1, 39, 1.0);
  return f;
}

TEST(RidgeCountBetweenPoints, IsZeroForEqualPointsANullImageOrAUniformLine) {
  BinaryFixture f = stripes(3);
  EXPECT_EQ(ridge_count_between_points(5, 20, 5, 20, f.pixels.data(), f.width, f.height), 0);
  EXPECT_EQ(ridge_count_between_points(0, 20, 40, 20, nullptr, f.width, f.height), 0);
  EXPECT_EQ(ridge_count_between_points(0, 10, 0, 30, f.pixels.data(), f.width, f.height), 0);  // all valley
  BinaryFixture ridge(30, 30, 0);
  ridge.capsule(0, 15, 29, 15, 3);
  EXPECT_EQ(ridge_count_between_points(0, 15, 29, 15, ridge.pixels.data(), 30, 30), 0);  // all ridge
}

// The counter validates valley runs between ridge pixels, so a line across
// k stripes from valley to valley counts the k - 1 valleys between them.
TEST(RidgeCountBetweenPoints, CountsTheKMinusOneValleysBetweenKStripes) {
  for (int k = 1; k <= 6; ++k) {
    BinaryFixture f = stripes(k);
    EXPECT_EQ(ridge_count_between_points(0, 20, f.width - 1, 20, f.pixels.data(), f.width, f.height),
              std::max(0, k - 1))
        << k << " stripes";
  }
}

// Starting on a ridge skips its first valley: after the run the line starts
// in, the counter looks for a ridge-to-valley step first.
TEST(RidgeCountBetweenPoints, StartingInsideAStripeSkipsTheFirstValley) {
  BinaryFixture f = stripes(4);
  EXPECT_EQ(ridge_count_between_points(11, 20, f.width - 1, 20, f.pixels.data(), f.width, f.height), 2);
}

TEST(RidgeCountBetweenPoints, AValleySpeckTheLineOnlyClipsIsNotCounted) {
  BinaryFixture f(40, 40, 0);
  f.capsule(5, 20, 35, 20, 4);  // a thick horizontal ridge
  f.set(20, 20, 255);           // a one-pixel valley speck inside it
  EXPECT_EQ(ridge_count_between_points(5, 20, 35, 20, f.pixels.data(), 40, 40), 0);
}

TEST(FindTransition, StopsAtTheFirstPairOrReportsNone) {
  BinaryFixture f = stripes(2);
  int *xs = nullptr, *ys = nullptr, n = 0;
  ASSERT_EQ(line_points(&xs, &ys, &n, 0, 20, f.width - 1, 20), 0);
  int i = 0;
  ASSERT_TRUE(find_transition(&i, 255, 0, xs, ys, n, f.pixels.data(), f.width, f.height));
  EXPECT_EQ(i, 9);  // the stripe covers x 10..12
  ++i;
  ASSERT_TRUE(find_transition(&i, 0, 255, xs, ys, n, f.pixels.data(), f.width, f.height));
  EXPECT_EQ(i, 12);
  i = 25;
  EXPECT_FALSE(find_transition(&i, 255, 0, xs, ys, n, f.pixels.data(), f.width, f.height));
  EXPECT_EQ(validate_ridge_crossing(0, 3, xs, ys, n, f.pixels.data(), f.width, f.height, 10), -420);
  std::free(xs);
  std::free(ys);
}

}  // namespace
