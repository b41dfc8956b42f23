#pragma once
#include <array>

#include "extraction/OvDoubleMatrix.h"

// A real 32 x 32 window, row after row.
using RealWindow32 = std::array<double, 32 * 32>;

// The two-dimensional transform of a real 32 x 32 window with half the work
// of a complex one: two real rows share one complex row transform, and only
// the columns 0..16 of the spectrum are transformed and kept, since column
// 32 - k is the conjugate mirror of column k. Values and scale are those of
// fft_2d: rows first, then columns; forward scaled by 1/1024, backward not.
class RealSpectrum32 {
 public:
  static constexpr int kN = 32;
  static constexpr int kColumns = kN / 2 + 1;

  void forward(const RealWindow32& window);
  // The real window whose spectrum this is (unscaled); valid for spectra
  // with the mirror symmetry of a real window's, which filters that depend on
  // the magnitude alone keep.
  void backward(RealWindow32& window) const;

  // Coefficient of column 0..16, row 0..31 (column frequency, row frequency);
  // the columns lie one after the other, each a run of 32 cells.
  ComplexCell& at(int column, int row) { return columns_[column][row]; }
  const ComplexCell& at(int column, int row) const { return columns_[column][row]; }
  // Squared magnitude of any coefficient, columns 17..31 through their mirrors.
  double squaredMagnitude(int column, int row) const;
  // The largest squared magnitude but that of the mean (row 0, column 0).
  double peakSquaredMagnitude() const;

 private:
  // One contiguous run of columns: the peak reads them as one array.
  std::array<std::array<ComplexCell, kN>, kColumns> columns_;
  static_assert(sizeof(std::array<std::array<ComplexCell, kN>, kColumns>) == sizeof(ComplexCell) * kN * kColumns);
};
