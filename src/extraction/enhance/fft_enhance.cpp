#include "extraction/enhance/fft_enhance.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "extraction/enhance/Fft32.h"
#include "extraction/enhance/RealSpectrum32.h"
#include "templates/GeometryMath.h"

namespace {

constexpr int kN = kFftWindow;
constexpr int kStep = kN / 4;              // block side
constexpr int kMargin = (kN - kStep) / 2;  // window cells before the block
constexpr int kDilation = 11;              // side of the mask's dilation element
constexpr int kMinForeground = kN * kN / 3;
constexpr int kBrightMean = 60;

// Spectrum cells (row, column) of one or two cycles per window along an axis.
constexpr int kLowFrequencyCells[8][2] = {{0, 1}, {1, 0}, {0, 31}, {31, 0}, {0, 2}, {2, 0}, {0, 30}, {30, 0}};

// A block is low-frequency when one of those cells lies within 1 of the
// spectrum's peak, the mean (row 0, column 0) left out.
bool low_frequency(const RealSpectrum32& spectrum) {
  const double peak = std::sqrt(spectrum.peakSquaredMagnitude());
  for (const auto& cell : kLowFrequencyCells)
    if (peak - std::sqrt(spectrum.squaredMagnitude(cell[1], cell[0])) <= 1.0) return true;
  return false;
}

// F |F|^exponent. The gains are found in a pass of their own over a plain
// array, so that the square roots of the pipeline's exponent 0.5 run two at
// a time.
void raise_coefficients(RealSpectrum32& spectrum, double exponent) {
  constexpr int kCount = RealSpectrum32::kColumns * kN;
  ComplexCell* cells = &spectrum.at(0, 0);
  std::array<double, kCount> gain;
  for (int i = 0; i < kCount; ++i) gain[i] = cells[i].re * cells[i].re + cells[i].im * cells[i].im;
  if (exponent == 0.5)
    for (double& g : gain) g = std::sqrt(std::sqrt(g));
  else
    for (double& g : gain) g = std::pow(g, exponent / 2);
  for (int i = 0; i < kCount; ++i) {
    cells[i].re *= gain[i];
    cells[i].im *= gain[i];
  }
}

// The window of the block at (bx, by): image pixels, and at positions outside
// the image either the nearest edge pixel (clamp) or `outside`. Returns the
// sum of the window's values.
double fill_window(const OvMatrix& image, int bx, int by, bool clamp, double outside, RealWindow32& window) {
  const int w = image.width(), h = image.height();
  const int x0 = bx - kMargin, y0 = by - kMargin;
  // Columns [left, right) of the window lie inside the image.
  const int left = std::max(0, -x0), right = std::min(kN, w - x0);
  double sum = 0.0;
  for (int r = 0; r < kN; ++r) {
    double* cells = &window[static_cast<size_t>(r) * kN];
    const int y = y0 + r;
    if (!clamp && (y < 0 || y >= h)) {
      std::fill(cells, cells + kN, outside);
      sum += outside * kN;
      continue;
    }
    const uint8_t* pixels = image.row(std::clamp(y, 0, h - 1));
    int rowSum = 0;
    for (int c = left; c < right; ++c) {
      cells[c] = pixels[x0 + c];
      rowSum += pixels[x0 + c];
    }
    const double before = clamp ? pixels[x0 + left] : outside;
    const double after = clamp ? pixels[x0 + right - 1] : outside;
    std::fill(cells, cells + left, before);
    std::fill(cells + right, cells + kN, after);
    sum += rowSum + before * left + after * (kN - right);
  }
  return sum;
}

// Smallest and largest value of the window, lo starting from 1e7 and hi from
// 0; four running pairs keep the comparisons independent.
void window_range(const RealWindow32& window, double* lo, double* hi) {
  double low[4] = {1e7, 1e7, 1e7, 1e7}, high[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < window.size(); i += 4)
    for (int j = 0; j < 4; ++j) {
      low[j] = std::min(low[j], window[i + j]);
      high[j] = std::max(high[j], window[i + j]);
    }
  *lo = std::min(std::min(low[0], low[1]), std::min(low[2], low[3]));
  *hi = std::max(std::max(high[0], high[1]), std::max(high[2], high[3]));
}

// Pixels of the image inside the mask, summed over rectangles in constant
// time.
class ForegroundCount {
 public:
  explicit ForegroundCount(const OvMatrix& mask)
      : width_(mask.width()), sums_(static_cast<size_t>(mask.width() + 1) * (mask.height() + 1), 0) {
    for (int y = 0; y < mask.height(); ++y) {
      int rowSum = 0;
      for (int x = 0; x < width_; ++x) {
        rowSum += mask.at(x, y) == 255 ? 1 : 0;
        sum(x + 1, y + 1) = sum(x + 1, y) + rowSum;
      }
    }
  }
  // Within columns x0..x1 - 1 and rows y0..y1 - 1 of the image.
  int in(int x0, int x1, int y0, int y1) const {
    return sum(x1, y1) - sum(x0, y1) - sum(x1, y0) + sum(x0, y0);
  }

