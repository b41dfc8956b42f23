// Ridge orientation: each pixel takes the slit (one of eight directions)
// along which its ridge or valley runs, and the slit codes are averaged over
// 16 x 16 squares as doubled-angle vectors.
#include "extraction/pcasys/orientation_squares.h"
#include "extraction/pcasys/pcasys_stages.h"

namespace pcasys {

namespace {

// (row, column) offsets of the four pixels of each slit; slit k runs at
// 90 - k * 180 / 8 degrees counter-clockwise from horizontal, with steps of
// atan 2 and atan 0.5 in between.
constexpr int kSlit[8][4][2] = {
    {{-4, 0}, {4, 0}, {-2, 0}, {2, 0}},      {{-4, 2}, {4, -2}, {-2, 1}, {2, -1}},
    {{-4, 4}, {4, -4}, {-2, 2}, {2, -2}},    {{-2, 4}, {2, -4}, {-1, 2}, {1, -2}},
    {{0, 4}, {0, -4}, {0, 2}, {0, -2}},      {{2, 4}, {-2, -4}, {1, 2}, {-1, -2}},
    {{4, 4}, {-4, -4}, {2, 2}, {-2, -2}},    {{4, 2}, {-4, -2}, {2, 1}, {-2, -1}}};

uint8_t slit_code(const Raster8& image, int x, int y, int rangeThreshold) {
  int sums[8];
  int total = 0, kmin = 0, kmax = 0;
  for (int k = 0; k < 8; ++k) {
    int s = 0;
    for (const auto& o : kSlit[k]) s += image.at(x + o[1], y + o[0]);
    sums[k] = s;
    total += s;
    if (s < sums[kmin]) kmin = k;
    if (s > sums[kmax]) kmax = k;
  }
  if (sums[kmax] - sums[kmin] < rangeThreshold) return kNoOrientation;
  // Brighter than its surroundings: a valley, which runs along the brightest
  // slit; else a ridge, along the darkest.
  const bool valley = 8.0 * (sums[kmin] + sums[kmax] + 4 * image.at(x, y)) > 3.0 * total;
  return static_cast<uint8_t>(valley ? kmax : kmin);
}

// (cos 2a, sin 2a) / 256 of each slit: for a slit along (u, v) = (column
// step, rows up), cos 2a = (u^2 - v^2) / (u^2 + v^2), sin 2a = 2uv / (u^2 + v^2).
constexpr double slit_cos2(int k) {
  const double u = kSlit[k][0][1], v = -kSlit[k][0][0];
  return (u * u - v * v) / (u * u + v * v) / 256.0;
}
constexpr double slit_sin2(int k) {
  const double u = kSlit[k][0][1], v = -kSlit[k][0][0];
  return 2 * u * v / (u * u + v * v) / 256.0;
}
constexpr double kSlitX[8] = {slit_cos2(0), slit_cos2(1), slit_cos2(2), slit_cos2(3),
                              slit_cos2(4), slit_cos2(5), slit_cos2(6), slit_cos2(7)};
constexpr double kSlitY[8] = {slit_sin2(0), slit_sin2(1), slit_sin2(2), slit_sin2(3),
                              slit_sin2(4), slit_sin2(5), slit_sin2(6), slit_sin2(7)};

}  // namespace

void square_sum(const PixelOrientations& pixels, int x0, int y0, int size, double* vx, double* vy) {
  int histogram[9] = {};
  for (int y = y0; y < y0 + size; ++y) {
    const uint8_t* row = &pixels.codes[static_cast<size_t>(y) * pixels.width + x0];
    for (int x = 0; x < size; ++x) ++histogram[row[x]];
  }
  double sx = 0, sy = 0;
  for (int k = 0; k < 8; ++k) {
    sx += histogram[k] * kSlitX[k];
    sy += histogram[k] * kSlitY[k];
  }
  *vx = sx;
  *vy = sy;
}

VectorField shifted_square_averages(const PixelOrientations& pixels, int dx, int dy) {
  VectorField field(kSquareRows, kSquareCols);
  for (int r = 0; r < kSquareRows; ++r) {
    for (int c = 0; c < kSquareCols; ++c) {
      const int x0 = 16 + 16 * c + dx, y0 = 16 + 16 * r + dy;
      if (x0 < kPixelBand || y0 < kPixelBand || x0 + 16 > pixels.width - kPixelBand ||
          y0 + 16 > pixels.height - kPixelBand)
        continue;
      double vx, vy;
      square_sum(pixels, x0, y0, 16, &vx, &vy);
      field.x[field.index(r, c)] = static_cast<float>(vx);
      field.y[field.index(r, c)] = static_cast<float>(vy);
    }
  }
  return field;
}

void rors(const Raster8& image, const PcasysParams::Rors& p, PixelOrientations* pixels,
          VectorField* average) {
  pixels->width = image.width;
  pixels->height = image.height;
  pixels->codes.assign(static_cast<size_t>(image.width) * image.height, kNoOrientation);
  for (int y = kPixelBand; y < image.height - kPixelBand; ++y) {
    for (int x = kPixelBand; x < image.width - kPixelBand; ++x) {
      pixels->codes[static_cast<size_t>(y) * image.width + x] = slit_code(image, x, y, p.slit_range_thresh);
    }
  }
  *average = shifted_square_averages(*pixels, 0, 0);
}

}  // namespace pcasys
