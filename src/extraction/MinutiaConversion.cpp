/*
 * Turns detector directions into template angles and ranks minutiae by reliability.
 */
#include "extraction/MinutiaConversion.h"

#include <cmath>

int detector_direction_to_degrees(int direction, int numDirections) {
  const double degrees = direction * (180.0 / numDirections) + 90.0;
  // With 16 directions, direction 4 gives 135 and returns 225; direction 24 gives 360 and returns
  // 0.
  const int angle = 360 - static_cast<int>(std::trunc(degrees)) % 360;
  return angle == 360 ? 0 : angle;
}

int compareMinutiaReliability(const MINUTIA& a, const MINUTIA& b) {
  if (a.reliability > b.reliability) return -1;
  if (a.reliability < b.reliability) return 1;
  return 0;
}
