/*
 * Implements double and complex matrices over one contiguous row-major vector, with cell-wise
 * arithmetic, statistics, clipping copies and a small least-squares solver. Negative sizes become
 * 0, and the statistics return 0 for an empty matrix. Two-matrix cell operations go through one
 * shared helper that works on the overlap of both. The solver builds a cross-product matrix with
 * the transpose and the product, then sweeps it pivot by pivot and reads the coefficients from its
 * last column.
 */
#include "extraction/OvDoubleMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Magnitudes below this count as zero, both for a divisor cell and for a sweep pivot.
constexpr double kSmallest = 1e-10;

int non_negative(int n) { return std::max(n, 0); }

}  // namespace

OvDoubleMatrix::OvDoubleMatrix(int width, int height)
    : width_(non_negative(width)), height_(non_negative(height)), cells_(static_cast<size_t>(width_) * height_, 0.0) {}

double OvDoubleMatrix::maxValue() const {
  return cells_.empty() ? 0.0 : *std::max_element(cells_.begin(), cells_.end());
}

double OvDoubleMatrix::maxPosition(int* x, int* y) const {
  // An empty matrix has no position to report, so -1, -1 tells it apart from one whose largest
  // cell is 0.
  if (cells_.empty()) {
    *x = *y = -1;
    return 0.0;
  }
  // The flat index splits back into column and row: in a matrix 5 wide, index 13 is column 3 of
  // row 2.
  const size_t i = static_cast<size_t>(std::max_element(cells_.begin(), cells_.end()) - cells_.begin());
  *x = static_cast<int>(i % width_);
  *y = static_cast<int>(i / width_);
  return cells_[i];
}

double OvDoubleMatrix::minValue() const {
  return cells_.empty() ? 0.0 : *std::min_element(cells_.begin(), cells_.end());
}

double OvDoubleMatrix::mean() const {
  if (cells_.empty()) return 0.0;
  double sum = 0.0;
  for (double v : cells_) sum += v;
  return sum / static_cast<double>(cells_.size());
}

double OvDoubleMatrix::stdDev() const {
  if (cells_.empty()) return 0.0;
  const double m = mean();
  double sum = 0.0;
  for (double v : cells_) sum += (v - m) * (v - m);
  return std::sqrt(sum / static_cast<double>(cells_.size()));
}

void OvDoubleMatrix::fill(double value) { std::fill(cells_.begin(), cells_.end(), value); }

void OvDoubleMatrix::divideBy(double value) {
  for (double& v : cells_) v /= value;
}

OvDoubleMatrix OvDoubleMatrix::dividedBy(double value) const {
  OvDoubleMatrix out = *this;
  out.divideBy(value);
  return out;
}

template <typename Op>
OvDoubleMatrix OvDoubleMatrix::cellWise(const OvDoubleMatrix& other, Op op) const {
  // Starting from a copy gives the result this matrix's size, and cells that the other matrix does
  // not cover keep their value.
  OvDoubleMatrix out = *this;
  for (int y = 0; y < std::min(height_, other.height_); ++y)
    for (int x = 0; x < std::min(width_, other.width_); ++x) out.at(x, y) = op(at(x, y), other.at(x, y));
  return out;
}

OvDoubleMatrix OvDoubleMatrix::addCells(const OvDoubleMatrix& other) const {
  return cellWise(other, [](double a, double b) { return a + b; });
}

OvDoubleMatrix OvDoubleMatrix::subtractCells(const OvDoubleMatrix& other) const {
  return cellWise(other, [](double a, double b) { return a - b; });
}

OvDoubleMatrix OvDoubleMatrix::divideCells(const OvDoubleMatrix& other) const {
  return cellWise(other, [](double a, double b) { return std::fabs(b) < kSmallest ? a : a / b; });
}

OvDoubleMatrix OvDoubleMatrix::absCells() const {
  OvDoubleMatrix out = *this;
  for (double& v : out.cells_) v = std::fabs(v);
  return out;
}

OvDoubleMatrix OvDoubleMatrix::subMatrix(int x0, int x1, int y0, int y1) const {
  x0 = std::clamp(x0, 0, width_);
  y0 = std::clamp(y0, 0, height_);
  // The end is clamped against the already clamped start, so a reversed range gives an empty
  // matrix instead of a negative size.
  x1 = std::clamp(x1, x0, width_);
  y1 = std::clamp(y1, y0, height_);
  OvDoubleMatrix out(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y) std::copy(row(y) + x0, row(y) + x1, out.row(y - y0));
  return out;
}

void OvDoubleMatrix::paste(const OvDoubleMatrix& other, int x, int y) {
  // A negative position skips the part that falls outside: pasted at y = -2, the other matrix
  // starts with its row 2.
  for (int r = std::max(0, -y); r < other.height_ && y + r < height_; ++r)
    for (int c = std::max(0, -x); c < other.width_ && x + c < width_; ++c) at(x + c, y + r) = other.at(c, r);
}

