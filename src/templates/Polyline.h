#pragma once
#include <cmath>
#include <cstdint>

// A vertex of the polylines simplified from traced ridges.
struct PolylinePoint {
  int16_t x = 0;
  int16_t y = 0;
};

// One polyline: an inclusive index range into the template's polyline points
// (last = first - 1 for a ridge without vertices).
struct PolylineRange {
  int16_t first = 0;
  int16_t last = -1;
};

// The pixels between the ends of the segment from (x0, y0) to (x1, y1), as
// ridge lines and traced ridges draw it: pixel i, for i = 1 up to the length
// L, is (x0 + i sin t, y0 + i cos t) truncated, with t = atan2(dx, dy) in
// double precision, passed over when it repeats the pixel before (the start
// counting as the first). The angle form, not dx / L: from (0, 0) to (4, 3)
// the fifth pixel is (3, 3), as 5 sin t falls just below 4. visit(x, y) is
// called on each pixel and returns false to stop the walk.
template <typename Visit>
void for_each_segment_pixel(int x0, int y0, int x1, int y1, Visit visit) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double length = std::sqrt(dx * dx + dy * dy);
  const double t = std::atan2(dx, dy);
  const double sinT = std::sin(t), cosT = std::cos(t);
  int previousX = x0, previousY = y0;
  for (int i = 1; i <= length; ++i) {
    const int x = static_cast<int>(x0 + i * sinT);
    const int y = static_cast<int>(y0 + i * cosT);
    if (x == previousX && y == previousY) continue;
    if (!visit(x, y)) return;
    previousX = x;
    previousY = y;
  }
}
