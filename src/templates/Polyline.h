#pragma once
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
