#pragma once
// Hand-drawn binary images (0 ridge, 255 elsewhere) with block maps, for the
// stages that work on the binary image.
#include <cmath>
#include <cstdint>
#include <vector>

#include "extraction/lfs/lfs_stages.h"
#include "extraction/lfs/minutiae_stages.h"

namespace dactyra::test {

struct BinaryFixture {
  int width;
  int height;
  std::vector<uint8_t> pixels;
  lfs::ImageMaps maps;
  LFSPARMS params = lfsparms_dactyra;

  // All valley, every block with direction `direction`.
  BinaryFixture(int w, int h, int direction) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 255) {
    maps.mw = (w + 7) / 8;
    maps.mh = (h + 7) / 8;
    const size_t blocks = static_cast<size_t>(maps.mw) * maps.mh;
    maps.direction.assign(blocks, direction);
    maps.low_contrast.assign(blocks, 0);
    maps.low_flow.assign(blocks, 0);
    maps.high_curve.assign(blocks, 0);
  }

  lfs::BinaryView view() { return {pixels.data(), width, height}; }
  // The candidates the pixel-pair scans find on this image and its maps.
  std::vector<lfs::Candidate> detect() {
    std::vector<lfs::Candidate> found;
    lfs::BinaryView v = view();
    lfs::detect_minutiae_V2(found, v, maps, params);
    return found;
  }
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void set(int x, int y, uint8_t v) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = v;
  }

  // Pixels within `radius` of the segment take value v (ridge by default).
  void capsule(double x0, double y0, double x1, double y1, double radius, uint8_t v = 0) {
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0.0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
        if (ex * ex + ey * ey <= radius * radius) set(x, y, v);
      }
  }

  // Vertical ridges of `widthPx` every `period` pixels, first at x0.
  void verticalStripes(int x0, int period, int widthPx, int yFrom = 0, int yTo = -1) {
    if (yTo < 0) yTo = height - 1;
    for (int x = x0; x < width; x += period)
      for (int k = 0; k < widthPx && x + k < width; ++k)
        for (int y = yFrom; y <= yTo; ++y) set(x + k, y, 0);
  }

  void setBlock(int bx, int by, int direction) { maps.dir(bx, by) = direction; }
};

}  // namespace dactyra::test
