/*
 * Checks the byte matrix OvMatrix and its integer counterpart OvIntMatrix one operation at a time,
 * on inputs small enough to work out by hand or against a slow reference loop. Small helpers build
 * a matrix from numbers or from rows of text and flatten it again, row by row, so that whole
 * matrices can be compared as vectors of int. Many operations change the matrix in place, so a
 * test that still needs the input works on a copy. Edge behaviour gets as much attention as the
 * normal case: cells outside the matrix, empty sizes, and values that clamp in some operations but
 * keep only their low byte in others.
 */
#include "extraction/OvMatrix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fills row by row, so cell i lands in column i % width of row i / width. The list must hold at
// least width * height values, as its length is not checked, and each value keeps only its low
// byte.
OvMatrix make(int width, int height, const std::vector<int>& cells) {
  OvMatrix m(width, height);
  for (int i = 0; i < width * height; ++i) m.data()[i] = static_cast<uint8_t>(cells[i]);
  return m;
}

// Widening to int lets expectations be written as plain number lists and makes a mismatch print as
// numbers.
std::vector<int> cells(const OvMatrix& m) {
  return std::vector<int>(m.data(), m.data() + static_cast<size_t>(m.width()) * m.height());
}

// '#' 255, '.' 0, a digit its value.
OvMatrix from_rows(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row and the others must be no
  // shorter.
  OvMatrix m(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) {
      const char c = rows[y][x];
      m.at(x, y) = c == '#' ? 255 : c == '.' ? 0 : static_cast<uint8_t>(c - '0');
    }
  return m;
}

// Relies on a matrix made without a fill value starting at 0.
OvMatrix single(int width, int height, int x, int y, int value) {
  OvMatrix m(width, height);
  m.at(x, y) = static_cast<uint8_t>(value);
  return m;
}

TEST(OvMatrix, DilationOfOnePointIsTheElementAndErosionGivesThePointBack) {
  const OvMatrix ones(3, 3, 1);
  // Beside an inner point, a corner and a point in the last column are tried, where the 3 x 3
  // block is cut off. From (0, 0) the dilation fills columns and rows 0..1. Eroding, (0, 0) sees
  // only 200s and keeps its value, while (1, 0) also sees the 0 in column 2 and drops to 0.
  for (auto [x, y] : {std::pair{3, 3}, std::pair{0, 0}, std::pair{6, 2}}) {
    OvMatrix m = single(7, 7, x, y, 200);
    m.dilate(ones);
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 7; ++c)
        EXPECT_EQ(m.at(c, r), std::abs(c - x) <= 1 && std::abs(r - y) <= 1 ? 200 : 0) << c << "," << r;
    m.erode(ones);  // cells outside the matrix are left out, so the border keeps its point
    EXPECT_EQ(cells(m), cells(single(7, 7, x, y, 200))) << x << "," << y;
  }
}

TEST(OvMatrix, DilationReflectsItsElementAndErosionDoesNot) {
  // Only the cell right of the centre is set, so the element is lopsided and any reflection shows
  // up as a shift in the other direction.
  const OvMatrix rightOnly = make(3, 1, {0, 0, 1});
  OvMatrix d = make(5, 1, {0, 9, 0, 0, 0});
  // The output cell reads its left neighbour, so the 9 moves from column 1 to column 2. Erosion
  // reads to the right and would bring it back, which is why the two operations must differ in
  // direction for one to undo the other's shift.
  d.dilate(rightOnly);
  EXPECT_EQ(cells(d), (std::vector<int>{0, 0, 9, 0, 0}));
  OvMatrix e = make(5, 1, {5, 5, 0, 5, 5});
  e.erode(rightOnly);  // each cell takes its right neighbour; the last has none and stays 255
  EXPECT_EQ(cells(e), (std::vector<int>{5, 0, 5, 5, 255}));
}

