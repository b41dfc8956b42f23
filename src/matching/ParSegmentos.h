#pragma once
#include <cstdint>

// One segment pair: a probe edge matched with a reference edge, the rotation
// the pairing implies and, once the translation step has run, its translation.
struct ParSegmentos {
  int16_t probeSegment = 0;
  int16_t referenceSegment = 0;
  uint8_t inverted = 0;  // 1 when probe end a goes with reference end b
  int16_t rotation = 0;
  int16_t tx = 0;
  int16_t ty = 0;
};
