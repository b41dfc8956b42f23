#pragma once
#include <cstdint>

#include "templates/TemplateLimits.h"

// Extraction settings fixed when a module is built. The defaults are the
// module's own; contexts overwrite several of them.
struct ExtractParams {
  int32_t minQuality = 0;          // lowest quality score accepted
  uint8_t extraFlag1 = 1;          // carried, not read
  uint8_t extraFlag2 = 1;          // carried, not read
  int32_t extraValue1 = 8;         // carried, not read
  int32_t extraValue2 = 5;         // carried, not read
  uint8_t classify = 0;            // run the pattern classifier
  int32_t classConfidenceMin = 0;  // percent; read only when classify is set
  char classifierDataPath[260] = {};  // prefix glued before the data file names
  uint8_t reliabilityFilter = 0;   // reliability floor 0.4 when set, else 0
  uint8_t centre = 0;              // centre the content in the frame
  int32_t minMinutiae = 30;        // selection tops up to this many
  int32_t extraValue3 = 150;       // carried, not read
  TemplateLimits limits;
  uint8_t traceRidges = 0;
  uint8_t singularPoints = 0;
  uint8_t fftEnhance = 0;
};
