#pragma once
#include <cstddef>
#include <string>
#include <vector>

// One complex value with the layout of an FFTW complex number: real part,
// then imaginary part, both doubles.
struct ComplexCell {
  double re;
  double im;
};

// A matrix of doubles, row after row, top row first; cell (x, y) is column x
// of row y. Cells start at 0. Operations on two matrices read nothing outside
// either.
class OvDoubleMatrix {
 public:
  OvDoubleMatrix(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  double* row(int y) { return cells_.data() + static_cast<size_t>(y) * width_; }
  const double* row(int y) const { return cells_.data() + static_cast<size_t>(y) * width_; }
  double& at(int x, int y) { return row(y)[x]; }
  double at(int x, int y) const { return row(y)[x]; }

  // Largest and smallest cell; 0 for an empty matrix. maxPosition reports the
  // first largest cell in row order.
  double maxValue() const;
  double maxPosition(int* x, int* y) const;
  double minValue() const;
  double mean() const;
  double stdDev() const;  // population standard deviation
  void fill(double value);
  void divideBy(double value);
  OvDoubleMatrix dividedBy(double value) const;
  OvDoubleMatrix addCells(const OvDoubleMatrix& other) const;
  OvDoubleMatrix subtractCells(const OvDoubleMatrix& other) const;
  // Where the divisor's magnitude is below 1e-10 the cell keeps the dividend.
  OvDoubleMatrix divideCells(const OvDoubleMatrix& other) const;
  OvDoubleMatrix absCells() const;
  // Columns x0..x1 - 1 of rows y0..y1 - 1, clipped to the matrix.
  OvDoubleMatrix subMatrix(int x0, int x1, int y0, int y1) const;
  // The other matrix with its top-left cell at (x, y), clipped.
  void paste(const OvDoubleMatrix& other, int x, int y);
  void zeroDisc(float radius);
  bool writeText(const std::string& fileName) const;
  void transposeInto(OvDoubleMatrix& target) const;

  // result = left x right, each sum accumulated in single precision; false
  // (and result empty) when the inner sizes differ.
  static bool multiply(OvDoubleMatrix& result, const OvDoubleMatrix& left, const OvDoubleMatrix& right);
  // One Gauss-Jordan sweep on pivot k of a square matrix; false, and nothing
  // changed, when the pivot's magnitude is below 1e-10 or k is not a pivot.
  bool sweep(int k);
  // Least-squares coefficients (one per column of a) of the single column b
  // on the columns of a, as a column; false when the sizes do not fit or a
  // pivot vanishes.
  static bool leastSquares(OvDoubleMatrix& result, const OvDoubleMatrix& a, const OvDoubleMatrix& b);

 private:
  template <typename Op>
  OvDoubleMatrix cellWise(const OvDoubleMatrix& other, Op op) const;

  int width_;
  int height_;
  std::vector<double> cells_;
};

// A matrix of complex cells; each row is a contiguous run of ComplexCell, as
// a transform takes it. Cells start at 0.
class OvComplexMatrix {
 public:
  OvComplexMatrix(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  ComplexCell* row(int y) { return cells_.data() + static_cast<size_t>(y) * width_; }
  const ComplexCell* row(int y) const { return cells_.data() + static_cast<size_t>(y) * width_; }
  ComplexCell& at(int x, int y) { return row(y)[x]; }
  const ComplexCell& at(int x, int y) const { return row(y)[x]; }

  void fill(double re, double im);
  OvComplexMatrix transpose() const;
  void transposeInPlace();  // square matrices only; others stay as they are

 private:
  int width_;
  int height_;
  std::vector<ComplexCell> cells_;
};
