#pragma once
#include <cstdint>

// Pi and the angle helpers of the library. Angles are whole degrees unless a
// name says otherwise. Two parts keep a pi of their own: the biometric
// display, whose pictures are drawn with a shorter one, and the platform
// object, which lies below this folder and states the same value for its sine
// and cosine tables.

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerDegree = kPi / 180.0;
// Degrees per radian of directionDegrees, and the shorter single-precision
// value of edge geometry, the graph builder and the frequency-domain
// enhancement (the consolidation library keeps the same digits in double).
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr float kEdgeDegreesPerRadian = 57.295827f;

// a mod m in 0..m-1 for any a (m > 0).
inline int positive_modulo(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

// The circular difference a - b in -180..179.
inline int circular_difference(int a, int b) { return positive_modulo(a - b + 180, 360) - 180; }

// Nearest integer with halves rounded toward zero: 2.5 gives 2, 2.51 gives 3.
int roundHalfTowardZero(double v);

// Nearest integer with halves rounded away from zero, in single precision:
// 2.5 gives 3, -2.5 gives -3.
int roundHalfAwayFromZero(float v);

// Direction in whole degrees 0..359 of the vector (x1 - x2, y1 - y2),
// measured from the x axis toward the y axis; 90 when x1 = x2.
int directionDegrees(double x1, double y1, double x2, double y2);
int directionDegrees(int x1, int y1, int x2, int y2);
int directionDegrees(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
