#include "extraction/rect_resample.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<unsigned char> resample(const std::vector<unsigned char>& source, int sourceWidth,
                                    int sourceHeight, int width, int height) {
  std::vector<unsigned char> out(static_cast<size_t>(width) * height, 0xEE);
  img_resample_rect(out.data(), source.data(), rect_corner(0, 0), rect_corner(width - 1, height - 1),
                    rect_corner(0, 0), rect_corner(sourceWidth - 1, sourceHeight - 1), sourceWidth);
  return out;
}

TEST(RectResample, CornersPackXHighAndYLow) {
  EXPECT_EQ(rect_corner(3, 5), 0x00030005u);
  EXPECT_EQ(rect_corner_x(0xFFFF0001u), 0xFFFFu);
  EXPECT_EQ(rect_corner_y(0xFFFF0001u), 1u);
}

TEST(RectResample, HalvingAveragesEachBlockAndTruncates) {
  // Blocks: {1,2,2,2} -> 1 (7/4 truncated), {10,20,30,40} -> 25, {255 x4} -> 255, {0,0,0,3} -> 0.
  const std::vector<unsigned char> source = {
      1,  2,  10, 20, 255, 255, 0, 0,  //
      2,  2,  30, 40, 255, 255, 0, 3,
  };
  EXPECT_EQ(resample(source, 8, 2, 4, 1), (std::vector<unsigned char>{1, 25, 255, 0}));
}

TEST(RectResample, SameSizeCopiesExactly) {
  std::vector<unsigned char> source(37 * 23);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 7);
  EXPECT_EQ(resample(source, 37, 23, 37, 23), source);
}

// Enlarging by 2 along one axis interpolates toward the next source pixel on
// the first half of each source pixel and repeats it on the second half.
TEST(RectResample, DoublingInterpolatesHalfwayThenTakesTheNextPixel) {
  const std::vector<unsigned char> row = {10, 20, 40, 80};
  const std::vector<unsigned char> expected = {15, 20, 30, 40, 60, 80, 80, 80};
  EXPECT_EQ(resample(row, 4, 1, 8, 1), expected);

  const std::vector<unsigned char> column = row;  // 1 x 4 image
  EXPECT_EQ(resample(column, 1, 4, 1, 8), expected);
}

TEST(RectResample, BilinearDoublingCombinesBothAxes) {
  const std::vector<unsigned char> source = {0, 100, 100, 200};  // 2 x 2
  const std::vector<unsigned char> expected = {
      100, 150, 150, 150,  //
      150, 200, 200, 200,  //
      150, 200, 200, 200,  //
      150, 200, 200, 200,
  };
  EXPECT_EQ(resample(source, 2, 2, 4, 4), expected);
}

TEST(RectResample, ReadsOnlyTheSourceRectangle) {
  // 6 x 4 image, rectangle columns 2..3, rows 1..2 holds 50s; the rest 255.
  std::vector<unsigned char> source(6 * 4, 255);
  for (int y = 1; y <= 2; ++y)
    for (int x = 2; x <= 3; ++x) source[y * 6 + x] = 50;
  std::vector<unsigned char> out(1, 0);
  img_resample_rect(out.data(), source.data(), rect_corner(0, 0), rect_corner(0, 0), rect_corner(2, 1),
                    rect_corner(3, 2), 6);
  EXPECT_EQ(out[0], 50);
}

TEST(RectResample, NonDyadicRatiosStayWithinOneGreyLevel) {
  for (int size : {7, 13, 333}) {
    std::vector<unsigned char> source(static_cast<size_t>(size) * 3, 200);
    for (int target : {3, 5, 11, 499, 1001}) {
      for (unsigned char v : resample(source, size, 3, target, 2)) {
        ASSERT_GE(v, 199) << size << " -> " << target;
        ASSERT_LE(v, 200) << size << " -> " << target;
      }
    }
  }
}

TEST(RectResample, RowHelpersAddressRowAndColumn) {
  std::vector<unsigned char> image(10 * 5);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(*img_rect_pixel(image.data(), rect_corner(3, 1), 2, 10), 33);
  unsigned char row[10];
  img_rect_copy_row(row, image.data(), rect_corner(0, 2), 0, 10);
  EXPECT_EQ(row[0], 20);
  EXPECT_EQ(row[9], 29);
}

}  // namespace
