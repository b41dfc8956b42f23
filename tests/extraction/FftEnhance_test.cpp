#include "extraction/enhance/fft_enhance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "extraction/enhance/RealSpectrum32.h"
#include "support/image_correlation.h"
#include "support/synthetic_print.h"

namespace {

constexpr int kN = 32;
constexpr double kPi = 3.14159265358979323846;

OvMatrix matrix_of(const dactyra::test::SyntheticPrint& print) {
  OvMatrix m(print.width, print.height);
  m.copyFrom(print.pixels.data());
  return m;
}

std::vector<int> cells(const OvMatrix& m) {
  return std::vector<int>(m.data(), m.data() + static_cast<size_t>(m.width()) * m.height());
}

RealWindow32 random_window(uint32_t seed) {
  std::mt19937 random(seed);
  RealWindow32 w;
  for (double& v : w) v = static_cast<double>(random() % 256);
  return w;
}

OvComplexMatrix complex_of(const RealWindow32& w) {
  OvComplexMatrix m(kN, kN);
  for (int y = 0; y < kN; ++y)
    for (int x = 0; x < kN; ++x) m.at(x, y) = {w[static_cast<size_t>(y) * kN + x], 0.0};
  return m;
}

TEST(Fft2d, ForwardThenBackwardGivesTheInputBack) {
  std::mt19937 random(5);
  OvComplexMatrix m(kN, kN), original(kN, kN);
  for (int y = 0; y < kN; ++y)
    for (int x = 0; x < kN; ++x) original.at(x, y) = m.at(x, y) = {double(random() % 256), double(random() % 50)};
  fft_2d(m, -1);
  EXPECT_NEAR(m.at(0, 0).re, 0, 255);  // the mean, scaled by 1/1024
  fft_2d(m, 1);
  for (int y = 0; y < kN; ++y)
    for (int x = 0; x < kN; ++x) {
      ASSERT_NEAR(m.at(x, y).re, original.at(x, y).re, 1e-9) << x << "," << y;
      ASSERT_NEAR(m.at(x, y).im, original.at(x, y).im, 1e-9) << x << "," << y;
    }
  OvComplexMatrix wrongSize(16, 16);
  wrongSize.at(3, 3) = {7, 0};
  fft_2d(wrongSize, -1);
  EXPECT_EQ(wrongSize.at(3, 3).re, 7);
}

TEST(Fft2d, MagnitudeOfACosineGratingSitsAtItsFrequency) {
  // 3 cycles along x and 1 along y, amplitude 40, mean 100: half the
  // amplitude at (row 1, column 3) and its mirror, the mean at (0, 0).
  OvDoubleMatrix w(kN, kN);
  for (int y = 0; y < kN; ++y)
    for (int x = 0; x < kN; ++x) w.at(x, y) = 100 + 40 * std::cos(2 * kPi * (3.0 * x + 1.0 * y) / kN);
  fft_magnitude_2d(w);
  for (int y = 0; y < kN; ++y)
    for (int x = 0; x < kN; ++x) {
      const double expected = x == 0 && y == 0 ? 100 : (x == 3 && y == 1) || (x == 29 && y == 31) ? 20 : 0;
      ASSERT_NEAR(w.at(x, y), expected, 1e-9) << x << "," << y;
    }
}

TEST(RealSpectrum32, AgreesWithTheComplexTransformBothWays) {
  const RealWindow32 window = random_window(11);
  OvComplexMatrix reference = complex_of(window);
  fft_2d(reference, -1);
  RealSpectrum32 spectrum;
  spectrum.forward(window);
  for (int row = 0; row < kN; ++row)
    for (int column = 0; column < kN; ++column) {
      const ComplexCell& r = reference.at(column, row);
      ASSERT_NEAR(spectrum.squaredMagnitude(column, row), r.re * r.re + r.im * r.im, 1e-9) << column << "," << row;
      if (column < RealSpectrum32::kColumns) {
        ASSERT_NEAR(spectrum.at(column, row).re, r.re, 1e-10);
        ASSERT_NEAR(spectrum.at(column, row).im, r.im, 1e-10);
      }
    }
  double peak = 0;
  for (int row = 0; row < kN; ++row)
    for (int column = 0; column < kN; ++column)
      if (row || column) peak = std::max(peak, spectrum.squaredMagnitude(column, row));
  EXPECT_EQ(spectrum.peakSquaredMagnitude(), peak);

  // A filter on the magnitude keeps the mirror symmetry: backward gives the
  // real part of the complex backward transform.
  for (int row = 0; row < kN; ++row)
    for (int column = 0; column < kN; ++column) {
      ComplexCell& r = reference.at(column, row);
      const double gain = std::sqrt(std::hypot(r.re, r.im));
      r = {r.re * gain, r.im * gain};
      if (column < RealSpectrum32::kColumns) spectrum.at(column, row) = r;
    }
  fft_2d(reference, 1);
  RealWindow32 back;
  spectrum.backward(back);
  for (int y = 0; y < kN; ++y)
    for (int x = 0; x < kN; ++x) {
      ASSERT_NEAR(back[static_cast<size_t>(y) * kN + x], reference.at(x, y).re, 1e-9) << x << "," << y;
      ASSERT_NEAR(reference.at(x, y).im, 0.0, 1e-9);
    }
}

TEST(FftEnhance, UniformImages) {
  // Bright: every spectrum is flat once the mean is gone, so every block is
  // low-frequency background and nothing changes.
  std::vector<uint8_t> bright(64 * 48, 200);
  const std::vector<uint8_t> mask = fft_enhance_image(bright.data(), 64, 48, 0.5);
  EXPECT_EQ(mask, std::vector<uint8_t>(64 * 48, 0));
  EXPECT_EQ(bright, std::vector<uint8_t>(64 * 48, 200));
  // Dark: all foreground; a block whose window lies inside the image is
  // uniform, so lo = hi and its pixels become 0. Near the border the white
  // outside makes the window uneven.
  std::vector<uint8_t> dark(64 * 48, 50);
  EXPECT_EQ(fft_enhance_image(dark.data(), 64, 48, 0.5), std::vector<uint8_t>(64 * 48, 255));
  for (int y = 16; y < 24; ++y)
    for (int x = 16; x < 48; ++x) ASSERT_EQ(dark[static_cast<size_t>(y) * 64 + x], 0) << x << "," << y;
}

TEST(FftEnhance, FewForegroundPixelsOrOnlyOutsideTheImageKeepTheBlock) {
  const OvMatrix image = matrix_of(dactyra::test::make_grating(64, 64, 30, {9, 60, 100}));
  // Foreground on 20 x 17 = 340 pixels in the corner, inside the windows of
  // the four blocks at (0..8, 0..8): one short of a third, so every pixel
  // stays.
  OvMatrix mask(64, 64);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 20; ++x) mask.at(x, y) = 255;
  EXPECT_EQ(cells(fft_enhance_blocks(image, 32, mask, 0.5)), cells(image));
  mask.at(0, 17) = 255;  // 341 for those four blocks, fewer for every other
  const OvMatrix enhanced = fft_enhance_blocks(image, 32, mask, 0.5);
  int changed = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (enhanced.at(x, y) != image.at(x, y)) {
        ++changed;
        EXPECT_TRUE(x < 16 && y < 16) << x << "," << y;
      }
  EXPECT_GT(changed, 100);
  // A 16 x 16 image wholly foreground: its windows hold at most 256 pixels of
  // the image, and the white positions outside never count.
  const OvMatrix small = matrix_of(dactyra::test::make_grating(16, 16, 0, {9, 60, 100}));
  EXPECT_EQ(cells(fft_enhance_blocks(small, 32, OvMatrix(16, 16, 255), 0.5)), cells(small));
  EXPECT_EQ(cells(fft_enhance_blocks(image, 16, OvMatrix(64, 64, 255), 0.5)), cells(image));
}

