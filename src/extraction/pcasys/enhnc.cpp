// Enhancement: each 16 x 16 square is rebuilt from the spectrum of the 32 x 32
// window around it, band-passed and with every kept coefficient raised in
// power, then rescaled so that the window's largest swing spans 1..255.
// Ridges stay dark: the phases are kept.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "extraction/OvDoubleMatrix.h"
#include "extraction/enhance/Fft32.h"
#include "extraction/pcasys/pcasys_stages.h"

namespace pcasys {

namespace {

constexpr int kWindow = Fft32::kSize;
constexpr int kSquare = 16;
constexpr int kBorder = 16;
// A window whose band-passed values all stay below this is flat: without it
// the rounding residue of a uniform window would be stretched to 1..255.
constexpr double kFlat = 1e-6;

// Signed frequency of transform index i: -16..15 cycles per window.
int signed_frequency(int i) { return i < kWindow / 2 ? i : i - kWindow; }

// Which coefficients pass: k = (16 - |u|)^2 + (16 - |v|)^2 in rr1..rr2. It
// is the squared distance from the corner of the folded spectrum, so the
// mean and the lowest frequencies go, and so do the highest diagonal ones.
bool passes(int u, int v, const PcasysParams::Enhnc& p) {
  const int a = kWindow / 2 - std::abs(u), b = kWindow / 2 - std::abs(v);
  const int k = a * a + b * b;
  return k >= p.rr1 && k <= p.rr2;
}

void transform_2d(OvComplexMatrix& window, void (*transform)(ComplexCell*)) {
  for (int y = 0; y < kWindow; ++y) transform(window.row(y));
  window.transposeInPlace();
  for (int y = 0; y < kWindow; ++y) transform(window.row(y));
  window.transposeInPlace();
}

}  // namespace

Raster8 enhnc(const Raster8& image, const PcasysParams::Enhnc& p) {
  Raster8 out(image.width, image.height, 0);
  const int rows = (image.height - 2 * kBorder) / kSquare, cols = (image.width - 2 * kBorder) / kSquare;
  if (image.width < kWindow || image.height < kWindow) return out;
  OvComplexMatrix window(kWindow, kWindow);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // The window centred on the square, moved inside the image where it
      // would stick out.
      const int sx = kBorder + kSquare * c, sy = kBorder + kSquare * r;
      const int wx = std::clamp(sx - kSquare / 2, 0, image.width - kWindow);
      const int wy = std::clamp(sy - kSquare / 2, 0, image.height - kWindow);
      for (int y = 0; y < kWindow; ++y) {
        for (int x = 0; x < kWindow; ++x) window.at(x, y) = {static_cast<double>(image.at(wx + x, wy + y)), 0.0};
      }
      transform_2d(window, &Fft32::forward);
      for (int y = 0; y < kWindow; ++y) {
        for (int x = 0; x < kWindow; ++x) {
          ComplexCell& f = window.at(x, y);
          if (!passes(signed_frequency(x), signed_frequency(y), p)) {
            f = {0.0, 0.0};
            continue;
          }
          const double gain = std::pow(f.re * f.re + f.im * f.im, p.pow);
          f.re *= gain;
          f.im *= gain;
        }
      }
      transform_2d(window, &Fft32::backward);
      double m = 0;
      for (int y = 0; y < kWindow; ++y) {
        for (int x = 0; x < kWindow; ++x) m = std::max(m, std::fabs(window.at(x, y).re));
      }
      for (int y = 0; y < kSquare; ++y) {
        for (int x = 0; x < kSquare; ++x) {
          const double v = window.at(sx - wx + x, sy - wy + y).re;
          out.at(sx + x, sy + y) = m > kFlat ? static_cast<uint8_t>(127.0 / m * v + 128.5) : 128;
        }
      }
    }
  }
  return out;
}

}  // namespace pcasys
