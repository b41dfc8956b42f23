// The synthetic pattern prints the classifier is trained on, checked for what
// its front end needs of them: ridges at a spacing the enhancer passes all
// over the print (between a whorl's deltas and about its centre too), running
// along the flow the print records.
#include <gtest/gtest.h>

#include <cmath>

#include "support/synthetic_print.h"

namespace {

using dactyra::test::PatternKind;
using dactyra::test::SyntheticPrint;

constexpr double kPi = 3.14159265358979323846;

// Ridges crossed on the line across the ridges through (x, y), 24 pixels
// either way, or -1 when the line leaves the print.
int ridges_crossed(const SyntheticPrint& p, int x, int y, int direction) {
  // The ridge axis runs clockwise from vertical; across it is (cos a, sin a).
  const double a = direction * kPi / 32;
  const double nx = std::cos(a), ny = std::sin(a);
  int crossed = 0;
  bool previous = false;
  for (int t = -24; t <= 24; ++t) {
    const int px = static_cast<int>(std::lround(x + t * nx)), py = static_cast<int>(std::lround(y + t * ny));
    if (px < 0 || py < 0 || px >= p.width || py >= p.height || !p.foreground[static_cast<size_t>(py) * p.width + px])
      return -1;
    const bool on = p.isRidge(px, py);
    crossed += t > -24 && on && !previous;
    previous = on;
  }
  return crossed;
}

// The ridge axis of the 8 x 8 block from the ridge map's structure tensor,
// in the block directions' 32 steps, or -1 without a clear axis.
int ridge_axis(const SyntheticPrint& p, int bx, int by) {
  double xx = 0, yy = 0, xy = 0;
  for (int y = 8 * by - 4; y < 8 * by + 12; ++y) {
    for (int x = 8 * bx - 4; x < 8 * bx + 12; ++x) {
      if (x < 1 || y < 1 || x + 1 >= p.width || y + 1 >= p.height) return -1;
      const double gx = p.isRidge(x + 1, y) - p.isRidge(x - 1, y), gy = p.isRidge(x, y + 1) - p.isRidge(x, y - 1);
      xx += gx * gx;
      yy += gy * gy;
      xy += gx * gy;
    }
  }
  if (std::hypot(xx - yy, 2 * xy) < 0.3 * (xx + yy)) return -1;
  // The gradient's angle, clockwise from the x axis on the screen, is the
  // axis' angle clockwise from vertical.
  const double across = std::atan2(2 * xy, xx - yy) / 2;
  return static_cast<int>(std::lround(across * 32 / kPi) + 32) % 32;
}

TEST(PatternPrint, RidgesKeepTheirSpacingAndFollowTheFlow) {
  const struct {
    PatternKind kind;
    int width, height;
  } cases[] = {{PatternKind::kArch, 500, 500},      {PatternKind::kLeftLoop, 388, 374},
               {PatternKind::kRightLoop, 260, 492}, {PatternKind::kTentedArch, 400, 400},
               {PatternKind::kWhorl, 500, 500},     {PatternKind::kWhorl, 260, 492}};
  for (const auto& c : cases) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      const SyntheticPrint p = dactyra::test::make_pattern_print(c.kind, c.width, c.height, seed);
      int lines = 0, spaced = 0, blocks = 0, along = 0;
      for (int by = 0; by < p.mapHeight; ++by) {
        for (int bx = 0; bx < p.mapWidth; ++bx) {
          const int d = p.direction(bx, by);
          if (d < 0) continue;
          const int n = ridges_crossed(p, 8 * bx + 4, 8 * by + 4, d);
          if (n >= 0) {
            ++lines;
            // 48 pixels at a spacing of 6 to 16 pixels.
            spaced += n >= 3 && n <= 8;
          }
          const int axis = ridge_axis(p, bx, by);
          if (axis < 0) continue;
          ++blocks;
          along += dactyra::test::circular_distance(axis, d) <= 2;
        }
      }
      const std::string what = "class " + std::to_string(static_cast<int>(c.kind)) + ", " +
                               std::to_string(c.width) + " x " + std::to_string(c.height) + ", seed " +
                               std::to_string(seed);
      ASSERT_GT(lines, 100) << what;
      EXPECT_GE(spaced, 0.95 * lines) << what << ": " << spaced << " of " << lines;
      EXPECT_GE(along, 0.9 * blocks) << what << ": " << along << " of " << blocks;
    }
  }
}

}  // namespace