TEST(FftEnhance, BackgroundIsBrightAndOfOneOrTwoCyclesPerWindow) {
  struct Case {
    const char* name;
    double period, mean;
    uint8_t expected;  // mask value at the centre
  };
  const Case cases[] = {
      {"bright, two cycles per window", 16, 150, 0},
      {"dark, two cycles per window", 16, 50, 255},
      {"bright, ridges of a fingerprint", 9, 150, 255},
      {"bright, one cycle per window", 32, 150, 0},
  };
  for (const Case& c : cases) {
    const OvMatrix image = matrix_of(dactyra::test::make_grating(96, 96, 0, {c.period, 30, c.mean}));
    EXPECT_EQ(fft_foreground_mask(image, 32).at(48, 48), c.expected) << c.name;
  }
}

// Correlation over the window [m, size - m) in both axes of a square image.
double correlation(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int size, int m) {
  return dactyra::test::window_correlation(a, b, size, m, m, size - m, size - m);
}

TEST(FftEnhance, RaisesANoisyGratingsCorrelationWithTheCleanOne) {
  for (double angle : {0.0, 35.0, 100.0}) {
    const auto clean = dactyra::test::make_grating(160, 160, angle, {9, 40, 110});
    auto noisy = dactyra::test::make_grating(160, 160, angle, {9, 40, 110, 0, 45, 7});
    const double before = correlation(noisy.pixels, clean.pixels, 160, 16);
    fft_enhance_image(noisy.pixels.data(), 160, 160, 0.5);
    const double after = correlation(noisy.pixels, clean.pixels, 160, 16);
    EXPECT_GT(after, before + 0.25) << angle << ": " << before << " -> " << after;
  }
}

