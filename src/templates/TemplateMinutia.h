#pragma once
#include <cstdint>

// Minutia types kept in templates.
enum MinutiaType : uint8_t {
  kRidgeEnding = 1,
  kBifurcation = 2,
  kCore = 10,
  kDelta = 11,
};

// One minutia of a template: position in pixels at 500 dpi (origin top left,
// y downward) and direction in whole degrees 0..359. Cores and deltas are
// stored after every ridge ending and bifurcation.
struct TemplateMinutia {
  int16_t x = 0;
  int16_t y = 0;
  uint8_t type = kRidgeEnding;
  int16_t angle = 0;
  // Id of the traced ridge whose end the minutia is (0 when none) and the
  // index of the minutia's point on that ridge.
  int16_t ridgeLine = 0;
  int16_t ridgeFlag = 0;

  bool isSingularPoint() const { return type == kCore || type == kDelta; }
};