 private:
  int& sum(int x, int y) { return sums_[static_cast<size_t>(y) * (width_ + 1) + x]; }
  int sum(int x, int y) const { return sums_[static_cast<size_t>(y) * (width_ + 1) + x]; }
  int width_;
  std::vector<int> sums_;
};

// The enhanced pixels of a block from its window's forward spectrum; the
// spectrum and the window are used up.
void enhance_block(RealSpectrum32& spectrum, RealWindow32& window, double exponent,
                   uint8_t (&block)[kStep][kStep]) {
  raise_coefficients(spectrum, exponent);
  spectrum.backward(window);
  double lo = 0, hi = 0;
  window_range(window, &lo, &hi);
  const double range = hi - lo == 0.0 ? 1.0 : hi - lo;
  for (int r = 0; r < kStep; ++r)
    for (int c = 0; c < kStep; ++c)
      block[r][c] = static_cast<uint8_t>((window[static_cast<size_t>(kMargin + r) * kN + kMargin + c] - lo) / range * 255.0);
}

// Enhanced blocks found while the mask is made. A block whose window lies
// wholly inside the image has the same window in both passes, so a
// foreground block's spectrum from the mask serves its enhancement too and
// saves a third of its transforms.
class EnhancedBlocks {
 public:
  EnhancedBlocks(int width, int height, double exponent)
      : columns_((width + kStep - 1) / kStep),
        exponent_(exponent),
        blocks_(static_cast<size_t>(columns_) * ((height + kStep - 1) / kStep)),
        have_(blocks_.size(), false) {}

  void add(int bx, int by, RealSpectrum32& spectrum, RealWindow32& window) {
    const size_t i = index(bx, by);
    enhance_block(spectrum, window, exponent_, blocks_[i].pixels);
    have_[i] = true;
  }
  const uint8_t (*find(int bx, int by) const)[kStep] {
    const size_t i = index(bx, by);
    return have_[i] ? blocks_[i].pixels : nullptr;
  }

 private:
  struct Block {
    uint8_t pixels[kStep][kStep];
  };
  size_t index(int bx, int by) const { return static_cast<size_t>(by / kStep) * columns_ + bx / kStep; }

  int columns_;
  double exponent_;
  std::vector<Block> blocks_;
  std::vector<bool> have_;
};

bool window_inside(int bx, int by, int w, int h) {
  return bx - kMargin >= 0 && by - kMargin >= 0 && bx - kMargin + kN <= w && by - kMargin + kN <= h;
}

// The undilated mask; with `ahead`, foreground blocks whose window lies inside
// the image are enhanced on the way.
OvMatrix foreground_mask(const OvMatrix& image, EnhancedBlocks* ahead) {
  const int w = image.width(), h = image.height();
  OvMatrix mask(w, h, 255);
  RealWindow32 window;
  RealSpectrum32 spectrum;
  for (int by = 0; by < h; by += kStep) {
    for (int bx = 0; bx < w; bx += kStep) {
      const int meanGrey = static_cast<int>(fill_window(image, bx, by, true, 0.0, window) / (kN * kN));
      spectrum.forward(window);
      const bool background = low_frequency(spectrum) && meanGrey > kBrightMean;
      const uint8_t value = background ? 0 : 255;
      for (int y = by; y < std::min(by + kStep, h); ++y)
        std::fill(mask.row(y) + bx, mask.row(y) + std::min(bx + kStep, w), value);
      if (ahead && !background && window_inside(bx, by, w, h)) ahead->add(bx, by, spectrum, window);
    }
  }
  return mask;
}

// Writes the enhanced blocks into `out`, rows of the image's width that hold
// the image's pixels already; blocks left as they are are not written.
void enhance_blocks(const OvMatrix& image, const OvMatrix& mask, double exponent, const EnhancedBlocks* ahead,
                    uint8_t* out) {
  const int w = image.width(), h = image.height();
  const ForegroundCount foreground(mask);
  RealWindow32 window;
  RealSpectrum32 spectrum;
  uint8_t block[kStep][kStep];
  for (int by = 0; by < h; by += kStep) {
    for (int bx = 0; bx < w; bx += kStep) {
      const int x0 = bx - kMargin, y0 = by - kMargin;
      const int inside = foreground.in(std::max(x0, 0), std::min(x0 + kN, w), std::max(y0, 0), std::min(y0 + kN, h));
      if (inside < kMinForeground) continue;
      const uint8_t(*pixels)[kStep] = ahead ? ahead->find(bx, by) : nullptr;
      if (!pixels) {
        fill_window(image, bx, by, false, 255.0, window);  // positions outside count as white
        spectrum.forward(window);
        enhance_block(spectrum, window, exponent, block);
        pixels = block;
      }
      for (int y = by; y < std::min(by + kStep, h); ++y)
        std::copy(pixels[y - by], pixels[y - by] + std::min(kStep, w - bx), out + static_cast<size_t>(y) * w + bx);
    }
  }
}

}  // namespace

