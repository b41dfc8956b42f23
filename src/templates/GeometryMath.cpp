/*
 * Rounds to whole numbers with two different rules for halves and turns a pair of points into a
 * direction in degrees; the integer overloads all end in the double one.
 */
#include "templates/GeometryMath.h"

#include <cmath>

// Without SSE4.1 std::trunc is a library call; below 2^31 the conversion to
// an integer truncates the same way.
int roundHalfTowardZero(double v) {
  const double magnitude = std::fabs(v);
  double t = magnitude < 2147483648.0 ? static_cast<double>(static_cast<int>(magnitude))
                                      : std::trunc(magnitude);
  // The strict comparison sends an exact half toward zero. Working on the magnitude makes -2.5
  // give -2.
  if (magnitude - t > 0.5) t += 1.0;
  return static_cast<int>(v < 0 ? -t : t);
}

int roundHalfAwayFromZero(float v) {
  const float m = std::fabs(v) + 0.5f;
  const float t = m < 2147483648.0f ? static_cast<float>(static_cast<int>(m)) : std::trunc(m);
  return static_cast<int>(v < 0 ? -t : t);
}

int directionDegrees(double x1, double y1, double x2, double y2) {
  if (x1 == x2) return 90;
  int h = roundHalfTowardZero(std::atan2(y1 - y2, x1 - x2) * kDegreesPerRadian);
  // atan2 yields -180..180, so -45 becomes 315.
  if (h < 0) h += 360;
  return h;
}

int directionDegrees(int x1, int y1, int x2, int y2) {
  // Converting before subtracting keeps the differences from overflowing int.
  return directionDegrees(static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(x2),
                          static_cast<double>(y2));
}

int directionDegrees(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return directionDegrees(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                          static_cast<int>(y2));
}
