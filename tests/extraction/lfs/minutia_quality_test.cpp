// Minutia reliability from block quality and grey statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "extraction/lfs/minutiae_stages.h"

namespace {

// 64 x 64 checkerboard of lo/hi pixels (mean and deviation known).
std::vector<unsigned char> checkerboard(int lo, int hi) {
  std::vector<unsigned char> img(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) img[y * 64 + x] = static_cast<unsigned char>((x + y) % 2 ? hi : lo);
  return img;
}

double reliability_at(int level, const std::vector<unsigned char>& img, int x, int y) {
  std::vector<int> qmap(64, level);
  MINUTIAE* list = lfs::alloc_minutiae(1);
  MINUTIA m{};
  m.x = x, m.y = y;
  EXPECT_EQ(lfs::append_minutia(list, m), 0);
  EXPECT_EQ(lfs::combined_minutia_quality(list, qmap.data(), 8, 8, 8, img.data(), 64, 64, 8, 19.69), 0);
  const double r = list->list[0]->reliability;
  free_minutiae(list);
  return r;
}

TEST(CombinedMinutiaQuality, FollowsTheBlockLevelAndTheGreyStatistics) {
  // Full contrast around mid grey: R = 1. Flat mid grey: R = 0. Squares
  // 127 +- 32: sigma 32, R = 0.5.
  const auto full = checkerboard(0, 254), flat = checkerboard(127, 127), half = checkerboard(95, 159);
  struct Case {
    int level;
    const std::vector<unsigned char>* img;
    double expected;
  } cases[] = {{4, &full, 0.99}, {4, &flat, 0.50}, {4, &half, 0.745}, {3, &full, 0.49}, {3, &half, 0.37},
               {2, &full, 0.24}, {1, &full, 0.09}, {1, &half, 0.07},  {0, &full, 0.01}};
  for (const Case& c : cases)
    EXPECT_NEAR(reliability_at(c.level, *c.img, 32, 32), c.expected, 3e-3) << "level " << c.level;
}

TEST(CombinedMinutiaQuality, FadesTowardsTheBorderWithoutTies) {
  const auto full = checkerboard(0, 254);
  double previous = 1.0;
  for (int x = 11; x >= 0; --x) {
    const double r = reliability_at(4, full, x, 32);
    EXPECT_LT(r, previous) << x;
    EXPECT_GT(r, 0.5);
    previous = r;
  }
}

TEST(CombinedMinutiaQuality, RefusesAnotherDepth) {
  const auto full = checkerboard(0, 254);
  std::vector<int> qmap(64, 4);
  MINUTIAE* list = lfs::alloc_minutiae(0);
  EXPECT_NE(lfs::combined_minutia_quality(list, qmap.data(), 8, 8, 8, full.data(), 64, 64, 7, 19.69), 0);
  free_minutiae(list);
}

TEST(MinutiaeList, GrowsAndFreesRecordsWithTheirNeighbourArrays) {
  MINUTIAE* list = lfs::alloc_minutiae(1);
  for (int i = 0; i < 100; ++i) {
    MINUTIA m{};
    m.x = i;
    ASSERT_EQ(lfs::append_minutia(list, m), 0);
  }
  EXPECT_EQ(list->num, 100);
  EXPECT_GE(list->alloc, 100);
  EXPECT_EQ(list->list[99]->x, 99);
  list->list[3]->nbrs = static_cast<int*>(std::malloc(sizeof(int) * 2));
  list->list[3]->ridge_counts = static_cast<int*>(std::malloc(sizeof(int) * 2));
  free_minutiae(list);  // leak-free under the sanitizers
  free_minutiae(nullptr);
}

}  // namespace