TEST(OvMatrix, ElevenByElevenDilationIsTheClippedWindowMaximum) {
  // The seed is fixed and the standard defines this generator's output, so a failure can be
  // repeated with the same matrix.
  std::mt19937 random(7);
  OvMatrix m(40, 30);
  // About one cell in seven gets a value, so window maxima vary from place to place instead of all
  // sitting close to 255.
  for (int i = 0; i < 40 * 30; ++i) m.data()[i] = random() % 7 == 0 ? static_cast<uint8_t>(random()) : 0;
  // Both operations work in place, so copies are changed and m stays as the input for the
  // reference loop.
  OvMatrix dilated = m, eroded = m;
  dilated.dilate(OvMatrix(11, 11, 1));
  eroded.erode(OvMatrix(11, 11, 1));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      int hi = 0, lo = 255;
      // An 11-cell window reaches 5 cells to either side. It is clipped to the matrix, so at (0,
      // 0) only columns and rows 0..5 take part, and no cell outside counts as 0 or 255.
      for (int k = std::max(0, y - 5); k <= std::min(29, y + 5); ++k)
        for (int c = std::max(0, x - 5); c <= std::min(39, x + 5); ++c) {
          hi = std::max<int>(hi, m.at(c, k));
          lo = std::min<int>(lo, m.at(c, k));
        }
      // ASSERT stops at the first wrong cell; a broken window would otherwise report up to 1200 of
      // them.
      ASSERT_EQ(dilated.at(x, y), hi) << x << "," << y;
      ASSERT_EQ(eroded.at(x, y), lo) << x << "," << y;
    }
}