TEST(FftEnhance, SharedSpectraGiveWhatTheStepsGiveOneByOne) {
  // Fingerprint on the left, bright flat background on the right: blocks of
  // both kinds, and windows across the image's edge.
  auto print = dactyra::test::make_half_blank(150, 110, 60, 80, {9, 50, 140, 0, 20, 3});
  const OvMatrix image = matrix_of(print);
  OvMatrix mask = fft_foreground_mask(image, 32);
  mask.dilate(OvMatrix(11, 11, 1));
  const OvMatrix expected = fft_enhance_blocks(image, 32, mask, 0.5);
  const std::vector<uint8_t> returned = fft_enhance_image(print.pixels.data(), 150, 110, 0.5);
  EXPECT_EQ(std::vector<int>(returned.begin(), returned.end()), cells(mask));
  EXPECT_EQ(std::vector<int>(print.pixels.begin(), print.pixels.end()), cells(expected));
  EXPECT_GT(mask.countValue(0), 0);
  EXPECT_GT(mask.countValue(255), 0);
}

TEST(FftEnhance, AngleHelpers) {
  struct Case {
    int x1, y1, x2, y2, direction, angle;
  };
  const Case cases[] = {
      {3, 3, 3, 3, -1, -1},   // equal points
      {0, 0, 0, 5, 90, 90},   // straight down the screen
      {0, 0, 5, 0, 0, 0},
      {0, 0, -5, 0, 0, 180},  // 180 is written as 0 for the line
      {0, 0, 5, -5, 45, 315}, // up and right: 45 with y upwards
      {0, 0, 5, 5, 135, 45},
      {0, 0, -5, 5, 45, 135},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(direction_between_points(c.x1, c.y1, c.x2, c.y2), c.direction) << c.x2 << "," << c.y2;
    EXPECT_EQ(angle_between_points(c.x1, c.y1, c.x2, c.y2), c.angle) << c.x2 << "," << c.y2;
  }
}

}  // namespace