void OvDoubleMatrix::zeroDisc(float radius) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      // The centre is the cell at half the size rounded down, column 4 for a width of 8. The test
      // below is strict, so radius 1 clears just the centre cell and radius 0 clears nothing.
      const float dx = static_cast<float>(x - width_ / 2), dy = static_cast<float>(y - height_ / 2);
      if (std::sqrt(dx * dx + dy * dy) < radius) at(x, y) = 0.0;
    }
}

bool OvDoubleMatrix::writeText(const std::string& fileName) const {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName.c_str(), "w"), std::fclose);
  if (!file) return false;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) std::fprintf(file.get(), "%8.4f", at(x, y));
    std::fputc('\n', file.get());
  }
  return std::ferror(file.get()) == 0;
}

void OvDoubleMatrix::transposeInto(OvDoubleMatrix& target) const {
  // The target is resized before the cells are read, so it must be a different matrix from this
  // one.
  target = OvDoubleMatrix(height_, width_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) target.at(y, x) = at(x, y);
}

bool OvDoubleMatrix::multiply(OvDoubleMatrix& result, const OvDoubleMatrix& left, const OvDoubleMatrix& right) {
  if (left.width_ != right.height_) {
    result = OvDoubleMatrix(0, 0);
    return false;
  }
  // The product is built aside and moved in at the end, so result may be the same object as left
  // or right.
  OvDoubleMatrix out(right.width_, left.height_);
  for (int y = 0; y < left.height_; ++y)
    for (int x = 0; x < right.width_; ++x) {
      float sum = 0.0f;
      for (int k = 0; k < left.width_; ++k) sum += static_cast<float>(left.at(k, y) * right.at(x, k));
      out.at(x, y) = sum;
    }
  result = std::move(out);
  return true;
}

// Replaces pivot k's row and column in place so that sweeping further pivots solves for them. For
// rows (2, 1) and (1, 3), sweeping pivot 0 gives (0.5, 0.5) and (-0.5, 2.5).
bool OvDoubleMatrix::sweep(int k) {
  if (width_ != height_ || k < 0 || k >= width_ || std::fabs(at(k, k)) < kSmallest) return false;
  // The pivot is saved first because dividing its row overwrites it with 1, and both column k and
  // the final reciprocal still need it.
  const float a = static_cast<float>(at(k, k));
  double* pivotRow = row(k);
  for (int c = 0; c < width_; ++c) pivotRow[c] /= a;
  for (int j = 0; j < height_; ++j) {
    if (j == k) continue;
    // Saved before the row update, which cancels this cell to about 0 while its old value is still
    // needed.
    const float b = static_cast<float>(at(k, j));
    for (int c = 0; c < width_; ++c) at(c, j) -= b * pivotRow[c];
    at(k, j) = -b / a;
  }
  at(k, k) = 1.0f / a;
  return true;
}

// For the column (1, 2) and b = (2, 4) the cross-products are rows (5, 10) and (10, 20); sweeping
// pivot 0 turns the first row's last cell into the coefficient 2. The result is emptied before the
// inputs are read, so it must not be one of them.
bool OvDoubleMatrix::leastSquares(OvDoubleMatrix& result, const OvDoubleMatrix& a, const OvDoubleMatrix& b) {
  const int p = a.width_, n = a.height_;
  result = OvDoubleMatrix(0, 0);
  if (b.width_ != 1 || b.height_ != n || p == 0) return false;
  // The columns of a and b as rows, one above the other; their cross-product
  // matrix, swept on a's pivots, holds the coefficients in b's column.
  OvDoubleMatrix stacked(n, p + 1);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < p; ++c) stacked.at(r, c) = a.at(c, r);
    stacked.at(r, p) = b.at(0, r);
  }
  OvDoubleMatrix columns(0, 0), cross(0, 0);
  stacked.transposeInto(columns);
  multiply(cross, stacked, columns);
  // Only a's p pivots are swept; b's own pivot stays untouched. Columns of a that depend on each
  // other can bring a pivot down to zero, which ends the solve with an empty result.
  for (int k = 0; k < p; ++k)
    if (!cross.sweep(k)) return false;
  result = OvDoubleMatrix(1, p);
  for (int k = 0; k < p; ++k) result.at(0, k) = cross.at(p, k);
  return true;
}

OvComplexMatrix::OvComplexMatrix(int width, int height)
    : width_(non_negative(width)),
      height_(non_negative(height)),
      cells_(static_cast<size_t>(width_) * height_, ComplexCell{0.0, 0.0}) {}

void OvComplexMatrix::fill(double re, double im) { std::fill(cells_.begin(), cells_.end(), ComplexCell{re, im}); }

OvComplexMatrix OvComplexMatrix::transpose() const {
  OvComplexMatrix out(height_, width_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.at(y, x) = at(x, y);
  return out;
}

void OvComplexMatrix::transposeInPlace() {
  if (width_ != height_) return;
  // Visiting only the cells below the diagonal swaps each pair once; a full scan would swap
  // everything back.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < y; ++x) std::swap(at(x, y), at(y, x));
}
