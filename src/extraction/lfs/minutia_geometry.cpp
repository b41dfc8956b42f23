// Direction arithmetic and block lookups shared by the minutia stages.
#include <cmath>
#include <cstdlib>

#include "extraction/lfs/minutiae_stages.h"

namespace lfs {

int vector_to_direction(double dx, double dy, int numDirections) {
  const int full = 2 * numDirections;
  // Clockwise from up on screen: up (0, -1) is 0, right (1, 0) a quarter turn.
  const double angle = std::atan2(dx, -dy);
  int d = static_cast<int>(std::lround(angle / (2.0 * M_PI) * full));
  d %= full;
  return d < 0 ? d + full : d;
}

void direction_to_vector(int direction, int numDirections, double& dx, double& dy) {
  const double angle = direction * M_PI / numDirections;
  dx = std::sin(angle);
  dy = -std::cos(angle);
}

int direction_distance(int a, int b, int numDirections) {
  const int full = 2 * numDirections;
  int d = std::abs(a - b) % full;
  return d > numDirections ? full - d : d;
}

int block_direction_at(const ImageMaps& maps, int blocksize, int x, int y) {
  if (x < 0 || y < 0) return -1;
  const int bx = x / blocksize, by = y / blocksize;
  if (bx >= maps.mw || by >= maps.mh) return -1;
  return maps.dir(bx, by);
}

bool block_high_curve_at(const ImageMaps& maps, int blocksize, int x, int y) {
  if (x < 0 || y < 0 || maps.high_curve.empty()) return false;
  const int bx = x / blocksize, by = y / blocksize;
  if (bx >= maps.mw || by >= maps.mh) return false;
  return maps.high_curve[static_cast<size_t>(by) * maps.mw + bx] != 0;
}

int valid_block_neighbours(const ImageMaps& maps, int bx, int by) {
  int n = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const int x = bx + dx, y = by + dy;
      if (x >= 0 && y >= 0 && x < maps.mw && y < maps.mh && maps.dir(x, y) >= 0) ++n;
    }
  return n;
}

}  // namespace lfs
