/*
 * Provides the row-major float matrices behind the sample ranking and the alignment fits. Creation
 * and release are paired, the grid helpers do the window and text work, and the least-squares
 * solver chains transpose, multiply and pivot steps from this same set of functions. Functions
 * returning a matrix hand its ownership to the caller.
 */
#include "enrolment/FloatMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "enrolment/RowGrid.h"

namespace enrol {
namespace {

// Both factors are widened first, so the product is not computed in 32 bits.
size_t value_count(const FloatMatrix& m) { return static_cast<size_t>(m.columns) * static_cast<size_t>(m.rows); }

detail::RowGrid<const float> grid(const FloatMatrix& m) { return {m.rowTable, m.columns, m.rows}; }
detail::RowGrid<float> grid(FloatMatrix& m) { return {m.rowTable, m.columns, m.rows}; }

}  // namespace

FloatMatrix* mat_new(int columns, int rows) {
  if (!detail::grid_size_allowed(columns, rows)) return nullptr;
  std::unique_ptr<FloatMatrix> matrix(new FloatMatrix);
  detail::allocate_grid(columns, rows, matrix->data, matrix->rowTable);
  matrix->columns = columns;
  matrix->rows = rows;
  return matrix.release();
}

void mat_free(FloatMatrix* matrix) {
  if (matrix == nullptr) return;
  delete[] matrix->data;
  delete[] matrix->rowTable;
  delete matrix;
}

void mat_fill(FloatMatrix& matrix, float value) { std::fill_n(matrix.data, value_count(matrix), value); }

FloatMatrix* mat_transpose(const FloatMatrix& matrix) {
  FloatMatrix* out = mat_new(matrix.rows, matrix.columns);
  for (int r = 0; r < matrix.rows; ++r) {
    for (int c = 0; c < matrix.columns; ++c) out->at(c, r) = matrix.at(r, c);
  }
  return out;
}

FloatMatrix* mat_multiply(const FloatMatrix& a, const FloatMatrix& b) {
  if (a.columns != b.rows) return nullptr;
  FloatMatrix* out = mat_new(b.columns, a.rows);
  if (out == nullptr) return nullptr;  // a product too large to hold
  for (int i = 0; i < a.rows; ++i) {
    for (int j = 0; j < b.columns; ++j) {
      float sum = 0;
      for (int k = 0; k < a.columns; ++k) sum += a.at(i, k) * b.at(k, j);
      out->at(i, j) = sum;
    }
  }
  return out;
}

// For rows [2 1] and [1 1], step 0 leaves [0.5 0.5] and [-0.5 0.5], and step 1 leaves [1 -1] and
// [-1 2], which is the inverse.
bool mat_invert_pivot(FloatMatrix& m, int k) {
  if (k < 0 || k >= m.rows || k >= m.columns) return false;
  const float p = m.at(k, k);
  // The finite test is needed beside the magnitude test, because a NaN compares false with 1e-10
  // and would pass as a pivot.
  if (!std::isfinite(p) || std::fabs(p) < 1e-10) return false;
  for (int j = 0; j < m.columns; ++j) m.at(k, j) /= p;
  for (int i = 0; i < m.rows; ++i) {
    if (i == k) continue;
    // Saved before the inner loop, which reduces this very element to f - f x 1 = 0; the saved
    // value then gives the inverse's entry -f / p.
    const float f = m.at(i, k);
    for (int j = 0; j < m.columns; ++j) m.at(i, j) -= f * m.at(k, j);
    m.at(i, k) = -f / p;
  }
  m.at(k, k) = 1 / p;
  return true;
}

FloatMatrix* mat_least_squares(const FloatMatrix& a, const FloatMatrix& b, SolveStatus* status) {
  SolveStatus ignored;
  SolveStatus& result = status != nullptr ? *status : ignored;
  // Set ahead of the checks, so the early return already carries the right status.
  result = SolveStatus::kSizeMismatch;
  const size_t width = static_cast<size_t>(a.columns) + 1;  // of the normal equations
  // Bounds the two largest matrices, the normal equations and the design, before either is
  // created, since the results below are used without a null test.
  if (b.columns != 1 || b.rows != a.rows || width * width > detail::kMaxGridValues || width * a.rows > detail::kMaxGridValues) {
    return nullptr;
  }
  const int m = a.rows, p = a.columns;
  // P = [A B] (m x (p + 1)), Q = P transposed, S = Q P = [A'A A'B; B'A B'B].
  FloatMatrixPtr design(mat_new(p + 1, m));
  for (int r = 0; r < m; ++r) {
    std::copy_n(a.rowTable[r], p, design->rowTable[r]);
    design->at(r, p) = b.at(r, 0);
  }
  const FloatMatrixPtr transposed(mat_transpose(*design));
  const FloatMatrixPtr normal(mat_multiply(*transposed, *design));
  bool refused = false;
  // The compound assignment does not short-circuit, so the remaining pivots are still taken after
  // one is refused.
  for (int k = 0; k < p; ++k) refused |= !mat_invert_pivot(*normal, k);
  FloatMatrix* solution = mat_new(1, p);
  bool finite = true;
  for (int r = 0; r < p; ++r) {
    // After the pivots the last column of the first p rows holds the solution. For a = (1, 1) and
    // b = (2, 4) the first row [2 6] becomes [0.5 3], and x = 3 is the mean.
    solution->at(r, 0) = normal->at(r, p);
    finite = finite && std::isfinite(solution->at(r, 0));
  }
  result = refused ? SolveStatus::kPivotRefused : finite ? SolveStatus::kSolved : SolveStatus::kNotFinite;
  return solution;
}

float mat_max(const FloatMatrix& matrix) {
  int column = 0, row = 0;
  return mat_argmax(matrix, &column, &row);
}

float mat_argmax(const FloatMatrix& matrix, int* column, int* row) {
  const size_t count = value_count(matrix);
  if (count == 0) {
    *column = *row = -1;
    return -std::numeric_limits<float>::infinity();
  }
  size_t best = 0;
  for (size_t i = 1; i < count; ++i) {
    // The strict comparison keeps the earliest of equal values. The flat index is split
    // afterwards: with 4 columns, index 6 is column 2 of row 1.
    if (matrix.data[i] > matrix.data[best]) best = i;
  }
  *column = static_cast<int>(best % matrix.columns);
  *row = static_cast<int>(best / matrix.columns);
  return matrix.data[best];
}

FloatMatrix* mat_crop(const FloatMatrix& matrix, int c0, int c1, int r0, int r1) {
  // Checked first, so the differences below are valid sizes. The upper ends are exclusive: c0 = 2
  // and c1 = 5 give 3 columns.
  if (!detail::window_inside(matrix.columns, matrix.rows, c0, c1, r0, r1)) return nullptr;
  FloatMatrix* out = mat_new(c1 - c0, r1 - r0);
  detail::copy_window(grid(matrix), c0, c1, r0, r1, grid(*out));
  return out;
}

void mat_paste(FloatMatrix& destination, const FloatMatrix& source, int column, int row) {
  detail::paste_clipped(grid(destination), grid(source), column, row);
}

int mat_write_text(const FloatMatrix& matrix, const std::string& fileName) {
  return detail::write_text(grid(matrix), fileName, "%8.4f ");
}

}  // namespace enrol
