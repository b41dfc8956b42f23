#pragma once
#include <cstdint>

// The rotation and translation one candidate alignment of two templates agrees on.
struct PicoTransformacao {
  int16_t rotation = 0;
  int16_t tx = 0;
  int16_t ty = 0;
};