TEST(OvMatrix, EvenElementsSelectOnlyTheirOwnCells) {
  // A 2 x 2 element has its centre at (1, 1): offsets -1..0 in each axis,
  // reflected by the dilation.
  OvMatrix m = single(4, 4, 1, 1, 50);
  // The point spreads by the element's own offsets: 1 + (-1..0) covers columns and rows 0..1, the
  // top-left block. Without the reflection it would cover 1..2 instead.
  m.dilate(OvMatrix(2, 2, 1));
  const OvMatrix expected = make(4, 4, {50, 50, 0, 0, 50, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(cells(m), cells(expected));
}

// One labelling example. Labels start at 2, so the digits of a text row can show at most eight
// regions.
struct LabelCase {
  const char* name;
  std::vector<std::string> rows;
  int regions;
  std::vector<std::string> labelled;  // digits are labels
};

TEST(OvMatrix, LabelComponents) {
  // Regions join through sides only. In the U shape the arms start as labels 2 and 3 in the first
  // row, and the bottom row proves them one region, which takes the lower label. In the scan-order
  // case the first cells are met at (2, 0), (4, 0), (0, 1) and (2, 2), giving 2, 3, 4 and 5.
  const std::vector<LabelCase> cases = {
      {"corner contact is no connection", {"#.", ".#"}, 2, {"2.", ".3"}},
      {"U shape", {"#.#", "#.#", "###"}, 1, {"2.2", "2.2", "222"}},
      {"V merges into the older label", {"#..#", "#..#", "####", "..#."}, 1,
       {"2..2", "2..2", "2222", "..2."}},
      {"numbers follow first cells in scan order", {"..#.#", "#...#", "#.#.."}, 4,
       {"..2.3", "4...3", "4.5.."}},
      {"empty matrix", {"...", "..."}, 0, {"...", "..."}},
  };
  for (const LabelCase& c : cases) {
    OvMatrix m = from_rows(c.rows);
    // The return value is the number of regions after merging, while the labels replace the cells
    // of m itself.
    EXPECT_EQ(m.labelComponents(), c.regions) << c.name;
    EXPECT_EQ(cells(m), cells(from_rows(c.labelled))) << c.name;
  }
}

TEST(OvMatrix, ByteLabelsWrapWhileTheIntegerLabellingKeepsRegionsApart) {
  // 300 isolated cells: the 255th region is number 256, whose low byte is 0.
  OvMatrix m(600, 1);
  // A gap after every set cell keeps the 300 cells apart, so region i is the single cell in column
  // 2 * i.
  for (int i = 0; i < 300; ++i) m.at(2 * i, 0) = 1;
  OvIntMatrix labels(0, 0);
  EXPECT_EQ(label_components(m, labels), 300);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(labels.at(2 * i, 0), 2 + i);
  // The integer labelling above must leave m as it was, or this call would not start from the same
  // 300 cells. The count stays right even though the byte labels repeat.
  EXPECT_EQ(m.labelComponents(), 300);
  // Region index 253 has label 255, the last that fits a byte. Index 254 has 256, stored as 0 and
  // so looking like background, and index 255 has 257, stored as 1.
  EXPECT_EQ(m.at(2 * 253, 0), 255);
  EXPECT_EQ(m.at(2 * 254, 0), 0);
  EXPECT_EQ(m.at(2 * 255, 0), 1);
}

TEST(OvMatrix, LabelsStopAtTheTableSize) {
  // 10,000 isolated cells: provisional labels run out after 9,997 regions and
  // the cells met later stay 0.
  OvMatrix m(200, 200);
  for (int y = 0; y < 200; y += 2)
    for (int x = 0; x < 200; x += 2) m.at(x, y) = 1;
  OvIntMatrix labels(0, 0);
  // With labels starting at 2, 9,997 regions use 2 to 9998.
  EXPECT_EQ(label_components(m, labels), 9997);
  EXPECT_EQ(labels.at(198, 198), 0);
  // The 99 sampled rows above hold 9,900 cells, so index 96 in this last one is the 9,997th cell
  // and gets 2 + 9,996 = 9998. The three cells after it, up to column 198, get none.
  EXPECT_EQ(labels.at(2 * 96, 198), 9998);
}

TEST(OvMatrix, CentroidAndRingSum) {
  float x = 0, y = 0;
  // When the value does not occur, the result is false and both outputs are set to -1, so the
  // caller's old numbers do not survive.
  EXPECT_FALSE(OvMatrix(4, 4, 1).centroidOf(7, &x, &y));
  EXPECT_EQ(x, -1.0f);
  EXPECT_EQ(y, -1.0f);
  const OvMatrix region = from_rows({"....", ".##.", ".#..", "...."});
  EXPECT_TRUE(region.centroidOf(255, &x, &y));
  // The region's cells are (1, 1), (2, 1) and (1, 2), so both sums are 4 and both means 4/3.
  // Columns and rows count from 0, with no half-cell shift.
  EXPECT_FLOAT_EQ(x, 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(y, 4.0f / 3.0f);

  const OvMatrix ones(5, 5, 1);
  EXPECT_EQ(ones.ringSum(2, 2, 0), 1);
  // A ring is the outline of a square, 8 * r cells for radius r; radius 0 is the cell itself.
  EXPECT_EQ(ones.ringSum(2, 2, 1), 8);
  EXPECT_EQ(ones.ringSum(2, 2, 2), 16);
  // Around (1, 2) the result is 0 even for radii 0 and 1, which would fit, so a sum of 0 does not
  // prove that the cells are 0.
  for (int r = 0; r <= 2; ++r) EXPECT_EQ(ones.ringSum(1, 2, r), 0) << r;
  EXPECT_EQ(ones.ringSum(2, 2, 3), 0);
}

struct PointCase {
  const char* name;
  // Takes the matrix by reference so that a case can either change it in place or replace it with
  // a returned one.
  std::function<void(OvMatrix&)> apply;
  std::vector<int> expected;
};

TEST(OvMatrix, PointOperations) {
  const std::vector<int> input = {0, 10, 100, 250};
  // Limits worth knowing: threshold and boostAbove act strictly above their bound, so 10 and 100
  // stay below it. stretchContrast maps 0..250 to 0..255, so 100 becomes 102 and 10 becomes 10.2,
  // cut to 10. copyWhere copies only where the mask is 255, while setWhereNonZero accepts any
  // non-zero mask cell. boostAbove with gain -400 clamps at 0 instead of wrapping. setBorder
  // changes every cell here because in a one-row matrix they all lie on the border.
  const std::vector<PointCase> cases = {
      {"invert", [](OvMatrix& m) { m.invert(); }, {255, 245, 155, 5}},
      {"threshold", [](OvMatrix& m) { m.threshold(10); }, {0, 0, 255, 255}},
      {"replaceValue by low bytes", [](OvMatrix& m) { m.replaceValue(256 + 10, 7); }, {0, 7, 100, 250}},
      {"stretchContrast", [](OvMatrix& m) { m.stretchContrast(); }, {0, 10, 102, 255}},
      {"boostAbove", [](OvMatrix& m) { m.boostAbove(50, 100); }, {0, 10, 100, 255}},
      {"boostAbove beyond 200 does nothing", [](OvMatrix& m) { m.boostAbove(50, 200); }, {0, 10, 100, 250}},
      {"boostAbove with a negative gain", [](OvMatrix& m) { m.boostAbove(-400, 0); }, {0, 0, 0, 0}},
      {"setBorder", [](OvMatrix& m) { m.setBorder(3); }, {3, 3, 3, 3}},
      {"setWhereNonZero", [](OvMatrix& m) { m.setWhereNonZero(make(4, 1, {0, 1, 0, 1})); }, {0, 255, 100, 255}},
      {"copyWhere", [](OvMatrix& m) { m.copyWhere(OvMatrix(4, 1, 9), make(4, 1, {255, 1, 0, 255})); }, {9, 10, 100, 9}},
      {"addSaturated", [](OvMatrix& m) { m.addSaturated(OvMatrix(4, 1, 10)); }, {10, 20, 110, 255}},
      {"subtractClamped", [](OvMatrix& m) { m = m.subtractClamped(OvMatrix(4, 1, 20)); }, {0, 0, 80, 230}},
      {"matrix_abs_diff", [](OvMatrix& m) { m = matrix_abs_diff(m, OvMatrix(4, 1, 100)); }, {100, 90, 0, 150}},
      {"matrix_both_equal", [](OvMatrix& m) { m = matrix_both_equal(m, make(4, 1, {0, 10, 0, 0}), 10); }, {0, 255, 0, 0}},
      {"stretch of a flat matrix", [](OvMatrix& m) { m = OvMatrix(4, 1, 9); m.stretchContrast(); }, {9, 9, 9, 9}},
  };
  for (const PointCase& c : cases) {
    // A new input for each case, since the operations overwrite it.
    OvMatrix m = make(4, 1, input);
    c.apply(m);
    EXPECT_EQ(cells(m), c.expected) << c.name;
  }
  const OvMatrix m = make(4, 1, input);
  EXPECT_EQ(m.maxValue(), 250);
  EXPECT_EQ(m.minValue(), 0);
  // The searched value is cut to its low byte, so 356 finds the cell holding 100.
  EXPECT_EQ(m.countValue(256 + 100), 1);
  EXPECT_FLOAT_EQ(m.mean(), 90.0f);
  // The squared deviations from 90 sum to 8100 + 6400 + 100 + 25600 = 40200. Dividing by all 4
  // cells, not by 3, gives 10050, whose root is 100.2497.
  EXPECT_NEAR(m.stdDev(), 100.2497f, 1e-3f);
  // An empty matrix has no cells to divide by and must give 0.
  EXPECT_EQ(OvMatrix(0, 0).mean(), 0.0f);
  EXPECT_EQ(OvMatrix(0, 0).maxValue(), 0);
}

TEST(OvMatrix, BlockReduceDropsPartialBlocks) {
  OvMatrix m(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) m.at(x, y) = static_cast<uint8_t>(10 * y + x);
  // The second argument chooses the result: 1 the maximum, 0 the minimum, 2 the mean. The first
  // block covers rows and columns 0..2 and gives 22, 0 and 11; row 9 and column 9 fill no block of
  // 3 and are left out.
  const OvMatrix hi = m.blockReduce(3, 1), lo = m.blockReduce(3, 0), mean = m.blockReduce(3, 2);
  ASSERT_EQ(hi.width(), 3);
  ASSERT_EQ(hi.height(), 3);
  EXPECT_EQ(cells(hi), (std::vector<int>{22, 25, 28, 52, 55, 58, 82, 85, 88}));
  EXPECT_EQ(cells(lo), (std::vector<int>{0, 3, 6, 30, 33, 36, 60, 63, 66}));
  EXPECT_EQ(cells(mean), (std::vector<int>{11, 14, 17, 41, 44, 47, 71, 74, 77}));
  // Block sizes of 0 or larger than the matrix give an empty result instead of a division by zero
  // or a partial block.
  EXPECT_EQ(m.blockReduce(0, 1).width(), 0);
  EXPECT_EQ(m.blockReduce(11, 1).width(), 0);
}

TEST(OvMatrix, DrawLineIsTheSameFromEitherEndAndClipped) {
  // The exact row is 0.5 at column 1 and 1.5 at column 3. Both ties go to the larger row whichever
  // end the line starts from; rounding along the direction of travel would make the two drawings
  // differ.
  const OvMatrix expected = from_rows({"#....", ".##..", "...##"});
  for (auto [x0, y0, x1, y1] : {std::tuple{0, 0, 4, 2}, std::tuple{4, 2, 0, 0}}) {
    OvMatrix m(5, 3);
    m.drawLine(x0, y0, x1, y1, 255);
    EXPECT_EQ(cells(m), cells(expected)) << x0 << "," << y0;
  }
  OvMatrix steep(3, 5);
  // Columns at rows 1 and 3 are the ties 0.5 and 1.5, again taken upwards to 1 and 2. The value
  // 263 is stored as 7.
  steep.drawLine(2, 4, 0, 0, 256 + 7);  // y is the major axis; the value's low byte
  EXPECT_EQ(cells(steep), cells(from_rows({"7..", ".7.", ".7.", "..7", "..7"})));
  OvMatrix clipped(3, 3);
  // Both ends lie outside the matrix, and only the three cells inside may be written.
  clipped.drawLine(-5, 1, 10, 1, 1);
  EXPECT_EQ(cells(clipped), cells(from_rows({"...", "111", "..."})));
}

TEST(OvMatrix, CropAndBoxMeanClipToTheMatrix) {
  const OvMatrix m = make(3, 2, {1, 2, 3, 4, 5, 6});
  // Arguments are first and end column, then first and end row, with the ends excluded: columns
  // 1..2 of rows 0..1.
  EXPECT_EQ(cells(m.crop(1, 3, 0, 2)), (std::vector<int>{2, 3, 5, 6}));
  const OvMatrix beyond = m.crop(-4, 9, 1, 7);
  EXPECT_EQ(beyond.width(), 3);
  EXPECT_EQ(cells(beyond), (std::vector<int>{4, 5, 6}));
  // An end before the start gives an empty matrix, not a negative width.
  EXPECT_EQ(m.crop(2, 1, 0, 2).width(), 0);
  // Corner (0, 0): (1 + 2 + 4 + 5) / 4; centre column: 21 / 6 truncated.
  EXPECT_EQ(cells(m.boxMean(1)), (std::vector<int>{3, 3, 4, 3, 3, 4}));
}

TEST(OvMatrix, NormalizeReachesTheWantedMeanAndLeavesFlatMatricesAlone) {
  // A flat matrix has variance 0, and scaling by the wanted over the actual variance would divide
  // by it.
  OvMatrix flat(4, 4, 77);
  flat.normalize(100, 400);
  EXPECT_EQ(cells(flat), cells(OvMatrix(4, 4, 77)));
  OvMatrix m = make(4, 1, {10, 20, 30, 40});  // mean 25, variance 125
  m.normalize(100, 500);
  // The scale is sqrt(500 / 125) = 2, so a cell becomes 100 + 2 * (v - 25): 10 gives 70 and 40
  // gives 130.
  EXPECT_EQ(cells(m), (std::vector<int>{70, 90, 110, 130}));
  // Results far outside 0..255 keep their low byte through a defined
  // conversion (the sanitiser build checks it).
  OvMatrix wide = make(2, 1, {0, 2});  // mean 1, variance 1
  wide.normalize(100, 1e6f);
  // The scale is 1000, so the two cells become -900 and 1100, kept as 124 and 76. Unlike
  // addSaturated, normalize does not clamp.
  EXPECT_EQ(cells(wide), (std::vector<int>{(100 - 1000) & 0xFF, 1100 & 0xFF}));
}

TEST(OvMatrix, NeighboursAtACorner) {
  const OvMatrix m = from_rows({"12", "34"});
  const PackedPos topLeft = pack_pos(0, 0);
  // Code 0 is the cell to the right, 6 the one below and 7 the one diagonally between them; the
  // other five lie outside at this corner.
  const int inside[8] = {1, 0, 0, 0, 0, 0, 1, 1};
  const int value[8] = {2, 0, 0, 0, 0, 0, 3, 4};
  for (int code = 0; code < 8; ++code) {
    EXPECT_EQ(m.neighbourInside(code, topLeft), inside[code]) << code;
    EXPECT_EQ(m.neighbourValue(code, topLeft), value[code]) << code;
  }
  // Codes run from 0 to 7, and 8 is answered like a neighbour outside.
  EXPECT_EQ(m.neighbourInside(8, topLeft), 0);
  EXPECT_EQ(m.neighbourValue(4, pack_pos(5, 0)), 0);  // a position outside has no neighbour
  EXPECT_EQ(m.hasNeighbourValue(4, topLeft), 1);
  EXPECT_EQ(m.hasNeighbourValue(0, topLeft), 1);  // a neighbour outside reads 0
  // The 1 at the position itself does not count as its neighbour.
  EXPECT_EQ(m.hasNeighbourValue(1, topLeft), 0);
  // The sides to the right and below hold 2 and 3, so the two zeros are the sides outside the
  // matrix.
  EXPECT_EQ(m.countNeighbours4(0, topLeft), 2);
  EXPECT_EQ(matrix_neighbour_step(3, pack_pos(5, 7)), pack_pos(4, 6));
  // An unknown code gives position (0, 0), not the position passed in, so the result cannot tell a
  // caller that the code was wrong.
  EXPECT_EQ(matrix_neighbour_step(9, pack_pos(5, 7)), pack_pos(0, 0));
  // Both halves are signed 16-bit values and must be sign-extended when unpacked, because a step
  // from column or row 0 leads to -1.
  EXPECT_EQ(packed_x(pack_pos(-3, -2)), -3);
  EXPECT_EQ(packed_y(pack_pos(-3, -2)), -2);
  // The row sits in the high 16 bits and the column in the low 16.
  EXPECT_EQ(pack_pos(1, 2), 0x00020001);
}

TEST(OvMatrix, DiskFlipCopiesAndGradient) {
  OvMatrix disk(7, 7);
  // A corner is sqrt(3^2 + 3^2) = 4.24 from the centre and stays 0; its neighbour on the edge is
  // sqrt(13) = 3.6 away and is filled.
  disk.makeDisk(9);  // radius 4 from the centre (3, 3): only the corners lie beyond
  EXPECT_EQ(cells(disk), cells(from_rows({".99999.", "9999999", "9999999", "9999999", "9999999",
                                          "9999999", ".99999."})));
  OvMatrix m = make(2, 3, {1, 2, 3, 4, 5, 6});
  m.flipVertical();
  EXPECT_EQ(cells(m), (std::vector<int>{5, 6, 3, 4, 1, 2}));
  std::vector<uint8_t> buffer(6);
  // No length is passed, so the buffer must hold width * height bytes; the same goes for copyFrom.
  m.copyTo(buffer.data());
  OvMatrix back(2, 3);
  back.copyFrom(buffer.data());
  EXPECT_EQ(cells(back), cells(m));
  // A step edge: the gradient is the step on both sides of it.
  const OvMatrix step = make(4, 1, {0, 0, 90, 90});
  // Columns 1 and 2 each have neighbours that differ by 90, and the difference is not halved.
  // Columns 0 and 3 see no change, so the matrix edge adds no gradient of its own.
  EXPECT_EQ(cells(step.gradient()), (std::vector<int>{0, 90, 90, 0}));
}

// Binary mode keeps line ends as they were written. A file that cannot be opened reads as an empty
// string, which then fails the comparison.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(OvMatrix, TextAndRawFiles) {
  const std::string text = testing::TempDir() + "ovmatrix.txt";
  const std::string raw = testing::TempDir() + "ovmatrix.raw";
  const OvMatrix m = make(2, 2, {1, 200, 33, 4});
  ASSERT_TRUE(m.writeText(text));
  // Byte cells are padded to three characters and followed by a space, the last one in a row
  // included.
  EXPECT_EQ(read_file(text), "  1 200 \n 33   4 \n");
  ASSERT_TRUE(m.writeRaw(raw));
  // The raw file is just the cells, one byte each, with no header for the size: 200 is 0xC8 and 33
  // is 0x21. A reader must know the dimensions.
  EXPECT_EQ(read_file(raw), std::string("\x01\xC8\x21\x04", 4));
  OvIntMatrix n(2, 1, -7);
  ASSERT_TRUE(n.writeText(text));
  // Integer cells are padded to four characters. The path is reused, so this also shows that
  // writing replaces the old contents.
  EXPECT_EQ(read_file(text), "  -7   -7 \n");
  EXPECT_FALSE(m.writeText("/nonexistent-folder/x.txt"));
  std::remove(text.c_str());
  std::remove(raw.c_str());
}

// Goes through at() and keeps the full int, so negative numbers and numbers above 255 survive,
// unlike in the byte version.
OvIntMatrix int_make(int width, int height, const std::vector<int>& cells) {
  OvIntMatrix m(width, height);
  for (int i = 0; i < width * height; ++i) m.at(i % width, i / width) = cells[i];
  return m;
}

std::vector<int> int_cells(const OvIntMatrix& m) {
  std::vector<int> out;
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) out.push_back(m.at(x, y));
  return out;
}

TEST(OvIntMatrix, CorrelationIsUnreflectedAndLimited) {
  OvIntMatrix doubled = int_make(3, 1, {10, 100, 200});
  doubled.correlate(int_make(1, 1, {2}));
  // Results are limited to 0..255 although the cells are ints: 200 * 2 = 400 becomes 255. The next
  // case shows the lower limit, where -5 and -300 become 0.
  EXPECT_EQ(int_cells(doubled), (std::vector<int>{20, 200, 255}));
  OvIntMatrix negated = int_make(3, 1, {0, 5, 300});
  negated.correlate(int_make(1, 1, {-1}));
  EXPECT_EQ(int_cells(negated), (std::vector<int>{0, 0, 0}));
  OvIntMatrix shifted = int_make(4, 1, {1, 2, 3, 4});
  shifted.correlate(int_make(3, 1, {0, 0, 1}));  // each cell takes its right neighbour
  // The last cell has no right neighbour and gets 0, where the erosion of a byte matrix leaves
  // 255.
  EXPECT_EQ(int_cells(shifted), (std::vector<int>{2, 3, 4, 0}));
  // Two cells already add up to 4,000,000,000, above the 32-bit limit of 2,147,483,647. A wrapped
  // sum would be negative and end up as 0 instead of 255.
  OvIntMatrix huge = int_make(2, 1, {2000000000, 2000000000});
  huge.correlate(int_make(3, 1, {1, 1, 1}));  // the sum runs past 32 bits before the limit
  EXPECT_EQ(int_cells(huge), (std::vector<int>{255, 255}));
}

TEST(OvIntMatrix, QuarterTurnsAndGradients) {
  OvIntMatrix m = int_make(2, 2, {1, 2, 3, 4});
  m.rotateSquare90();
  EXPECT_EQ(int_cells(m), (std::vector<int>{2, 4, 1, 3}));  // counter-clockwise
  // A matrix that is not square is left as it was, since a quarter turn in place would change its
  // dimensions.
  OvIntMatrix notSquare = int_make(2, 1, {1, 2});
  notSquare.rotateSquare90();
  EXPECT_EQ(int_cells(notSquare), (std::vector<int>{1, 2}));

  // The middle row subtracts the left neighbour from the right one, so this kernel answers to
  // vertical edges.
  OvIntMatrix kernel = int_make(3, 3, {0, 0, 0, -1, 0, 1, 0, 0, 0});
  const std::vector<int> kernelCells = int_cells(kernel);
  OvIntMatrix edge = int_make(4, 4, {0, 0, 60, 60, 0, 0, 60, 60, 0, 0, 60, 60, 0, 0, 60, 60});
  OvIntMatrix four = edge, two = edge;
  four.gradientMagnitude4(kernel);
  // The kernel must come back as it was passed, since the next call uses it again.
  EXPECT_EQ(int_cells(kernel), kernelCells);
  two.gradientMagnitude2(kernel, 4);
  EXPECT_EQ(int_cells(kernel), kernelCells);
  // Across the edge the horizontal difference is 60 on one side; the turned
  // kernels see 60 on the other side of it or nothing.
  EXPECT_EQ(four.at(1, 1), 60);
  EXPECT_EQ(four.at(2, 1), 60);
  // Column 0 has a 0 to its right and nothing to its left, so the matrix edge gives no response
  // here.
  EXPECT_EQ(four.at(0, 1), 0);
  EXPECT_EQ(two.at(1, 1), 30);  // sqrt(60^2 / 4)
  OvIntMatrix unchanged = edge;
  // A divisor of 0 leaves the cells alone instead of dividing by it.
  unchanged.gradientMagnitude2(kernel, 0);
  EXPECT_EQ(int_cells(unchanged), int_cells(edge));
}

TEST(OvIntMatrix, FillAndCentroid) {
  OvIntMatrix m(3, 2, 5);
  EXPECT_EQ(int_cells(m), (std::vector<int>(6, 5)));
  m.fill(-1);
  EXPECT_EQ(int_cells(m), (std::vector<int>(6, -1)));
  m.at(2, 1) = 700;
  float x = 0, y = 0;
  EXPECT_TRUE(m.centroidOf(700, &x, &y));
  EXPECT_EQ(x, 2.0f);
  EXPECT_EQ(y, 1.0f);
  EXPECT_FALSE(m.centroidOf(3, &x, &y));
  // South-east of (1, 0) is (2, 1), the cell set to 700, so the integer neighbour reads the value
  // in full and not its low byte.
  EXPECT_EQ(m.neighbourValue(kStepSouthEast, pack_pos(1, 0)), 700);
}

}  // namespace
