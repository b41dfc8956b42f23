#pragma once
#include <cstdint>

// Nearest integer with halves rounded toward zero: 2.5 gives 2, 2.51 gives 3.
int roundHalfTowardZero(double v);

// Direction in whole degrees 0..359 of the vector (x1 - x2, y1 - y2),
// measured from the x axis toward the y axis; 90 when x1 = x2.
int directionDegrees(double x1, double y1, double x2, double y2);
int directionDegrees(int x1, int y1, int x2, int y2);
int directionDegrees(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
