/*
 * Pins down what WorkingImage::load returns and which input pixels it keeps when it brings an
 * image to 500 dpi and cuts it to the frame given by its last two arguments. A table covers sizes
 * and return codes: 1 for success, -2 for a refused resolution, -3 for a refused size. The single
 * tests mostly paint known grey levels and read them back through at(), so that a window in the
 * wrong place shows up as a changed level.
 */
#include "extraction/WorkingImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Neighbours differ by 3 across and by 5 down, modulo 256, so a copy shifted by one row or column
// does not match.
std::vector<unsigned char> gradient(int width, int height) {
  std::vector<unsigned char> image(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image[static_cast<size_t>(y) * width + x] = static_cast<unsigned char>((x * 3 + y * 5) & 0xFF);
  return image;
}

// Rows are packed at the working width, which may be smaller than the input's. There is no range
// check, so x and y must lie inside the loaded image.
unsigned char at(const WorkingImage& image, int x, int y) {
  return image.pixels()[static_cast<size_t>(y) * image.width() + x];
}

struct LoadCase {
  const char* name;
  int width, height, resX, resY;
  // A refused load expects 0 x 0 here because each case starts with a new WorkingImage; a refusal
  // after a successful load can behave differently.
  int result, workWidth, workHeight;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class WorkingImageLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(WorkingImageLoad, GivesResultAndSize) {
  const LoadCase& c = GetParam();
  std::vector<unsigned char> pixels(static_cast<size_t>(c.width) * c.height, 128);
  WorkingImage image;
  EXPECT_EQ(image.load(pixels.data(), c.width, c.height, c.resX, c.resY, 500, 500), c.result);
  EXPECT_EQ(image.width(), c.workWidth);
  EXPECT_EQ(image.height(), c.workHeight);
}

// Sizes are scaled by 500 / dpi, truncated, then limited to the frame: 296 x 560 at 569 dpi gives
// 260.1 x 492.1, so 260 x 492, and 1200 columns at 1000 dpi give 600, cut to 500. The minimum of
// 20 applies to the input and not to the result, as 40 x 40 at 5000 dpi passes and becomes 4 x 4.
// Resolution is checked before size: 10 x 10 at 49 dpi returns -2, not -3.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkingImageLoad,
    ::testing::Values(LoadCase{"frame_size", 500, 500, 500, 500, 1, 500, 500},
                      LoadCase{"smallest", 20, 20, 500, 500, 1, 20, 20},
                      LoadCase{"too_narrow", 19, 500, 500, 500, -3, 0, 0},
                      LoadCase{"too_low", 500, 19, 500, 500, -3, 0, 0},
                      LoadCase{"too_wide_for_corners", 65536, 20, 500, 500, -3, 0, 0},
                      LoadCase{"too_wide_for_corners_resampled", 65536, 20, 1000, 1000, -3, 0, 0},
                      LoadCase{"res_below_range_before_size", 10, 10, 49, 500, -2, 0, 0},
                      LoadCase{"res_above_range", 100, 100, 500, 5001, -2, 0, 0},
                      LoadCase{"extreme_resolutions", 1000, 100, 5000, 50, 1, 100, 500},
                      LoadCase{"tiny_at_5000_dpi", 40, 40, 5000, 5000, 1, 4, 4},
                      LoadCase{"vertical_only", 400, 400, 500, 501, 1, 400, 399},
                      LoadCase{"one_wider_than_frame", 501, 500, 500, 500, 1, 500, 500},
                      LoadCase{"fvc_db2", 296, 560, 569, 569, 1, 260, 492},
                      LoadCase{"double_resolution", 1000, 1000, 1000, 1000, 1, 500, 500},
                      LoadCase{"cut_wide", 1200, 800, 1000, 1000, 1, 500, 400},
                      LoadCase{"upsample_cut", 300, 300, 250, 250, 1, 500, 500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkingImage, FrameSizeAt500DpiIsCopiedUnchanged) {
  auto pixels = gradient(500, 500);
  WorkingImage image;
  ASSERT_EQ(image.load(pixels.data(), 500, 500, 500, 500, 500, 500), 1);
  EXPECT_EQ(std::vector<unsigned char>(image.pixels(), image.pixels() + pixels.size()), pixels);
}

// The cut of 1 is halved to 0 on the left, so columns 0..499 stay and column 500 goes.
TEST(WorkingImage, OnePixelWiderLosesItsRightmostColumn) {
  auto pixels = gradient(501, 30);
  WorkingImage image;
  ASSERT_EQ(image.load(pixels.data(), 501, 30, 500, 500, 500, 500), 1);
  for (int y = 0; y < 30; ++y) {
    EXPECT_EQ(at(image, 0, y), pixels[y * 501 + 0]);
    EXPECT_EQ(at(image, 499, y), pixels[y * 501 + 499]);
  }
}

TEST(WorkingImage, OddCutTakesTheExtraPixelFromTheFarSide) {
  auto pixels = gradient(503, 20);  // cut 3: 1 column on the left, 2 on the right
  WorkingImage image;
  ASSERT_EQ(image.load(pixels.data(), 503, 20, 500, 500, 500, 500), 1);
  EXPECT_EQ(at(image, 0, 5), pixels[5 * 503 + 1]);
  EXPECT_EQ(at(image, 499, 5), pixels[5 * 503 + 500]);
}

TEST(WorkingImage, DoubleResolutionAveragesTwoByTwoBlocks) {
  std::vector<unsigned char> pixels(1000 * 1000);
  // The last term makes the two columns of a block differ by 2. Without wrapping, a block holds v
  // and v + 2 on both rows and averages v + 1, so copying a single pixel would fail.
  for (int y = 0; y < 1000; ++y)
    for (int x = 0; x < 1000; ++x) pixels[y * 1000 + x] = static_cast<unsigned char>((x / 2 * 7 + y / 2 * 3 + (x & 1) * 2) & 0xFF);
  WorkingImage image;
  ASSERT_EQ(image.load(pixels.data(), 1000, 1000, 1000, 1000, 500, 500), 1);
  for (int y : {0, 17, 499})
    for (int x : {0, 250, 499}) {
      const int sum = pixels[2 * y * 1000 + 2 * x] + pixels[2 * y * 1000 + 2 * x + 1] +
                      pixels[(2 * y + 1) * 1000 + 2 * x] + pixels[(2 * y + 1) * 1000 + 2 * x + 1];
      EXPECT_EQ(at(image, x, y), sum / 4) << x << "," << y;
    }
}

TEST(WorkingImage, WideImageIsCutToItsCentreColumns) {
  // 1200 x 800 at 1000 dpi takes columns 100..1099: mark the columns just outside.
  std::vector<unsigned char> pixels(1200 * 800, 100);
  // Output column 0 averages input columns 100 and 101. A window one column further left would mix
  // in the zeros of column 99 and give 50.
  for (int y = 0; y < 800; ++y) pixels[y * 1200 + 99] = pixels[y * 1200 + 1100] = 0;
  WorkingImage image;
  ASSERT_EQ(image.load(pixels.data(), 1200, 800, 1000, 1000, 500, 500), 1);
  EXPECT_EQ(at(image, 0, 200), 100);
  EXPECT_EQ(at(image, 499, 200), 100);
}

TEST(WorkingImage, LowResolutionIsCutThenUpsampled) {
  // 300 x 300 at 250 dpi takes rows and columns 25..274, doubled.
  std::vector<unsigned char> pixels(300 * 300, 100);
  // Marks the row and column just before the kept part. A window starting at 24 would average the
  // 200 with three zeros and give 50 at the corner instead of 125.
  for (int i = 0; i < 300; ++i) pixels[24 * 300 + i] = pixels[i * 300 + 24] = 0;
  pixels[25 * 300 + 25] = 200;
  WorkingImage image;
  ASSERT_EQ(image.load(pixels.data(), 300, 300, 250, 250, 500, 500), 1);
  EXPECT_EQ(at(image, 0, 0), 125);  // a quarter of 200 and three quarters of its 100 neighbours
  EXPECT_EQ(at(image, 1, 1), 100);
  EXPECT_EQ(at(image, 499, 499), 100);
}

// Truncating the weighted sums may lose one grey level at ratios that are not
// exact in binary.
TEST(WorkingImage, VerticalOnlyResamplingKeepsColumns) {
  std::vector<unsigned char> pixels(400 * 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) pixels[y * 400 + x] = static_cast<unsigned char>(x);
  WorkingImage image;
  ASSERT_EQ(image.load(pixels.data(), 400, 400, 500, 501, 500, 500), 1);
  // Levels wrap at 256, so column 255 is white beside a black column 256, and mixing between
  // columns would show most clearly there. Row 398 is the last, since 400 x 500 / 501 truncates to
  // 399 rows.
  for (int y : {0, 200, 398})
    for (int x : {0, 100, 255, 399}) EXPECT_NEAR(at(image, x, y), static_cast<unsigned char>(x), 1);
}

TEST(WorkingImage, FrameThatIsNoMultipleOf500CutsByItsOwnScale) {
  // 2000 dpi into a 640-wide frame: 2560 input columns are kept of 3000.
  std::vector<unsigned char> pixels(3000 * 40, 90);
  // The cut is 3000 - 2560 = 440 columns, 220 on each side, which keeps 220..2779. The zeros sit
  // directly outside both ends.
  for (int y = 0; y < 40; ++y) pixels[y * 3000 + 219] = pixels[y * 3000 + 2780] = 0;
  WorkingImage image;
  ASSERT_EQ(image.load(pixels.data(), 3000, 40, 2000, 2000, 640, 640), 1);
  EXPECT_EQ(image.width(), 640);
  EXPECT_EQ(at(image, 0, 5), 90);
  EXPECT_EQ(at(image, 639, 5), 90);
}

// The order of loads matters: the image from the first must survive the -2 before the -3 empties
// it.
TEST(WorkingImage, RefusedResolutionLeavesTheImageAndRefusedSizeReleasesIt) {
  auto pixels = gradient(30, 30);
  WorkingImage image;
  ASSERT_EQ(image.load(pixels.data(), 30, 30, 500, 500, 500, 500), 1);
  EXPECT_EQ(image.load(pixels.data(), 30, 30, 49, 500, 500, 500), -2);
  EXPECT_EQ(image.width(), 30);
  EXPECT_EQ(at(image, 3, 4), pixels[4 * 30 + 3]);
  EXPECT_EQ(image.load(pixels.data(), 19, 30, 500, 500, 500, 500), -3);
  EXPECT_TRUE(image.empty());
  EXPECT_EQ(image.pixels(), nullptr);
}

}  // namespace

namespace {

// At 499 dpi a 1 x 1 frame spans 499 / 500 of an input pixel, which would truncate to none; the
// load must still take one.
TEST(WorkingImage, FrameSmallerThanOneInputPixelStillTakesOne) {
  std::vector<unsigned char> pixels(40 * 60, 77);
  WorkingImage image;
  ASSERT_EQ(image.load(pixels.data(), 40, 60, 499, 499, 1, 1), 1);
  EXPECT_EQ(image.width(), 1);
  EXPECT_EQ(image.height(), 1);
  EXPECT_EQ(image.pixels()[0], 77);
  // A frame with a zero side counts as a refused size, so the pixel loaded above is released.
  EXPECT_EQ(image.load(pixels.data(), 40, 60, 500, 500, 0, 500), -3);
  EXPECT_TRUE(image.empty());
}

}  // namespace
