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

// Neighbour counts of the list: the nearest following minutiae in (y, x)
// order, with the ridges (0 runs) crossed on the way.
TEST(CountMinutiaeRidges, GivesEachMinutiaItsNearestFollowersAndTheRidgesBetween) {
  BinaryFixture f = stripes(4);  // ridges at x 10..12, 19..21, 28..30, 37..39
  MINUTIAE* list = lfs::alloc_minutiae(2);
  const int points[][2] = {{33, 20}, {6, 20}, {6, 30}, {15, 20}};
  for (const auto& pt : points) {
    MINUTIA m{};
    m.x = pt[0], m.y = pt[1];
    ASSERT_EQ(lfs::append_minutia(list, m), 0);
  }
  LFSPARMS params = lfsparms_dactyra;
  params.max_nbrs = 2;
  ASSERT_EQ(lfs::count_minutiae_ridges(list, f.pixels.data(), f.width, f.height, params), 0);
  // Sorted: (6,20) (15,20) (33,20) (6,30).
  ASSERT_EQ(list->list[0]->x, 6);
  ASSERT_EQ(list->list[0]->num_nbrs, 2);
  EXPECT_EQ(list->list[0]->nbrs[0], 1);          // (15, 20): one ridge between
  EXPECT_EQ(list->list[0]->ridge_counts[0], 1);
  EXPECT_EQ(list->list[0]->nbrs[1], 3);          // (6, 30): none
  EXPECT_EQ(list->list[0]->ridge_counts[1], 0);
  EXPECT_EQ(list->list[1]->nbrs[0], 3);          // from (15, 20): (6, 30) is nearer than (33, 20)
  EXPECT_EQ(list->list[1]->ridge_counts[0], 1);
  EXPECT_EQ(list->list[1]->nbrs[1], 2);
  EXPECT_EQ(list->list[1]->ridge_counts[1], 2);
  EXPECT_EQ(list->list[3]->num_nbrs, 0);
  EXPECT_EQ(list->list[3]->nbrs, nullptr);
  free_minutiae(list);
}

}  // namespace
