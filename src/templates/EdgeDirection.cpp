#include "templates/EdgeDirection.h"

#include <cmath>
#include <cstdlib>

#include "templates/GeometryMath.h"

namespace {

constexpr int kSpan = 256;  // |dx| and dy below this are tabulated
constexpr int kRow = 2 * kSpan - 1;

// Directions for dy in 0..255 and dx in -255..255. (-dx, -dy) has the same
// quotient in floating point, so the lower half-plane reads the upper one.
struct DirectionTable {
  uint8_t values[kSpan * kRow];
  DirectionTable() {
    for (int dy = 0; dy < kSpan; ++dy)
      for (int dx = 1 - kSpan; dx < kSpan; ++dx)
        values[dy * kRow + dx + kSpan - 1] =
            static_cast<uint8_t>(readEdgeDirectionByFormula(dx, dy));
  }
};

}  // namespace

int16_t readEdgeDirectionByFormula(int dx, int dy) {
  if (dx == 0) return 90;
  if (dy == 0) return 0;
  const float q = static_cast<float>(dy) / static_cast<float>(dx);
  const int h = roundHalfAwayFromZero(std::atan(q) * kEdgeDegreesPerRadian);
  return static_cast<int16_t>(h > 0 ? 180 - h : -h);
}

int16_t readEdgeDirection(int dx, int dy) {
  if (dy < 0) {
    dx = -dx;
    dy = -dy;
  }
  if (dy >= kSpan || std::abs(dx) >= kSpan) return readEdgeDirectionByFormula(dx, dy);
  static const DirectionTable table;  // read-only once built, shared by every thread
  return table.values[dy * kRow + dx + kSpan - 1];
}
