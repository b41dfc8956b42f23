// Minutia reliability from the ridge surround and the grey coherence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "extraction/lfs/minutiae_stages.h"
#include "support/synthetic_print.h"

namespace {

using dactyra::test::SyntheticPrint;

// The drawn ridges as the detector's binary image (0 ridge, 255 elsewhere).
std::vector<unsigned char> binary_of(const SyntheticPrint& p) {
  std::vector<unsigned char> b(p.ridge.size());
  for (size_t i = 0; i < b.size(); ++i) b[i] = p.ridge[i] ? lfs::kRidgePixel : lfs::kValleyPixel;
  return b;
}

// The grey image thresholded at its mean, as a binarisation of noise would
// come out.
std::vector<unsigned char> thresholded(const SyntheticPrint& p) {
  std::vector<unsigned char> b(p.pixels.size());
  for (size_t i = 0; i < b.size(); ++i) b[i] = p.pixels[i] < 128 ? lfs::kRidgePixel : lfs::kValleyPixel;
  return b;
}

double reliability_at(const SyntheticPrint& p, const std::vector<unsigned char>& binary, int x, int y,
                      int level = 4) {
  std::vector<int> qmap(static_cast<size_t>(p.mapWidth) * p.mapHeight, level);
  MINUTIAE* list = lfs::alloc_minutiae(1);
  MINUTIA m{};
  m.x = x, m.y = y;
  EXPECT_EQ(lfs::append_minutia(list, m), 0);
  EXPECT_EQ(lfs::combined_minutia_quality(list, qmap.data(), p.mapWidth, p.mapHeight, 8, binary.data(),
                                          p.pixels.data(), p.width, p.height, 8, 19.69),
            0);
  const double r = list->list[0]->reliability;
  free_minutiae(list);
  return r;
}

// A minutia with ridges on every side ranks above one where the ridges stop
// (the print's outline, the image edge) and above one found in noise.
TEST(CombinedMinutiaQuality, RanksAMinutiaInsideRidgesAboveOutlineEdgeAndNoise) {
  for (double angle : {0.0, 30.0, 90.0, 135.0}) {
    const SyntheticPrint print = dactyra::test::make_minutiae_print(160, 160, angle, {{80, 80, RIDGE_ENDING, true}});
    const auto& known = print.minutiae[0];
    EXPECT_GE(reliability_at(print, binary_of(print), known.x, known.y), 0.9) << angle;
    EXPECT_LT(reliability_at(print, binary_of(print), 2, known.y), 0.4) << "image edge at " << angle;
    const SyntheticPrint half = dactyra::test::make_half_blank(160, 160, angle, 80);
    EXPECT_LT(reliability_at(half, binary_of(half), 76, 80), 0.4) << "outline at " << angle;
  }
  for (uint32_t seed : {1u, 2u, 3u}) {
    const SyntheticPrint noise = dactyra::test::make_noise(160, 160, seed);
    for (int y = 40; y <= 120; y += 40)
      for (int x = 40; x <= 120; x += 40)
        EXPECT_LT(reliability_at(noise, thresholded(noise), x, y), 0.4) << seed << " at " << x << "," << y;
  }
}

TEST(CombinedMinutiaQuality, IsMinimalInABlockWithoutDirection) {
  const SyntheticPrint print = dactyra::test::make_grating(64, 64, 0.0);
  EXPECT_DOUBLE_EQ(reliability_at(print, binary_of(print), 32, 32, 0), 0.01);
  EXPECT_DOUBLE_EQ(reliability_at(print, binary_of(print), 32, 32, 1), 1.0);
}

// Both measures saturate on ridges of any direction and period: the sectors
// split the ring evenly, so a grating leaves none of them short of ridge.
TEST(RidgeSurroundAndGreyCoherence, AreHighOnGratingsOfAnyDirection) {
  for (double period : {8.0, 12.0})
    for (double angle = 0.0; angle < 180.0; angle += 22.5) {
      dactyra::test::PrintStyle style;
      style.period = period;
      const SyntheticPrint g = dactyra::test::make_grating(96, 96, angle, style);
      const auto b = binary_of(g);
      EXPECT_GE(lfs::ridge_surround(b.data(), 96, 96, 48, 48, 5, 20), lfs::kFullSurround) << period << " " << angle;
      EXPECT_GE(lfs::grey_coherence(g.pixels.data(), 96, 96, 48, 48, 12), 0.9) << period << " " << angle;
    }
  // Noise never counts as fully oriented, and mostly stays far below.
  double sum = 0.0;
  int windows = 0;
  for (uint32_t seed : {1u, 2u, 3u}) {
    const SyntheticPrint noise = dactyra::test::make_noise(96, 96, seed);
    for (int y = 24; y <= 72; y += 24)
      for (int x = 24; x <= 72; x += 24, ++windows) {
        const double c = lfs::grey_coherence(noise.pixels.data(), 96, 96, x, y, 12);
        EXPECT_LT(c, lfs::kFullCoherence) << seed << " at " << x << "," << y;
        sum += c;
      }
  }
  EXPECT_LT(sum / windows, 0.1);
  const SyntheticPrint blank = dactyra::test::make_blank(96, 96);
  EXPECT_EQ(lfs::grey_coherence(blank.pixels.data(), 96, 96, 48, 48, 12), 0.0);
}

TEST(CombinedMinutiaQuality, RefusesAnotherDepth) {
  const SyntheticPrint print = dactyra::test::make_grating(64, 64, 0.0);
  const auto binary = binary_of(print);
  std::vector<int> qmap(64, 4);
  MINUTIAE* list = lfs::alloc_minutiae(0);
  EXPECT_NE(lfs::combined_minutia_quality(list, qmap.data(), 8, 8, 8, binary.data(), print.pixels.data(), 64, 64, 7,
                                          19.69),
            0);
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

namespace {

// The ring's sectors counted square by square, as first written.
double surround_square_by_square(const std::vector<unsigned char>& b, int iw, int ih, int x, int y,
                                 int inner, int outer) {
  auto octant = [](int dx, int dy) {
    if (dy >= 0) return dx > 0 ? (dx >= dy ? 0 : 1) : (-dx <= dy ? 2 : 3);
    return dx < 0 ? (-dx >= -dy ? 4 : 5) : (dx <= -dy ? 6 : 7);
  };
  int ridge[8] = {}, total[8] = {};
  for (int dy = -outer; dy <= outer; ++dy)
    for (int dx = -outer; dx <= outer; ++dx) {
      const int d2 = dx * dx + dy * dy;
      if (d2 < inner * inner || d2 > outer * outer) continue;
      const int s = octant(dx, dy), px = x + dx, py = y + dy;
      ++total[s];
      if (px >= 0 && py >= 0 && px < iw && py < ih && b[static_cast<size_t>(py) * iw + px] == 0)
        ++ridge[s];
    }
  double lowest = 1.0;
  for (int s = 0; s < 8; ++s)
    if (total[s] > 0) lowest = std::min(lowest, static_cast<double>(ridge[s]) / total[s]);
  return lowest;
}

// Inside the image the ring is read through offsets, near its edges pixel by
// pixel: both must count as the square scan does, off the image included.
TEST(RidgeSurroundAndGreyCoherence, RingCountsAsTheSquareScanEverywhere) {
  const int iw = 70, ih = 53;
  uint64_t state = 17;
  std::vector<unsigned char> b(static_cast<size_t>(iw) * ih);
  for (unsigned char& v : b) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    v = (state >> 60) < 7 ? lfs::kRidgePixel : lfs::kValleyPixel;
  }
  for (auto [inner, outer] : {std::pair{5, 20}, {1, 2}, {6, 23}}) {
    const lfs::RidgeRing ring(inner, outer);
    for (int y = -3; y < ih + 3; ++y)
      for (int x = -3; x < iw + 3; ++x)
        ASSERT_EQ(ring.surround(b.data(), iw, ih, x, y),
                  surround_square_by_square(b, iw, ih, x, y, inner, outer))
            << x << ", " << y << " ring " << inner << ".." << outer;
  }
}

}  // namespace
