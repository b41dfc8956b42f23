// Grey normalisation of the print area.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "extraction/lfs/lfs_stages.h"

namespace {

// A 16 x 8 image of two 8 x 8 blocks: the left one a ramp, the right one a
// single grey that the low-contrast map would have flagged.
std::vector<unsigned char> ramp_beside_flat(unsigned char flat) {
  std::vector<unsigned char> pixels(16 * 8, flat);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels[y * 16 + x] = static_cast<unsigned char>(100 + (y * 8 + x) / 2);
  return pixels;
}

TEST(PrintGreyStats, CountOnlyBlocksThatAreNotLowContrast) {
  const std::vector<unsigned char> pixels = ramp_beside_flat(250);
  const lfs::GreyStats both = lfs::print_grey_stats(pixels.data(), 16, 8, {0, 0}, 8);
  const lfs::GreyStats ramp = lfs::print_grey_stats(pixels.data(), 16, 8, {0, 1}, 8);
  EXPECT_GT(both.mean, 150.0);
  EXPECT_NEAR(ramp.mean, 115.5, 1e-9);  // the ramp alone: 100 + (0..31, each twice)
  EXPECT_LT(ramp.spread, both.spread);
  // No block left: the detector's own working grey, so normalising changes nothing.
  const lfs::GreyStats none = lfs::print_grey_stats(pixels.data(), 16, 8, {1, 1}, 8);
  EXPECT_EQ(none.mean, lfs::kPrintMeanGrey);
  EXPECT_EQ(none.spread, lfs::kPrintGreySpread);
}

TEST(NormalizeGrey, MapsTheStatsOntoTheWorkingGreyWithinTheGainLimit) {
  const unsigned char in[] = {0, 90, 100, 110, 255};
  const struct {
    const char* what;
    lfs::GreyStats stats;
    double maxGain;
    std::vector<unsigned char> expected;
  } cases[] = {
      {"faint print, full gain", {100.0, 16.0}, HUGE_VAL, {0, 87, 127, 167, 255}},
      {"faint print, gain 1.25", {100.0, 16.0}, 1.25, {2, 115, 127, 140, 255}},
      {"contrasty print is damped", {100.0, 128.0}, 1.25, {77, 122, 127, 132, 205}},
      {"uniform grey is copied", {100.0, 0.5}, HUGE_VAL, {0, 90, 100, 110, 255}},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> out = lfs::normalize_grey(in, 5, 1, c.stats, c.maxGain);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

}  // namespace
