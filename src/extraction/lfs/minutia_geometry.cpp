// Direction arithmetic and block lookups shared by the minutia stages.
#include <cmath>
#include <cstdlib>

#include "extraction/lfs/minutiae_stages.h"
#include "templates/GeometryMath.h"

namespace lfs {

// The turn is rounded to the nearest of 2n steps. With 16 directions, right (1, 0) gives 8, and
// left (-1, 0) gives -8, which wraps to 24.
int vector_to_direction(double dx, double dy, int numDirections) {
  const int full = 2 * numDirections;
  // Clockwise from up on screen: up (0, -1) is 0, right (1, 0) a quarter turn.
  const double angle = std::atan2(dx, -dy);
  int d = static_cast<int>(std::lround(angle / (2.0 * kPi) * full));
  d %= full;
  return d < 0 ? d + full : d;
}

void direction_to_vector(int direction, int numDirections, double& dx, double& dy) {
  const double angle = direction * kPi / numDirections;
  dx = std::sin(angle);
  dy = -std::cos(angle);
}

// The shorter way round is taken: with 16 directions, 1 and 31 differ by 30, more than half of 32,
// so the distance is 2.
int direction_distance(int a, int b, int numDirections) {
  const int full = 2 * numDirections;
  int d = std::abs(a - b) % full;
  return d > numDirections ? full - d : d;
}

int block_direction_at(const ImageMaps& maps, int blocksize, int x, int y) {
  // Tested before dividing, because integer division truncates towards zero and would put x = -3
  // in block 0.
  if (x < 0 || y < 0) return -1;
  const int bx = x / blocksize, by = y / blocksize;
  if (bx >= maps.mw || by >= maps.mh) return -1;
  return maps.dir(bx, by);
}

int flow_direction_at(const ImageMaps& maps, int blocksize, int x, int y, int numDirections) {
  const int own = block_direction_at(maps, blocksize, x, y);
  if (own < 0) return own;
  // Block centres around the point, weighted bilinearly.
  const double fx = (x + 0.5) / blocksize - 0.5, fy = (y + 0.5) / blocksize - 0.5;
  // floor rather than a cast, since fx is negative in the first half block: with 8-pixel blocks x
  // = 3 gives -0.0625, so x0 = -1 and ax = 0.9375.
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const double ax = fx - x0, ay = fy - y0;
  double c = 0.0, s = 0.0;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int bx = x0 + i, by = y0 + j;
      // Skipped blocks need no reweighting, as only the angle of the sum (c, s) is used.
      if (bx < 0 || by < 0 || bx >= maps.mw || by >= maps.mh) continue;
      const int d = maps.dir(bx, by);
      if (d < 0) continue;
      const double w = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
      // Directions repeat after half a turn. Doubling the angle makes 15 and 0 of 16 neighbours,
      // so they don't average to 8.
      const double a = 2.0 * kPi * d / numDirections;
      c += w * std::cos(a);
      s += w * std::sin(a);
    }
  // Perpendicular flows of equal weight cancel and leave no angle to read.
  if (std::hypot(c, s) < 1e-9) return own;
  double a = std::atan2(s, c);
  if (a < 0) a += 2 * kPi;
  // An angle just below a full turn rounds up to numDirections, which the remainder folds back to
  // 0.
  return static_cast<int>(std::lround(a * numDirections / (2 * kPi))) % numDirections;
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
