#include "extraction/DisplayImages.h"

#include <gtest/gtest.h>

namespace {

// The set pixels of a direction cell as rows of text ('#' set).
std::string cell_text(int p) {
  std::string text;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) text += direction_pattern(p)[y][x] == 255 ? '#' : '.';
    text += '\n';
  }
  return text;
}

std::string line_text(bool (*on)(int x, int y)) {
  std::string text;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) text += on(x, y) ? '#' : '.';
    text += '\n';
  }
  return text;
}

TEST(DisplayImages, MainDirectionCellsAreExactLines) {
  EXPECT_EQ(cell_text(0), line_text([](int x, int) { return x == 3; }));
  EXPECT_EQ(cell_text(4), line_text([](int x, int y) { return y == 7 - x; }));
  EXPECT_EQ(cell_text(8), line_text([](int, int y) { return y == 3; }));
  EXPECT_EQ(cell_text(12), line_text([](int x, int y) { return y == x; }));
}

TEST(DisplayImages, EveryCellIsAConnectedLineOfEightPixels) {
  for (int p = 0; p < 16; ++p) {
    int set = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const unsigned char v = direction_pattern(p)[y][x];
        ASSERT_TRUE(v == 0 || v == 255);
        set += v == 255;
      }
    EXPECT_EQ(set, 8) << cell_text(p);
  }
}

TEST(DisplayImages, QualityImageScalesLevelsBy63) {
  const int map[] = {0, 1, 2, 3, 4, 4};  // 3 x 2 blocks
  const auto image = quality_image(map, 3, 2);
  ASSERT_EQ(image.size(), 24u * 16u);
  EXPECT_EQ(image[0], 0);
  EXPECT_EQ(image[7 * 24 + 8], 63);
  EXPECT_EQ(image[3 * 24 + 23], 126);
  EXPECT_EQ(image[8 * 24 + 0], 189);
  EXPECT_EQ(image[15 * 24 + 23], 252);
}

TEST(DisplayImages, DirectionImageDrawsHalfDirectionCellsAndSkipsBlocksWithout) {
  const int map[] = {16, -1, 33, 9};  // 2 x 2 blocks
  const auto image = direction_image(map, 2, 2);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(image[y * 16 + x], direction_pattern(8)[y][x]);
      EXPECT_EQ(image[y * 16 + 8 + x], 0);             // no direction
      EXPECT_EQ(image[(y + 8) * 16 + x], 0);           // above 31
      EXPECT_EQ(image[(y + 8) * 16 + 8 + x], direction_pattern(4)[y][x]);
    }
}

}  // namespace
