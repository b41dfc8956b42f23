#include "enrolment/Segmentation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "acquisition/BitmapCodec.h"
#include "support/synthetic_print.h"
#include "support/test_data.h"

namespace enrol {
namespace {

using test::image_of;
using test::text_of;
using test::values_of;
using ::testing::Each;
using ::testing::ElementsAre;

// A one-row image of grey segments: {value, length}, ...
ByteImagePtr row_of(const std::vector<std::pair<int, int>>& segments) {
  std::vector<int> values;
  for (const auto& s : segments) values.insert(values.end(), s.second, s.first);
  return image_of(static_cast<int>(values.size()), 1, values);
}

std::vector<int> marked_columns(const ByteImage& marks) {
  std::vector<int> columns;
  for (int x = 0; x < marks.width; ++x) {
    if (marks.rows[0][x] != 0) columns.push_back(x);
  }
  return columns;
}

TEST(TransitionMap, MarksDarkRunsBetweenAFallAndARise) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> row;
    std::vector<int> marks;
  } cases[] = {
      // Dark 13..18: fall at 10, rise at 16, marks 13..19.
      {"rise 6 after the fall", {{200, 13}, {50, 6}, {200, 20}}, {13, 14, 15, 16, 17, 18, 19}},
      // Fall at 10 (100 -> 50 at 13), rise at 11 (100 -> 150 at 14): r - f = 1.
      {"rise 1 after the fall", {{100, 13}, {50, 1}, {150, 20}}, {}},
      // Dark 13..28: rise at 26, r - f = 16.
      {"rise 16 after the fall", {{200, 13}, {50, 16}, {200, 20}}, {}},
      // Dark 13..26: rise at 24, r - f = 14, the longest run marked.
      {"rise 14 after the fall", {{200, 13}, {50, 14}, {200, 20}},
       {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}},
      // Dark 13..14: the rise is at 13, r - f = 3.
      {"narrow run", {{200, 13}, {50, 2}, {200, 20}}, {13, 14, 15, 16}},
      {"two runs", {{200, 13}, {50, 4}, {200, 6}, {50, 4}, {200, 10}}, {13, 14, 15, 16, 17, 23, 24, 25, 26, 27}},
      // Dark to the end: the run is cut at the row's end, 13..19.
      {"row ends dark", {{200, 13}, {50, 7}}, {13, 14, 15, 16, 17, 18, 19}},
      {"row ends dark after 2", {{200, 13}, {50, 2}}, {}},
      {"step below the threshold", {{200, 13}, {181, 6}, {200, 20}}, {}},
      {"step at the threshold", {{200, 13}, {180, 6}, {200, 20}}, {13, 14, 15, 16, 17, 18, 19}},
      {"three pixels", {{200, 1}, {0, 1}, {200, 1}}, {}},
      {"uniform", {{128, 40}}, {}},
  };
  for (const auto& c : cases) {
    ByteImagePtr row = row_of(c.row);
    ByteImagePtr marks(seg_transition_map(*row, 20));
    EXPECT_EQ(marked_columns(*marks), c.marks) << c.name;
  }
  // A threshold of 0 finds a fall and a rise on every flat stretch; the
  // search still moves on and ends.
  ByteImagePtr flat = row_of({{128, 40}});
  ByteImagePtr marks(seg_transition_map(*flat, 0));
  EXPECT_EQ(marks->width, 40);
}

// Rows 0 and 1 dark at 8..14 mark 8..15 (8 each) in block (1, 0); row 2
// adds one mark there when its run starts at column 15. Runs that start at
// the top edge make no column marks (a column needs a fall before its rise).
ByteImagePtr block_fixture(int thirdRunStart) {
  ByteImagePtr image(img_new(24, 24));
  img_fill(*image, 200);
  for (int y = 0; y < 2; ++y) std::fill(image->rows[y] + 8, image->rows[y] + 15, uint8_t{50});
  std::fill(image->rows[2] + thirdRunStart, image->rows[2] + thirdRunStart + 2, uint8_t{50});
  return image;
}