OvMatrix fft_foreground_mask(const OvMatrix& image, int n) {
  if (n != kN) return OvMatrix(image.width(), image.height(), 255);
  return foreground_mask(image, nullptr);
}

OvMatrix fft_enhance_blocks(const OvMatrix& image, int n, const OvMatrix& mask, double exponent) {
  if (n != kN || mask.width() != image.width() || mask.height() != image.height()) return image;
  OvMatrix out = image;
  enhance_blocks(image, mask, exponent, nullptr, out.data());
  return out;
}

std::vector<uint8_t> fft_enhance_image(uint8_t* image, int width, int height, double exponent) {
  OvMatrix picture(width, height);
  picture.copyFrom(image);
  EnhancedBlocks ahead(width, height, exponent);
  OvMatrix mask = foreground_mask(picture, &ahead);
  mask.dilate(OvMatrix(kDilation, kDilation, 1));
  enhance_blocks(picture, mask, exponent, &ahead, image);
  return std::vector<uint8_t>(mask.data(), mask.data() + static_cast<size_t>(mask.width()) * mask.height());
}

void fft_2d(OvComplexMatrix& window, int normalisation) {
  if (window.width() != kN || window.height() != kN) return;
  const bool forward = normalisation == -1;
  auto transform = [forward](ComplexCell* row) {
    if (forward) {
      Fft32::forward(row);
      for (int i = 0; i < kN; ++i) {
        row[i].re /= kN;
        row[i].im /= kN;
      }
    } else {
      Fft32::backward(row);
    }
  };
  for (int y = 0; y < kN; ++y) transform(window.row(y));
  // The columns, each made a contiguous row for the transform and put back.
  window.transposeInPlace();
  for (int x = 0; x < kN; ++x) transform(window.row(x));
  window.transposeInPlace();
}

void fft_magnitude_2d(OvDoubleMatrix& window) {
  if (window.width() != kN || window.height() != kN) return;
  OvComplexMatrix spectrum(kN, kN);
  for (int y = 0; y < kN; ++y)
    for (int x = 0; x < kN; ++x) spectrum.at(x, y) = {window.at(x, y), 0.0};
  fft_2d(spectrum, -1);
  for (int y = 0; y < kN; ++y)
    for (int x = 0; x < kN; ++x) window.at(x, y) = std::hypot(spectrum.at(x, y).re, spectrum.at(x, y).im);
}

int direction_between_points(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return -1;
  if (x1 == x2) return 90;
  if (y1 == y2) return 0;
  const float t = std::atan2(static_cast<float>(y2 - y1), static_cast<float>(x2 - x1)) * kEdgeDegreesPerRadian;
  const int e = static_cast<int>(std::lround(t));
  const int direction = e <= 0 ? -e : 180 - e;
  return direction == 180 ? 0 : direction;
}

int angle_between_points(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return -1;
  const float t = std::atan2(static_cast<float>(y2 - y1), static_cast<float>(x2 - x1)) * -kEdgeDegreesPerRadian;
  return (360 - static_cast<int>(t)) % 360;
}
