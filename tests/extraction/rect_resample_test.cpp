/*
 * Checks img_resample_rect and its corner helpers against hand-worked pixels, value bounds and a
 * second implementation kept here. Whole-image tests go through resample(), while the rectangle
 * test calls the library directly because it needs an inner source rectangle. For the final
 * comparison, segments_of() cuts each axis into pieces that lie in one source and one destination
 * pixel, and resample_by_segments() adds up their weighted areas. Both implementations must then
 * agree byte for byte, so a change in the library's rounding shows up as a failure.
 */
#include "extraction/rect_resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

std::vector<unsigned char> resample(const std::vector<unsigned char>& source, int sourceWidth,
                                    int sourceHeight, int width, int height) {
  // The 0xEE filling makes a destination pixel that was never written stand out in the
  // comparisons.
  std::vector<unsigned char> out(static_cast<size_t>(width) * height, 0xEE);
  // Corners are inclusive, hence the -1 on each side. The last argument is the source row stride,
  // which equals the width here because the whole image is used.
  img_resample_rect(out.data(), source.data(), rect_corner(0, 0), rect_corner(width - 1, height - 1),
                    rect_corner(0, 0), rect_corner(sourceWidth - 1, sourceHeight - 1), sourceWidth);
  return out;
}

TEST(RectResample, CornersPackXHighAndYLow) {
  EXPECT_EQ(rect_corner(3, 5), 0x00030005u);
  // With the top bit set, x must still come back as 65535 and not as a sign-extended negative.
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
  // The product wraps at 256, so neighbouring pixels differ (0, 7, 14, ...) and a shifted or
  // blended copy would not compare equal.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 7);
  EXPECT_EQ(resample(source, 37, 23, 37, 23), source);
}

// Enlarging by 2 along one axis interpolates toward the next source pixel on
// the first half of each source pixel and repeats it on the second half.
TEST(RectResample, DoublingInterpolatesHalfwayThenTakesTheNextPixel) {
  const std::vector<unsigned char> row = {10, 20, 40, 80};
  // The first pair is (10 + 20) / 2 = 15, then 20. The last source pixel has no successor, so it
  // stands in for its own neighbour and gives 80 twice.
  const std::vector<unsigned char> expected = {15, 20, 30, 40, 60, 80, 80, 80};
  EXPECT_EQ(resample(row, 4, 1, 8, 1), expected);

  const std::vector<unsigned char> column = row;  // 1 x 4 image
  // The same numbers as a single column put the vertical axis through the same rule.
  EXPECT_EQ(resample(column, 1, 4, 1, 8), expected);
}

TEST(RectResample, BilinearDoublingCombinesBothAxes) {
  const std::vector<unsigned char> source = {0, 100, 100, 200};  // 2 x 2
  // The top left pixel blends halfway on both axes: row 0 gives 50, row 1 gives 150, and their
  // mean is 100. Its right neighbour takes the next column in full: (100 + 200) / 2 = 150.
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
  // The 2 x 2 rectangle shrinks to one pixel, so one 255 read from outside would pull the average
  // above 50.
  img_resample_rect(out.data(), source.data(), rect_corner(0, 0), rect_corner(0, 0), rect_corner(2, 1),
                    rect_corner(3, 2), 6);
  EXPECT_EQ(out[0], 50);
}

TEST(RectResample, NonDyadicRatiosStayWithinOneGreyLevel) {
  for (int size : {7, 13, 333}) {
    // On a flat image the weights should add up to one. With ratios such as 7/3 the sum can fall
    // just short of 200, and truncation then gives 199.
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
  // Each pixel holds its own index, so the address can be read off: row 1 + 2, column 3, stride 10
  // gives 33.
  EXPECT_EQ(*img_rect_pixel(image.data(), rect_corner(3, 1), 2, 10), 33);
  unsigned char row[10];
  img_rect_copy_row(row, image.data(), rect_corner(0, 2), 0, 10);
  EXPECT_EQ(row[0], 20);
  EXPECT_EQ(row[9], 29);
}

}  // namespace

