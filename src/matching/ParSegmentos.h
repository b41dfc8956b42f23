#pragma once
#include <cstdint>

#include "templates/TemplateEdge.h"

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

// The two minutia correspondences a pair stands for: probe end a with
// reference minutia referenceA, probe end b with referenceB.
struct PairEnds {
  int probeA, referenceA, probeB, referenceB;
};

inline PairEnds pair_ends(const ParSegmentos& pair, const TemplateEdge& probe,
                          const TemplateEdge& reference) {
  return pair.inverted ? PairEnds{probe.a, reference.b, probe.b, reference.a}
                       : PairEnds{probe.a, reference.a, probe.b, reference.b};
}