TEST(TransitionMap, BlocksNeedMoreThanSixteenMarksAndSpreadToTheirNeighbours) {
  ByteImagePtr seventeen(seg_transition_block_map(*block_fixture(15), 20));
  EXPECT_THAT(text_of(*seventeen), ElementsAre("111", "111", "..."));
  ByteImagePtr sixteen(seg_transition_block_map(*block_fixture(16), 20));
  EXPECT_THAT(text_of(*sixteen), ElementsAre("...", "...", "..."));

  ByteImagePtr uneven(img_new(17, 9));
  img_fill(*uneven, 90);
  ByteImagePtr blocks(seg_transition_block_map(*uneven, 20));
  EXPECT_EQ(blocks->width, 3);
  EXPECT_EQ(blocks->height, 2);
  EXPECT_THAT(values_of(*blocks), Each(0));
  ByteImagePtr mask(seg_fingerprint_mask(*uneven));
  EXPECT_EQ(mask->width, 17);
  EXPECT_EQ(mask->height, 9);
  EXPECT_THAT(values_of(*mask), Each(0));
}

// A filled shape: pixels (x, y) of a w x h image for which `inside` holds get 1.
template <typename Inside>
ByteImagePtr shape(int width, int height, Inside inside) {
  ByteImagePtr image(img_new(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image->rows[y][x] = inside(x, y) ? 1 : 0;
  }
  return image;
}

// The pixels of the 8-connected outer contour: set pixels with a clear
// 4-neighbour or on the image's edge. (Pixels that touch the background only
// diagonally are inner corners that the contour cuts.)
bool is_outer_border(const ByteImage& image, int x, int y) {
  if (image.rows[y][x] == 0) return false;
  const int nx[] = {x + 1, x - 1, x, x}, ny[] = {y, y, y + 1, y - 1};
  for (int k = 0; k < 4; ++k) {
    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= image.width || ny[k] >= image.height || image.rows[ny[k]][nx[k]] == 0) {
      return true;
    }
  }
  return false;
}

