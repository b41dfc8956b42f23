#pragma once
// Single-precision matrices of the consolidation library: the ranking table
// of pairwise sample scores and the least-squares fits of the alignment.
//
// Plain record with paired create and free functions, like the image
// records (ByteImage.h): sizes are checked in size_t and a refused size gives
// null; running out of memory throws std::bad_alloc; functions that return a
// matrix return a new record that the caller releases with `mat_free` (or
// hands to a `FloatMatrixPtr`).
#include <cstdint>
#include <memory>
#include <string>

namespace enrol {

struct FloatMatrix {
  int32_t columns = 0;
  int32_t rows = 0;
  float* data = nullptr;       // columns x rows values, row after row
  float** rowTable = nullptr;  // rows entries, each the first value of its row

  FloatMatrix() = default;
  FloatMatrix(const FloatMatrix&) = delete;
  FloatMatrix& operator=(const FloatMatrix&) = delete;

  // Element (row r, column c).
  float& at(int r, int c) { return rowTable[r][c]; }
  float at(int r, int c) const { return rowTable[r][c]; }
};

// Uninitialised values; null for a negative size or more than 2^31 - 1
// values.
FloatMatrix* mat_new(int columns, int rows);
// Releases values, row table and record; null is ignored.
void mat_free(FloatMatrix* matrix);
void mat_fill(FloatMatrix& matrix, float value);
// rows x columns matrix with out(c, r) = in(r, c).
FloatMatrix* mat_transpose(const FloatMatrix& matrix);
// a x b, summing a(i, k) b(k, j) in single precision over increasing k; null
// unless a's columns equal b's rows (or when the product is too large).
FloatMatrix* mat_multiply(const FloatMatrix& a, const FloatMatrix& b);
// One Gauss-Jordan step on the diagonal element (k, k), in place; applied for
// k = 0 .. n - 1 to an invertible n x n matrix it leaves the inverse. Rows are
// never exchanged. false, with the matrix unchanged, when the pivot is below
// 1e-10 in magnitude or not finite, or (k, k) is not an element.
bool mat_invert_pivot(FloatMatrix& matrix, int k);

enum class SolveStatus {
  kSolved,        // every pivot taken and every value finite
  kPivotRefused,  // a pivot was below 1e-10: A has no full column rank (or nearly)
  kNotFinite,     // a value of the result is infinite or NaN
  kSizeMismatch,  // b is not one column of a's row count; no result
};

// Least-squares solution x of a x = b (b one column with a's rows) as a
// column of a's `columns` values: pivots the normal equations
// [a'a a'b; b'a b'b] on their first a.columns diagonal elements. A refused
// pivot is passed over, so the column is then not a solution: callers check
// `status`, which is always set. kSolved does not promise a well-conditioned
// system: rounding in single precision can leave a nearly singular pivot
// above 1e-10, so callers that need an invertible result test it too. On
// exact affine correspondences over a 700 x 700 frame the fitted map places
// the points within 0.002 px.
FloatMatrix* mat_least_squares(const FloatMatrix& a, const FloatMatrix& b, SolveStatus* status);

// Largest element, starting from the first; -infinity for an empty matrix.
float mat_max(const FloatMatrix& matrix);
// Largest element and its column and row; the first in row order wins ties.
// An empty matrix gives -infinity at (-1, -1).
float mat_argmax(const FloatMatrix& matrix, int* column, int* row);
// Columns c0 .. c1 - 1 of rows r0 .. r1 - 1; null unless they lie inside.
FloatMatrix* mat_crop(const FloatMatrix& matrix, int c0, int c1, int r0, int r1);
// Copies the source into the destination at (column, row), clipped on every
// side.
void mat_paste(FloatMatrix& destination, const FloatMatrix& source, int column, int row);
// Writes the matrix as text (each value as "%8.4f ", a newline after each
// row); 0 when the file cannot be written.
int mat_write_text(const FloatMatrix& matrix, const std::string& fileName);

struct FloatMatrixFree {
  void operator()(FloatMatrix* matrix) const { mat_free(matrix); }
};
using FloatMatrixPtr = std::unique_ptr<FloatMatrix, FloatMatrixFree>;

}  // namespace enrol
