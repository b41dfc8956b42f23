#include "extraction/BorderTest.h"

#include <algorithm>
#include <cmath>

#include "templates/GeometryMath.h"

namespace {
constexpr int kRunStart = 2;
constexpr float kArcRadius = 10.0f;
constexpr int kArcSpread = 45;
constexpr int kArcStep = 3;
}  // namespace

bool BorderTest::keeps(int x, int y, int angle) const {
  // A minutia outside the image has no runs to look along.
  const bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
  if (inside && ridgeOnEveryRun(x, y)) return true;
  return arcHits(x, y, -kArcSpread, kArcStep, angle) && arcHits(x, y, kArcSpread, -kArcStep, angle);
}

// Column 0 and row 0 are never looked at.
bool BorderTest::ridgeOnEveryRun(int x, int y) const {
  auto anyInRow = [&](int from, int to) {
    for (int c = from; c <= to; ++c)
      if (ridgeAt(c, y)) return true;
    return false;
  };
  auto anyInColumn = [&](int from, int to) {
    for (int r = from; r <= to; ++r)
      if (ridgeAt(x, r)) return true;
    return false;
  };
  return anyInRow(1, x - kRunStart) && anyInRow(x + kRunStart, width_ - 1) &&
         anyInColumn(y + kRunStart, height_ - 1) && anyInColumn(1, y - kRunStart);
}

// Probes at angle + offset for offset = firstOffset, firstOffset + step, ...
// until the offset reaches 0. The probe adds the sine to the row, so it turns
// clockwise on the image while template angles turn counter-clockwise: the
// arcs lie ahead of a minutia pointing along a row and mirrored across its
// row otherwise. Both senses were measured on the FVC sets with no
// difference in accuracy; this one is the filter's established form.
bool BorderTest::arcHits(int x, int y, int firstOffset, int step, int angle) const {
  for (int offset = firstOffset; offset != 0; offset += step) {
    const float radians = static_cast<float>((angle + offset) * kRadiansPerDegree);
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    int column = static_cast<int>(kArcRadius * cosine + x + 0.5f);
    int row = static_cast<int>(kArcRadius * sine + y + 0.5f);
    column = std::clamp(column, 0, width_ - 1);
    row = std::clamp(row, 0, height_ - 1);
    if (ridgeAt(column, row)) return true;
  }
  return false;
}
