#include "extraction/enhance/RealSpectrum32.h"

#include "extraction/enhance/Fft32.h"

#include <algorithm>

// Rows 2j and 2j + 1 go in as one complex row a + ib. Its transform Z holds
// both: A[k] = (Z[k] + conj Z[-k]) / 2 and B[k] = (Z[k] - conj Z[-k]) / 2i.
// Both passes' scale of 1/32 is applied once, on the way in: scaling by a
// power of two is exact, so the values are those of scaling each pass.
void RealSpectrum32::forward(const RealWindow32& window) {
  constexpr double kHalfScale = 0.5 / (kN * kN);
  std::array<ComplexCell, kN> z;
  for (int r = 0; r < kN; r += 2) {
    const double* a = &window[static_cast<size_t>(r) * kN];
    const double* b = a + kN;
    for (int n = 0; n < kN; ++n) z[n] = {a[n] * kHalfScale, b[n] * kHalfScale};
    Fft32::forward(z.data());
    for (int k = 0; k < kColumns; ++k) {
      const ComplexCell p = z[k], q = z[(kN - k) & (kN - 1)];
      columns_[k][r] = {p.re + q.re, p.im - q.im};
      columns_[k][r + 1] = {p.im + q.im, q.re - p.re};
    }
  }
  for (auto& column : columns_) Fft32::forward(column.data());
}

// The columns go back first; each row's spectrum is then completed by its
// mirror (G[32 - k] = conj G[k]) and two rows share one complex transform as
// a + ib, whose real and imaginary parts come out as the two rows.
void RealSpectrum32::backward(RealWindow32& window) const {
  std::array<std::array<ComplexCell, kN>, kColumns> g = columns_;
  for (auto& column : g) Fft32::backward(column.data());
  std::array<ComplexCell, kN> z;
  for (int r = 0; r < kN; r += 2) {
    for (int k = 0; k < kColumns; ++k) z[k] = {g[k][r].re - g[k][r + 1].im, g[k][r].im + g[k][r + 1].re};
    for (int k = kColumns; k < kN; ++k) {
      const ComplexCell& a = g[kN - k][r];
      const ComplexCell& b = g[kN - k][r + 1];
      z[k] = {a.re + b.im, b.re - a.im};  // conj a + i conj b
    }
    Fft32::backward(z.data());
    double* a = &window[static_cast<size_t>(r) * kN];
    double* b = a + kN;
    for (int n = 0; n < kN; ++n) {
      a[n] = z[n].re;
      b[n] = z[n].im;
    }
  }
}

double RealSpectrum32::peakSquaredMagnitude() const {
  // Four running maxima keep the comparisons independent of each other.
  const ComplexCell* c = columns_[0].data();
  double top[4] = {0, 0, 0, 0};
  for (int i = 1; i < kN; ++i) top[i & 3] = std::max(top[i & 3], c[i].re * c[i].re + c[i].im * c[i].im);
  for (int i = kN; i < kColumns * kN; i += 4)
    for (int j = 0; j < 4; ++j) top[j] = std::max(top[j], c[i + j].re * c[i + j].re + c[i + j].im * c[i + j].im);
  return std::max(std::max(top[0], top[1]), std::max(top[2], top[3]));
}

double RealSpectrum32::squaredMagnitude(int column, int row) const {
  const ComplexCell& c =
      column < kColumns ? columns_[column][row] : columns_[kN - column][(kN - row) & (kN - 1)];
  return c.re * c.re + c.im * c.im;
}
