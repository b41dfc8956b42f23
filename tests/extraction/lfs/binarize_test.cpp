// The binary image: two values, the input's size, agreement with the ridges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "extraction/lfs/lfs_stages.h"
#include "support/synthetic_print.h"

namespace {

using dactyra::test::PrintStyle;
using dactyra::test::SyntheticPrint;

double interior_agreement(const SyntheticPrint& print, const std::vector<uint8_t>& binary) {
  int agree = 0, total = 0;
  for (int y = 24; y < print.height - 24; ++y) {
    for (int x = 24; x < print.width - 24; ++x) {
      ++total;
      agree += (binary[static_cast<size_t>(y) * print.width + x] == 0) == print.isRidge(x, y);
    }
  }
  return static_cast<double>(agree) / total;
}

// Gratings at every direction and at the ridge periods of real prints. The
// phase offset keeps pixel centres off the ridge edges, where the mask
// itself would be a tie.
TEST(Binarize, AgreesWithTheRidgeMaskOfGratings) {
  for (double period : {8.0, 9.0, 10.0, 12.0}) {
    for (int d = 0; d < 32; ++d) {
      PrintStyle style;
      style.period = period;
      style.phase = 0.4;
      SyntheticPrint print = dactyra::test::make_grating(128, 128, d * 5.625, style);
      lfs::ImageMaps maps;
      std::vector<uint8_t> binary;
      ASSERT_EQ(lfs::gen_maps_and_binary(maps, binary, print.data(), 128, 128, lfsparms_dactyra), 0);
      EXPECT_GE(interior_agreement(print, binary), 0.95) << "period " << period << " direction " << d;
    }
  }
}

TEST(Binarize, AgreesWithTheRidgeMaskOfRings) {
  PrintStyle style;
  style.noise = 10;
  SyntheticPrint print = dactyra::test::make_rings(160, 160, style);
  lfs::ImageMaps maps;
  std::vector<uint8_t> binary;
  ASSERT_EQ(lfs::gen_maps_and_binary(maps, binary, print.data(), 160, 160, lfsparms_dactyra), 0);
  EXPECT_GE(interior_agreement(print, binary), 0.93);
}

// Exactly the input's size, only 0 and 255, and every pixel of a block
// without direction 255, for sizes that are and are not multiples of 8.
TEST(Binarize, SizeValuesAndBackground) {
  const int sizes[][2] = {{2, 2},   {3, 2},   {2, 5},   {7, 9},   {8, 8},   {20, 20},
                          {37, 53}, {61, 17}, {64, 64}, {129, 77}, {388, 374}, {500, 500}};
  for (const auto& s : sizes) {
    const int w = s[0], h = s[1];
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    PrintStyle style;
    style.noise = 8;
    SyntheticPrint print = dactyra::test::make_rings(w, h, style);
    lfs::ImageMaps maps;
    std::vector<uint8_t> binary;
    ASSERT_EQ(lfs::gen_maps_and_binary(maps, binary, print.data(), w, h, lfsparms_dactyra), 0);
    EXPECT_EQ(maps.mw, (w + 7) / 8);
    EXPECT_EQ(maps.mh, (h + 7) / 8);
    ASSERT_EQ(binary.size(), static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t v = binary[static_cast<size_t>(y) * w + x];
        ASSERT_TRUE(v == 0 || v == 255);
        if (maps.dir(x / 8, y / 8) < 0) {
          ASSERT_EQ(v, 255) << x << "," << y;
        }
      }
    }
  }
}

// Directional smoothing bridges a one-pixel gap across a ridge and ignores
// a one-pixel speck in a valley.
TEST(Binarize, SmoothsAlongTheRidge) {
  PrintStyle style;
  style.period = 10;
  SyntheticPrint print = dactyra::test::make_grating(96, 96, 0.0, style);
  // Ridge centres lie on x = 10k; valley centres on x = 10k + 5.
  print.pixels[48 * 96 + 50] = 255;  // a break in the ridge at x = 50
  print.pixels[48 * 96 + 45] = 0;    // a dark speck in the valley at x = 45
  lfs::ImageMaps maps;
  std::vector<uint8_t> binary;
  ASSERT_EQ(lfs::gen_maps_and_binary(maps, binary, print.data(), 96, 96, lfsparms_dactyra), 0);
  EXPECT_EQ(binary[48 * 96 + 50], 0);
  EXPECT_EQ(binary[48 * 96 + 45], 255);
}

}  // namespace

namespace {

// The hole filling pixel by pixel, as the rule reads.
void fill_holes_pixel_by_pixel(std::vector<uint8_t>& b, int w, int h) {
  for (int y = 1; y + 1 < h; ++y) {
    uint8_t* row = b.data() + static_cast<size_t>(y) * w;
    for (int x = 1; x + 1 < w; ++x)
      if (row[x - 1] == row[x + 1] && row[x] != row[x - 1]) row[x] = row[x - 1];
  }
  for (int y = 1; y + 1 < h; ++y) {
    uint8_t* row = b.data() + static_cast<size_t>(y) * w;
    for (int x = 1; x + 1 < w; ++x)
      if (row[x - w] == row[x + w] && row[x] != row[x - w]) row[x] = row[x - w];
  }
}

// Eight pixels a word must fill exactly as the rule does: on noise of every
// density, on alternating runs, and on widths around the word size.
TEST(Binarize, HoleFillingAgreesWithThePixelByPixelRule) {
  uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  };
  for (int w : {2, 3, 8, 9, 10, 16, 17, 25, 64, 131, 388}) {
    for (int h : {2, 3, 5, 40}) {
      // Noise of 0 to 100% ridge, then stripes one and two pixels wide.
      for (uint32_t ridgeShare : {0u, 10u, 50u, 90u, 100u, 101u}) {
        std::vector<uint8_t> image(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < image.size(); ++i) {
          const bool ridge = ridgeShare > 100 ? i % 3 == 0 || (i / 7) % 2 == 1
                                              : next() % 100 < ridgeShare;
          image[i] = ridge ? 0 : 255;
        }
        std::vector<uint8_t> expected = image;
        fill_holes_pixel_by_pixel(expected, w, h);
        lfs::fill_holes(image, w, h);
        ASSERT_EQ(image, expected) << w << " x " << h << ", pattern " << ridgeShare;
      }
    }
  }
}

}  // namespace
