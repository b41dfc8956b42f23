#pragma once
#include <cstdint>

#include "enrolment/GeoTables.h"
#include "templates/GeometryMath.h"

namespace enrol {

// Sine and cosine of a whole-degree angle scaled by 256 and truncated: the
// integer turns of records and of the matcher.
struct FixedTurn {
  int sine = 0;
  int cosine = 256;
};

inline FixedTurn fixed_turn(const GeoTables& trig, int degrees) {
  const int a = positive_modulo(degrees, 360);
  return {static_cast<int>(256 * trig.sine[a]), static_cast<int>(256 * trig.cosine[a])};
}

// Floor of v / 256 for either sign (an arithmetic shift by 8, which `>>`
// leaves to the compiler for negative values).
inline int64_t floor_shift8(int64_t v) { return v >= 0 ? v >> 8 : ~(~v >> 8); }

}  // namespace enrol