TEST(ContourFollower, VisitsEveryOuterBorderPixelOnceAndCloses) {
  const struct {
    const char* name;
    ByteImagePtr image;
  } cases[] = {
      {"rectangle", shape(40, 30, [](int x, int y) { return x >= 5 && x < 33 && y >= 4 && y < 21; })},
      {"disc", shape(60, 60, [](int x, int y) { return std::hypot(x - 29.5, y - 30.2) < 21; })},
      {"ellipse", shape(90, 60, [](int x, int y) { return std::pow((x - 44) / 40.0, 2) + std::pow((y - 29) / 19.0, 2) < 1; })},
      {"touching the edge", shape(40, 30, [](int x, int y) { return x < 20 && y >= 3 && y < 25; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PackedPos> chain = seg_follow_contour(*c.image, 1);
    ASSERT_GT(chain.size(), 50u);
    std::set<PackedPos> border;
    for (int y = 0; y < c.image->height; ++y) {
      for (int x = 0; x < c.image->width; ++x) {
        if (is_outer_border(*c.image, x, y)) border.insert(pos_pack(x, y));
      }
    }
    const std::set<PackedPos> visited(chain.begin(), chain.end());
    EXPECT_EQ(visited.size(), chain.size()) << "a pixel visited twice";
    EXPECT_EQ(visited, border);
    for (size_t i = 0; i < chain.size(); ++i) {
      const PackedPos a = chain[i], b = chain[(i + 1) % chain.size()];  // and back to the start
      EXPECT_LE(std::max(std::abs(pos_column(a) - pos_column(b)), std::abs(pos_row(a) - pos_row(b))), 1) << i;
    }
  }
}

TEST(ContourFollower, NextStepTurnsFromTheSearchDirection) {
  // Around (2, 2): border marks 1 at north-west (1, 1) and north (2, 1), a
  // visited pixel -1 at east (3, 2); (2, 3) south is a border pixel whose
  // neighbours hold no label 2.
  ByteImagePtr labelled = image_of({"22...", "222..", ".222.", ".....", "..3.."});
  ShortImagePtr marks(img16_new(5, 5));
  img16_clear(*marks, 0);
  marks->rows[1][1] = 1, marks->rows[1][2] = 1, marks->rows[2][3] = -1, marks->rows[4][2] = 1;
  const PackedPos at = pos_pack(2, 2), away = pos_pack(0, 4);
  const struct {
    DirectionCode direction;
    PackedPos start;
    int step;
  } cases[] = {
      {3, away, 3},           // north-west first
      {2, away, 2},           // north first, then (north-east ...) never reached
      {1, away, 3},           // north-east, east (visited), ... wraps round to north-west
      {0, away, 3},           // east visited, south-east, south (no label), ..., north-west
      {11, away, 3},          // direction taken mod 8
      {3, pos_pack(1, 1), -2},  // the start closes the contour before anything else
      {6, pos_pack(1, 3), -2},  // south-west is tried before north-west
  };
  for (const auto& c : cases) {
    EXPECT_EQ(seg_next_contour_step(*marks, *labelled, at, c.start, 2, c.direction), c.step) << c.direction;
  }
  img16_clear(*marks, 0);
  EXPECT_EQ(seg_next_contour_step(*marks, *labelled, at, away, 2, 3), -1);
  // At the image's corner only the three inside directions are tried.
  marks->rows[1][1] = 1;
  EXPECT_EQ(seg_next_contour_step(*marks, *labelled, pos_pack(0, 0), away, 2, 3), 7);
  ShortImagePtr other(img16_new(4, 5));
  EXPECT_EQ(seg_next_contour_step(*other, *labelled, at, away, 2, 3), -1);
}

int count_set(const ByteImage& mask) { return static_cast<int>(img_pixel_count(mask)) - img_count_value(mask, 0); }

TEST(RegionMask, OutlinesOnlyContoursOfMoreThanFiftyPoints) {
  const struct {
    int width, height;  // of a rectangle at (10, 10): 2w + 2h - 4 border pixels
    bool masked;
  } cases[] = {{13, 13, false}, {14, 13, false}, {14, 14, true}, {30, 4, true}};
  for (const auto& c : cases) {
    ByteImagePtr map = shape(60, 50, [&](int x, int y) {
      return x >= 10 && x < 10 + c.width && y >= 10 && y < 10 + c.height;
    });
    ByteImagePtr mask(seg_region_mask(*map));
    EXPECT_EQ(count_set(*mask) > 0, c.masked) << c.width << " x " << c.height;
    EXPECT_THAT(values_of(*map), ::testing::Contains(1));  // the map is left as it was
  }
}

TEST(RegionMask, KeepsTheLargestRegionAndTheFirstOfEqualOnes) {
  const auto two = [](int secondSide) {
    return shape(120, 80, [=](int x, int y) {
      return (x >= 5 && x < 35 && y >= 5 && y < 35) || (x >= 60 && x < 60 + secondSide && y >= 10 && y < 10 + secondSide);
    });
  };
  const struct {
    int secondSide;
    bool keepsFirst;
  } cases[] = {{30, true}, {31, false}, {29, true}};
  for (const auto& c : cases) {
    ByteImagePtr mask(seg_region_mask(*two(c.secondSide)));
    ByteImagePtr left(img_crop(*mask, 0, 50, 0, 80));
    ByteImagePtr right(img_crop(*mask, 50, 120, 0, 80));
    EXPECT_EQ(count_set(*left) > 800, c.keepsFirst) << c.secondSide;
    EXPECT_EQ(count_set(*right) > 800, !c.keepsFirst) << c.secondSide;
    EXPECT_EQ(count_set(*left) == 0 || count_set(*right) == 0, true) << c.secondSide;
  }
}

TEST(RegionMask, MoreThan254RegionsKeepTheLargest) {
  // The square is region 2 and the dots below it regions 3 .. 2700 or so, so
  // region 258 (and 514, ...) share the square's low 8 bits: labels kept in
  // a byte would erase the square with them.
  ByteImagePtr map = shape(200, 200, [](int x, int y) {
    return (x >= 4 && x < 64 && y >= 4 && y < 64) || (y >= 70 && x % 3 == 0 && y % 3 == 0);
  });
  ShortImagePtr labels(img16_new(200, 200));
  const int regions = img_label_regions_into(*map, kMaskRegionLabels, *labels);
  ASSERT_GT(regions, 600);
  ByteImagePtr bytes(img_clone(*map));
  img_label_regions(*bytes, kMaskRegionLabels);
  EXPECT_GT(img_count_value(*bytes, 2), 60 * 60) << "the dots alias the square in bytes";

  ByteImagePtr mask(seg_region_mask(*map));
  ByteImagePtr square(img_crop(*mask, 4, 64, 4, 64));
  EXPECT_GT(count_set(*square), 60 * 60 * 95 / 100);
  EXPECT_LT(count_set(*mask), 64 * 64);
}

TEST(RegionMask, DrawsRoundedClampedPointsAndFillsEachRow) {
  const struct {
    double row, column;
    int drawnRow, drawnColumn;  // -1: dropped
  } points[] = {
      {2.0, 3.5, 2, 3},     // halves toward zero
      {2.51, 3.51, 3, 4},
      {1.0, -0.5, 1, 0},    // -0.5 rounds to 0
      {1.0, -3.7, 1, 0},    // left of the image: column 0
      {-9.0, 2.0, 0, 2},    // above: row 0
      {3.0, 9.5, 3, 9},     // the last column
      {3.0, 10.5, -1, -1},  // column = width: dropped
      {3.0, 1e300, -1, -1},
      {5.5, 1.0, -1, -1},   // row = height (5.5 -> 5): dropped
      {std::nan(""), 1.0, -1, -1},
  };
  for (const auto& p : points) {
    ByteImagePtr mask(img_new(10, 5));
    img_fill(*mask, 0);
    seg_draw_outline(*mask, {p.row}, {p.column});
    if (p.drawnRow < 0) {
      EXPECT_EQ(count_set(*mask), 0) << p.row << ", " << p.column;
    } else {
      EXPECT_EQ(count_set(*mask), 1) << p.row << ", " << p.column;
      EXPECT_EQ(mask->rows[p.drawnRow][p.drawnColumn], 1) << p.row << ", " << p.column;
    }
  }
  ByteImagePtr outline = image_of({"..1..1..", "........", ".1.....1", "...1...."});
  seg_fill_rows(*outline);
  EXPECT_THAT(text_of(*outline), ElementsAre("..1111..", "........", ".1111111", "...1...."));
}

// Distance from (u, v) to the ellipse x^2 / a^2 + y^2 / b^2 = 1 for a point
// outside it: the closest point is (a^2 u / (t + a^2), b^2 v / (t + b^2)) for
// the root t > 0 of (a u / (t + a^2))^2 + (b v / (t + b^2))^2 = 1.
double distance_outside_ellipse(double u, double v, double a, double b) {
  u = std::fabs(u), v = std::fabs(v);
  double lo = 0, hi = std::hypot(a * u, b * v);
  for (int i = 0; i < 50; ++i) {
    const double t = (lo + hi) / 2;
    const double p = a * u / (t + a * a), q = b * v / (t + b * b);
    (p * p + q * q > 1 ? lo : hi) = t;
  }
  const double t = (lo + hi) / 2;
  return std::hypot(u - a * a * u / (t + a * a), v - b * b * v / (t + b * b));
}

struct MaskScore {
  double iou;            // against the ellipse grown by 16 px
  double farthestOut;    // of a mask pixel outside the ellipse, px
};

// Mask of a print of period 9, grey 40..200, inside an ellipse of
// 2a x 2b on 255, padded by 100 like an enrolment sample.
MaskScore score_print(const std::function<double(double, double)>& phase, double a, double b, uint32_t seed) {
  const int width = static_cast<int>(2 * a) + 60, height = static_cast<int>(2 * b) + 60;
  const double cx = width / 2.0, cy = height / 2.0;
  const auto inside = [&](double x, double y) {
    return std::pow((x - cx) / a, 2) + std::pow((y - cy) / b, 2) <= 1;
  };
  dactyra::test::PrintStyle style;
  style.mean = 120;
  style.amplitude = 80;
  style.noise = 8;
  style.seed = seed;
  dactyra::test::SyntheticPrint print = dactyra::test::render_phase(width, height, phase, style, inside);
  for (size_t i = 0; i < print.pixels.size(); ++i) {
    if (!print.foreground[i]) print.pixels[i] = 255;
  }
  ByteImagePtr image(img_from_buffer(print.data(), width, height));
  ByteImagePtr padded(img_pad(*image, 100, 255));
  ByteImagePtr mask(seg_fingerprint_mask(*padded));

  int both = 0, either = 0;
  MaskScore score{0, 0};
  for (int y = 0; y < padded->height; ++y) {
    for (int x = 0; x < padded->width; ++x) {
      const double u = x - 100 - cx, v = y - 100 - cy;
      const bool set = mask->rows[y][x] != 0;
      const bool near = std::fabs(u) <= a + 16 && std::fabs(v) <= b + 16;  // else more than 16 px out
      if (!set && !near) continue;
      const bool in = std::pow(u / a, 2) + std::pow(v / b, 2) <= 1;
      const double out = in ? 0 : distance_outside_ellipse(u, v, a, b);
      const bool truth = out <= 16;
      both += truth && set;
      either += truth || set;
      if (set) score.farthestOut = std::max(score.farthestOut, out);
    }
  }
  score.iou = static_cast<double>(both) / either;
  return score;
}

TEST(RegionMask, CoversSyntheticPrintsAndLittleBeyond) {
  constexpr double kPi = 3.14159265358979323846;
  const double k = 2 * kPi / 9;
  const struct {
    const char* name;
    std::function<double(double, double)> phase;
    double a, b;
  } prints[] = {
      {"vertical ridges", [=](double x, double) { return k * x; }, 140, 180},
      {"ridges at 60 degrees", [=](double x, double y) { return k * (x * 0.5 + y * 0.866); }, 140, 180},
      {"horizontal ridges", [=](double, double y) { return k * y; }, 140, 180},
      {"rings", [=](double x, double y) { return k * std::hypot(x - 170, y - 150); }, 140, 180},
      {"loop", [=](double x, double y) { return k * (y + 60 * std::exp(-std::pow((x - 170) / 50, 2))); }, 140, 180},
      {"small print", [=](double x, double y) { return k * (x + y) * 0.7071; }, 100, 130},
      {"wide print", [=](double x, double y) { return k * std::hypot(x - 90, y - 300); }, 190, 150},
  };
  for (const auto& p : prints) {
    for (uint32_t seed : {1u, 2u}) {
      const MaskScore score = score_print(p.phase, p.a, p.b, seed);
      std::printf("%-22s seed %u: IoU %.3f, farthest out %.1f px\n", p.name, seed, score.iou, score.farthestOut);
      EXPECT_GE(score.iou, 0.85) << p.name << " seed " << seed;
      EXPECT_LE(score.farthestOut, 24) << p.name << " seed " << seed;
    }
  }
}

ByteImagePtr read_bitmap(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  float dpiX = 0, dpiY = 0;
  if (bmp_load_grey(in, &pixels, &width, &height, &dpiX, &dpiY) != BMP_READ_OK) return nullptr;
  ByteImagePtr image(img_from_buffer(pixels, width, height));
  bmp_free(pixels);
  return image;
}

// Grey deviation of each 16 x 16 block of an image (partial blocks left out).
struct BlockDeviation {
  int across = 0, down = 0;
  std::vector<double> deviation;
  double at(int bx, int by) const { return deviation[static_cast<size_t>(by) * across + bx]; }
};

BlockDeviation block_deviation(const ByteImage& image) {
  BlockDeviation d{image.width / 16, image.height / 16, {}};
  for (int by = 0; by < d.down; ++by) {
    for (int bx = 0; bx < d.across; ++bx) {
      double sum = 0, squares = 0;
      for (int y = 16 * by; y < 16 * by + 16; ++y) {
        for (int x = 16 * bx; x < 16 * bx + 16; ++x) sum += image.rows[y][x], squares += image.rows[y][x] * image.rows[y][x];
      }
      d.deviation.push_back(std::sqrt(std::max(0.0, squares / 256 - (sum / 256) * (sum / 256))));
    }
  }
  return d;
}

// Real prints, padded as enrolment samples are. Ridges against valleys make
// 16 x 16 blocks of grey deviation 20 or more; blank background has under 10
// (DB1 is white, DB2 a smooth grey). The mask holds the ridge blocks, lies
// almost all within a block of where the deviation is 10 or more (faint
// ridges), and reaches little into the blank padding. (Measured: ridge
// blocks covered at least 0.996 on DB1 and 0.977 on DB2; mask on blank
// background 0.3 % and 1.1 % on average, at most 8.6 % and 14.5 %, where a
// faint part or a sensor mark joins the print and the row fill closes the
// gap; 16 and 12 px into the padding.)
class RealPrintMasks : public ::testing::TestWithParam<const char*> {};

TEST_P(RealPrintMasks, CoverTheRidgesAndStayOffTheBackground) {
  const std::string set = GetParam();
  DACTYRA_REQUIRE_DATA(first, set + "/101_1.bmp");
  double leastRidgesCovered = 1, mostOnBlank = 0, totalOnBlank = 0;
  int farthest = 0;
  for (int finger = 101; finger <= 110; ++finger) {
    for (int impression = 1; impression <= 8; ++impression) {
      const std::string name = set + "/" + std::to_string(finger) + "_" + std::to_string(impression) + ".bmp";
      DACTYRA_REQUIRE_DATA(path, name);
      ByteImagePtr image = read_bitmap(path);
      ASSERT_NE(image, nullptr) << name;
      ByteImagePtr padded(img_pad(*image, 100, 255));
      ByteImagePtr mask(seg_fingerprint_mask(*padded));
      ASSERT_EQ(mask->width, padded->width);
      const BlockDeviation blocks = block_deviation(*image);
      int ridgeBlocks = 0, ridgeBlocksCovered = 0, masked = 0, maskedOnBlank = 0;
      for (int by = 0; by < blocks.down; ++by) {
        for (int bx = 0; bx < blocks.across; ++bx) {
          int covered = 0;
          for (int y = 16 * by; y < 16 * by + 16; ++y) {
            for (int x = 16 * bx; x < 16 * bx + 16; ++x) covered += mask->rows[y + 100][x + 100] != 0;
          }
          bool nearTexture = false;
          for (int ny = std::max(by - 1, 0); ny <= std::min(by + 1, blocks.down - 1); ++ny) {
            for (int nx = std::max(bx - 1, 0); nx <= std::min(bx + 1, blocks.across - 1); ++nx) {
              nearTexture = nearTexture || blocks.at(nx, ny) >= 10;
            }
          }
          const bool ridges = blocks.at(bx, by) >= 20;
          ridgeBlocks += ridges;
          ridgeBlocksCovered += ridges && covered >= 128;
          masked += covered;
          maskedOnBlank += nearTexture ? 0 : covered;
        }
      }
      for (int y = 0; y < mask->height; ++y) {
        for (int x = 0; x < mask->width; ++x) {
          if (mask->rows[y][x] == 0) continue;
          farthest = std::max({farthest, 100 - x, 100 - y, x - 99 - image->width, y - 99 - image->height});
        }
      }
      ASSERT_GT(masked, 0) << name;
      const double ridgesCovered = static_cast<double>(ridgeBlocksCovered) / ridgeBlocks;
      const double onBlank = static_cast<double>(maskedOnBlank) / masked;
      EXPECT_GE(ridgesCovered, 0.95) << name;
      EXPECT_LE(onBlank, 0.2) << name;
      leastRidgesCovered = std::min(leastRidgesCovered, ridgesCovered);
      mostOnBlank = std::max(mostOnBlank, onBlank);
      totalOnBlank += onBlank;
    }
  }
  std::printf("%s: ridge blocks covered at least %.3f, mask on blank background at most %.3f "
              "(mean %.4f), farthest into the padding %d px\n",
              set.c_str(), leastRidgesCovered, mostOnBlank, totalOnBlank / 80, farthest);
  EXPECT_LE(totalOnBlank / 80, 0.03);
  EXPECT_LE(farthest, 24);
}

INSTANTIATE_TEST_SUITE_P(Fvc2002, RealPrintMasks, ::testing::Values("fvc2002_db1_b", "fvc2002_db2_b"));

}  // namespace
}  // namespace enrol
