#include "extraction/OvDoubleMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

OvDoubleMatrix make(int width, int height, const std::vector<double>& cells) {
  OvDoubleMatrix m(width, height);
  for (int i = 0; i < width * height; ++i) m.at(i % width, i / width) = cells[i];
  return m;
}

std::vector<double> cells(const OvDoubleMatrix& m) {
  std::vector<double> out;
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) out.push_back(m.at(x, y));
  return out;
}

TEST(OvComplexMatrix, TransposeSwapsColumnsAndRows) {
  OvComplexMatrix m(2, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) m.at(x, y) = {10.0 * x + y, -1.0 * y};
  const OvComplexMatrix t = m.transpose();
  ASSERT_EQ(t.width(), 3);
  ASSERT_EQ(t.height(), 2);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(t.at(y, x).re, m.at(x, y).re);
      EXPECT_EQ(t.at(y, x).im, m.at(x, y).im);
    }
  OvComplexMatrix square(3, 3);
  square.at(2, 0) = {5, 6};
  square.transposeInPlace();
  EXPECT_EQ(square.at(0, 2).re, 5);
  EXPECT_EQ(square.at(0, 2).im, 6);
  EXPECT_EQ(square.at(2, 0).re, 0);
  square.fill(1, -2);
  EXPECT_EQ(square.at(1, 1).im, -2);
}

TEST(OvDoubleMatrix, ExtremesAndStatistics) {
  const OvDoubleMatrix negative = make(3, 2, {-5, -0.5, -7, -0.5, -9, -2});
  EXPECT_EQ(negative.maxValue(), -0.5);
  EXPECT_EQ(negative.minValue(), -9);
  int x = 0, y = 0;
  EXPECT_EQ(negative.maxPosition(&x, &y), -0.5);
  EXPECT_EQ(x, 1);  // the first of the two in row order
  EXPECT_EQ(y, 0);
  const OvDoubleMatrix m = make(2, 2, {1, 3, 5, 7});
  EXPECT_DOUBLE_EQ(m.mean(), 4);
  EXPECT_DOUBLE_EQ(m.stdDev(), std::sqrt(5.0));
  EXPECT_EQ(OvDoubleMatrix(0, 0).maxValue(), 0);
}

TEST(OvDoubleMatrix, CellWiseArithmetic) {
  const OvDoubleMatrix a = make(3, 1, {6, -4, 2});
  const OvDoubleMatrix b = make(3, 1, {2, 1e-11, -1});
  EXPECT_EQ(cells(a.addCells(b)), (std::vector<double>{8, -4 + 1e-11, 1}));
  EXPECT_EQ(cells(a.subtractCells(b)), (std::vector<double>{4, -4 - 1e-11, 3}));
  EXPECT_EQ(cells(a.divideCells(b)), (std::vector<double>{3, -4, -2}));  // a divisor near 0 keeps the dividend
  EXPECT_EQ(cells(a.absCells()), (std::vector<double>{6, 4, 2}));
  EXPECT_EQ(cells(a.dividedBy(2)), (std::vector<double>{3, -2, 1}));
  OvDoubleMatrix filled(2, 1);
  filled.fill(1.5);
  EXPECT_EQ(cells(filled), (std::vector<double>{1.5, 1.5}));
}

TEST(OvDoubleMatrix, PartsPasteAndDisc) {
  const OvDoubleMatrix m = make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(cells(m.subMatrix(1, 3, 1, 9)), (std::vector<double>{5, 6, 8, 9}));
  OvDoubleMatrix canvas(3, 3);
  canvas.paste(make(2, 2, {1, 2, 3, 4}), 2, -1);  // only the bottom-left cell lands
  EXPECT_EQ(cells(canvas), (std::vector<double>{0, 0, 3, 0, 0, 0, 0, 0, 0}));
  OvDoubleMatrix disc = make(3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1});
  disc.zeroDisc(1.1f);  // the centre and its four neighbours
  EXPECT_EQ(cells(disc), (std::vector<double>{1, 0, 1, 0, 0, 0, 1, 0, 1}));
  OvDoubleMatrix t(0, 0);
  make(2, 1, {1, 2}).transposeInto(t);
  EXPECT_EQ(t.width(), 1);
  EXPECT_EQ(cells(t), (std::vector<double>{1, 2}));
}

TEST(OvDoubleMatrix, MultiplyAccumulatesInSinglePrecision) {
  OvDoubleMatrix product(0, 0);
  ASSERT_TRUE(OvDoubleMatrix::multiply(product, make(2, 1, {1, 2}), make(1, 2, {3, 4})));
  EXPECT_EQ(cells(product), (std::vector<double>{11}));
  // 2^24 + 1 is not a float: the sum loses the 1.
  ASSERT_TRUE(OvDoubleMatrix::multiply(product, make(2, 1, {16777216, 1}), make(1, 2, {1, 1})));
  EXPECT_EQ(cells(product), (std::vector<double>{16777216}));
  EXPECT_FALSE(OvDoubleMatrix::multiply(product, make(2, 1, {1, 2}), make(1, 3, {1, 2, 3})));
  EXPECT_EQ(product.width(), 0);
}

TEST(OvDoubleMatrix, SweepRefusesAVanishingPivot) {
  OvDoubleMatrix m = make(2, 2, {1e-11, 1, 1, 2});
  EXPECT_FALSE(m.sweep(0));
  EXPECT_EQ(cells(m), (std::vector<double>{1e-11, 1, 1, 2}));
  EXPECT_FALSE(m.sweep(2));
  // Both pivots of a symmetric matrix give its inverse.
  OvDoubleMatrix s = make(2, 2, {2, 1, 1, 1});
  ASSERT_TRUE(s.sweep(0));
  ASSERT_TRUE(s.sweep(1));
  const std::vector<double> inverse = {1, -1, -1, 2};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(cells(s)[i], inverse[i], 1e-6) << i;
}

TEST(OvDoubleMatrix, LeastSquaresFindsALine) {
  // y = 2x + 1 from a constant column and x.
  const OvDoubleMatrix a = make(2, 4, {1, 0, 1, 1, 1, 2, 1, 3});
  const OvDoubleMatrix b = make(1, 4, {1, 3, 5, 7});
  OvDoubleMatrix coefficients(0, 0);
  ASSERT_TRUE(OvDoubleMatrix::leastSquares(coefficients, a, b));
  ASSERT_EQ(coefficients.height(), 2);
  EXPECT_NEAR(coefficients.at(0, 0), 1.0, 1e-5);
  EXPECT_NEAR(coefficients.at(0, 1), 2.0, 1e-5);
  EXPECT_FALSE(OvDoubleMatrix::leastSquares(coefficients, a, make(1, 3, {1, 2, 3})));
}

}  // namespace
