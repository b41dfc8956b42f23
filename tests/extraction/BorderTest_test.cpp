#include "extraction/BorderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DetectorFixtures.h"

namespace {

using dactyra::test::binary_from_rows;

constexpr int kSize = 40;

// Vertical ridges every `period` columns, over the columns [from, to).
std::vector<unsigned char> vertical_stripes(int from, int to, int period = 4) {
  std::vector<std::string> rows(kSize, std::string(kSize, '.'));
  for (auto& row : rows)
    for (int c = from; c < to; ++c)
      if (c % period == 0) row[c] = '#';
  return binary_from_rows(rows);
}

TEST(BorderTest, InsideStripesEveryRunHasARidgeAndTheArcsAreNotAsked) {
  auto image = vertical_stripes(0, kSize);
  // Horizontal runs cross stripes; vertical runs at a stripe column follow it.
  BorderTest test(image.data(), kSize, kSize);
  for (int angle : {0, 90, 180, 270}) EXPECT_TRUE(test.keeps(20, 20, angle)) << angle;
}

// The edge of a print: horizontal ridges that stop at column 14.
const std::vector<std::string> kPrintEdge = {
    "..............................", "###############...............",
    "..............................", "..............................",
    "..............................", "###############...............",
    "..............................", "..............................",
    "..............................", "###############...............",
    "..............................", "..............................",
    "..............................", "###############...............",
    "..............................", "..............................",
    "..............................", "###############...............",
    "..............................", "..............................",
    "..............................", "###############...............",
    "..............................", "..............................",
    "..............................", "###############...............",
    "..............................", "..............................",
    "..............................", "###############...............",
};

TEST(BorderTest, RidgeEndingsAtThePrintEdgeGoAndInteriorOnesStay) {
  const auto image = binary_from_rows(kPrintEdge);
  BorderTest test(image.data(), 30, 30);
  EXPECT_TRUE(test.keeps(6, 13, 0));     // on a ridge inside: a ridge along every run
  EXPECT_FALSE(test.keeps(15, 13, 0));   // the end of a ridge, pointing out of the print
  EXPECT_TRUE(test.keeps(15, 13, 180));  // the same place pointing back in: both arcs hit ridges
}

TEST(BorderTest, BlankImageDropsEveryMinutia) {
  std::vector<unsigned char> image(kSize * kSize, 255);
  BorderTest test(image.data(), kSize, kSize);
  EXPECT_FALSE(test.keeps(20, 20, 0));
  EXPECT_FALSE(test.keeps(0, 0, 45));
}

// Stripes only on the left half: a minutia in the middle sees nothing to its
// right, so the arcs decide by where it points.
TEST(BorderTest, OneSidedStripesKeepOnlyMinutiaePointingAtRidges) {
  auto image = vertical_stripes(0, 20);
  BorderTest test(image.data(), kSize, kSize);
  EXPECT_TRUE(test.keeps(21, 20, 180));   // points left, into the stripes
  EXPECT_FALSE(test.keeps(21, 20, 0));    // points right, at the background
}

// The arcs are drawn with y growing downward: 90 degrees probes below the
// minutia, toward the last row.
TEST(BorderTest, ArcsAddTheSineToTheRow) {
  std::vector<std::string> rows(kSize, std::string(kSize, '.'));
  for (int c = 0; c < kSize; ++c) rows[28][c] = '#';  // one horizontal ridge below (20, 20)
  auto image = binary_from_rows(rows);
  BorderTest test(image.data(), kSize, kSize);
  EXPECT_TRUE(test.keeps(20, 20, 90));
  EXPECT_FALSE(test.keeps(20, 20, 270));
}

// Two pixels from the left edge the left run is empty, so the arcs decide
// even with ridges all around.
TEST(BorderTest, NearTheLeftEdgeTheEmptyRunLeavesItToTheArcs) {
  auto image = vertical_stripes(4, kSize);
  BorderTest test(image.data(), kSize, kSize);
  EXPECT_TRUE(test.keeps(2, 21, 0));     // arcs ahead reach the stripes at column 8 .. 12
  EXPECT_FALSE(test.keeps(2, 21, 180));  // arcs behind are clamped to column 0: background
}

TEST(BorderTest, ProbesBeyondTheImageAreClampedToItsEdge) {
  std::vector<std::string> rows(kSize, std::string(kSize, '.'));
  for (int r = 0; r < kSize; ++r) rows[r][kSize - 1] = '#';  // a ridge on the last column only
  auto image = binary_from_rows(rows);
  BorderTest test(image.data(), kSize, kSize);
  EXPECT_TRUE(test.keeps(kSize - 3, 20, 0));
}

TEST(BorderTest, MinutiaeOutsideTheImageAreJudgedByTheArcsAlone) {
  auto image = vertical_stripes(0, kSize);
  BorderTest test(image.data(), kSize, kSize);
  EXPECT_TRUE(test.keeps(-5, 20, 0));
  EXPECT_TRUE(test.keeps(20, kSize + 100, 90));
  std::vector<unsigned char> blank(kSize * kSize, 255);
  EXPECT_FALSE(BorderTest(blank.data(), kSize, kSize).keeps(20, kSize + 3, 90));
}

}  // namespace