namespace {

// The resampling as first written: every axis segment adds its share to its
// destination pixel through memory, each row first interpolated into a
// buffer. The library's loop must reach the same bytes.
struct Segment {
  uint32_t source, destination;
  // Measured in source pixels, so the lengths belonging to one destination pixel add up to the
  // ratio.
  double length;
  // Share of the next source pixel in the blend. It is used only when the axis is enlarged.
  float weight;
};

std::vector<Segment> segments_of(uint32_t sourceLength, uint32_t destinationLength) {
  const double ratio = static_cast<double>(sourceLength) / destinationLength;
  std::vector<Segment> out;
  double position = 0.0, nextSource = 1.0, nextDestination = ratio;
  uint32_t source = 0, destination = 0;
  while (destination < destinationLength) {
    // The margin lets the destination boundary win when both coincide apart from rounding. The
    // source step that follows then adds a piece of almost no length.
    if (nextSource + 0.0001 < nextDestination) {
      out.push_back({source, destination, nextSource - position, 1.0f});
      position = nextSource;
      nextSource += 1.0;
      // The index stays on the last source pixel, so the pixel reads that use it remain inside the
      // row.
      if (source + 1 < sourceLength) ++source;
    } else {
      out.push_back({source, destination, nextDestination - position,
                     static_cast<float>(nextDestination - source)});
      position = nextDestination;
      nextDestination += ratio;
      ++destination;
    }
  }
  return out;
}

std::vector<unsigned char> resample_by_segments(const std::vector<unsigned char>& source,
                                                uint32_t sw, uint32_t sh, uint32_t w, uint32_t h) {
  const double rx = static_cast<double>(sw) / w, ry = static_cast<double>(sh) / h;
  // One destination pixel covers rx * ry source pixels, so this turns its sum into an average.
  const double scale = 1.0 / (ry * rx);
  const std::vector<Segment> columns = segments_of(sw, w), rows = segments_of(sh, h);
  std::vector<double> upper(columns.size()), lower(columns.size()), sums(w);
  auto row_values = [&](uint32_t row, std::vector<double>& values) {
    const unsigned char* r = source.data() + static_cast<size_t>(row) * sw;
    for (size_t s = 0; s < columns.size(); ++s) {
      const uint32_t k = columns[s].source, next = k + 1 < sw ? k + 1 : k;
      values[s] = rx < 1.0 ? (1.0 - columns[s].weight) * r[k] + columns[s].weight * r[next] : r[k];
    }
  };
  std::vector<unsigned char> out(static_cast<size_t>(w) * h);
  size_t segment = 0;
  for (uint32_t y = 0; y < h; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0);
    // The pieces are ordered by destination, so one cursor carried across the rows visits each of
    // them once.
    for (; segment < rows.size() && rows[segment].destination == y; ++segment) {
      const Segment& v = rows[segment];
      row_values(v.source, upper);
      const double ty = ry < 1.0 ? v.weight : 0.0;
      // The lower row is filled only when it has a share. Otherwise it holds old values, and the
      // sum below must not read it.
      if (ty != 0.0) row_values(v.source + 1 >= sh ? v.source : v.source + 1, lower);
      for (size_t s = 0; s < columns.size(); ++s) {
        const double value = ty == 0.0 ? upper[s] : (1.0 - ty) * upper[s] + ty * lower[s];
        sums[columns[s].destination] += columns[s].length * v.length * value;
      }
    }
    // Clamping comes before the cast, because converting a double outside the range of unsigned
    // char is undefined. The cast itself truncates.
    for (uint32_t x = 0; x < w; ++x)
      out[static_cast<size_t>(y) * w + x] =
          static_cast<unsigned char>(std::min(255.0, std::max(0.0, sums[x] * scale)));
  }
  return out;
}

TEST(RectResample, AgreesWithTheSegmentBySegmentSumsEverywhere) {
  // Shrinking, growing and both along either axis, at the DB2 ratio among
  // others and at 400 seeded sizes, on seeded noise.
  uint64_t state = 9;
  // The fixed seed repeats the same sizes and noise on each run. The value is taken from the upper
  // bits because the low bits of such a generator repeat after short periods.
  auto random = [&state](int range) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % static_cast<uint64_t>(range));
  };
  std::vector<std::array<int, 4>> sizes = {{296, 560, 260, 492}, {37, 23, 19, 40}, {40, 19, 37, 23},
                                           {13, 13, 29, 7},      {100, 100, 99, 101}, {8, 2, 4, 1},
                                           {5, 50, 50, 5},       {1, 1, 3, 3}};
  // Adding 1 gives sides from 1 to 48, so no image is empty and no ratio divides by zero.
  for (int round = 0; round < 400; ++round)
    sizes.push_back({1 + random(48), 1 + random(48), 1 + random(48), 1 + random(48)});
  for (const auto& s : sizes) {
    std::vector<unsigned char> source(static_cast<size_t>(s[0]) * s[1]);
    for (unsigned char& v : source) v = static_cast<unsigned char>(random(256));
    ASSERT_EQ(resample(source, s[0], s[1], s[2], s[3]),
              resample_by_segments(source, s[0], s[1], s[2], s[3]))
        << s[0] << " x " << s[1] << " to " << s[2] << " x " << s[3];
  }
}

}  // namespace
