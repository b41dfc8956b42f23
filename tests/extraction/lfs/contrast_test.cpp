// Grey normalisation of the print area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "extraction/lfs/lfs_stages.h"

namespace {

// A 16 x 8 image of two 8 x 8 blocks: the left one a ramp, the right one a
// single grey that the low-contrast map would have flagged.
std::vector<unsigned char> ramp_beside_flat(unsigned char flat) {
  // Everything starts as the flat grey, then the left block is overwritten. Its index y * 8 + x
  // runs from 0 to 63, and halved it adds 0 to 31, so the ramp covers 100 to 131 and stays within
  // a byte.
  std::vector<unsigned char> pixels(16 * 8, flat);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels[y * 16 + x] = static_cast<unsigned char>(100 + (y * 8 + x) / 2);
  return pixels;
}

TEST(PrintGreyStats, CountOnlyBlocksThatAreNotLowContrast) {
  const std::vector<unsigned char> pixels = ramp_beside_flat(250);
  const lfs::GreyStats both = lfs::print_grey_stats(pixels.data(), 16, 8, {0, 0}, 8);
  const lfs::GreyStats ramp = lfs::print_grey_stats(pixels.data(), 16, 8, {0, 1}, 8);
  // With both blocks counted the mean is (115.5 + 250) / 2 = 182.75. The distance between the two
  // blocks also dominates the spread, about 67.6 against 9.2 for the ramp alone.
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
  // Ten greys from the mean become 40 in the first row, a gain of 4, and 12.5 before rounding when
  // the gain is held to 1.25. The contrasty row has gain 0.5, which the limit leaves alone.
  // Results outside 0 to 255 are clipped.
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

namespace {

// Unsigned arithmetic wraps by definition, so a seed gives the same sequence on every platform.
// The shift keeps the upper 31 bits, and the state is passed by reference so that calls continue
// the sequence.
uint32_t next_random(uint64_t& state) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<uint32_t>(state >> 33);
}

// Noise whose strength changes every few blocks, so that windows fall on
// both sides of the contrast threshold.
std::vector<unsigned char> patchy_noise(int w, int h, uint64_t seed) {
  uint64_t state = seed;
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The amplitude is 0, 9, 18 or 27, so greys lie between 120 and 147 and some patches are
      // constant. Patches of 13 x 11 pixels do not line up with the 8-pixel blocks.
      const int amplitude = ((x / 13 + y / 11) % 4) * 9;
      pixels[static_cast<size_t>(y) * w + x] =
          static_cast<unsigned char>(120 + static_cast<int>(next_random(state) % (amplitude + 1)));
    }
  return pixels;
}

TEST(PrintGreyStats, IntegerSumsGiveTheDoubleSumsExactly) {
  for (auto [w, h] : {std::pair{388, 374}, {29, 17}, {8, 8}, {300, 41}}) {
    const std::vector<unsigned char> pixels = patchy_noise(w, h, 7 + w);
    const int mw = (w + 7) / 8, mh = (h + 7) / 8;
    uint64_t state = 3;
    std::vector<int> low(static_cast<size_t>(mw) * mh);
    for (int& flag : low) flag = next_random(state) % 3 == 0;
    double sum = 0, sum2 = 0, count = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (low[static_cast<size_t>(y / 8) * mw + x / 8]) continue;
        // Whole numbers add up exactly in a double below 2^53. The largest sum of squares here is
        // about 3.1e9, so the results can be compared for equality without a tolerance.
        const double v = pixels[static_cast<size_t>(y) * w + x];
        sum += v;
        sum2 += v * v;
        count += 1;
      }
    const lfs::GreyStats stats = lfs::print_grey_stats(pixels.data(), w, h, low, 8);
    EXPECT_EQ(stats.mean, sum / count) << w << " x " << h;
    EXPECT_EQ(stats.spread, std::sqrt(std::max(0.0, sum2 / count - (sum / count) * (sum / count))))
        << w << " x " << h;
  }
}

// Each window's histogram counted on its own, as the rule reads.
TEST(LowContrastBlocks, WholeColumnHistogramsGiveEveryWindowsOwnCount) {
  const LFSPARMS& p = lfsparms_dactyra;
  const int pad = lfs::detector_tables(p)->pad;
  // Start of a block's window along one axis. It is pushed back inside the image when the window
  // fits, otherwise it stays where it is and reads the padding.
  auto start_of = [&](int b, int size) {
    const int start = b * p.blocksize - p.windowoffset;
    return size < p.windowsize ? start : std::clamp(start, 0, size - p.windowsize);
  };
  int flagged = 0, blocks = 0;
  for (int w : {9, 20, 24, 25, 40, 63, 64, 77, 130, 388}) {
    for (int h : {10, 24, 31, 90}) {
      const std::vector<unsigned char> pixels = patchy_noise(w, h, 100 * w + h);
      lfs::PaddedImage image;
      ASSERT_EQ(lfs::pad_uchar_image(image, pixels.data(), w, h, pad, p.pad_value), 0);
      // Six-bit greys give the 64 bins used below, so this must come before the histograms are
      // counted.
      lfs::bits_8to6(image);
      const std::vector<int> flags = lfs::low_contrast_blocks(image, w, h, p);
      const int mw = (w + p.blocksize - 1) / p.blocksize, mh = (h + p.blocksize - 1) / p.blocksize;
      ASSERT_EQ(flags.size(), static_cast<size_t>(mw) * mh);
      for (int by = 0; by < mh; ++by)
        for (int bx = 0; bx < mw; ++bx) {
          int hist[64] = {};
          for (int y = 0; y < p.windowsize; ++y)
            for (int x = 0; x < p.windowsize; ++x)
              ++hist[*image.at(start_of(bx, w) + x, start_of(by, h) + y) & 63];
          const int cutoff = p.windowsize * p.windowsize * p.percentile_min_max / 100;
          int lo = 0, hi = 63;
          // Climbs until more than cutoff pixels lie at or below lo. With a cutoff of 5 and counts
          // 3, 2, 4, the sums 3 and 5 go on and 9 stops, giving lo = 2. The next loop does the
          // same downwards from 63.
          for (int acc = hist[0]; lo < 63 && acc <= cutoff; acc += hist[++lo]) {
          }
          for (int acc = hist[63]; hi > 0 && acc <= cutoff; acc += hist[--hi]) {
          }
          const int expected = hi - lo < p.min_contrast_delta;
          ASSERT_EQ(flags[static_cast<size_t>(by) * mw + bx], expected)
              << w << " x " << h << " block " << bx << ", " << by;
          flagged += expected;
          ++blocks;
        }
    }
  }
  // The comparison would prove little if nearly all blocks fell on one side of the threshold, so
  // each outcome must make up more than a tenth.
  EXPECT_GT(flagged, blocks / 10);
  EXPECT_LT(flagged, blocks * 9 / 10);
}

}  // namespace
