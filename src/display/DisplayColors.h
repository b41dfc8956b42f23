#pragma once
#include "dactyra.h"

// The six colours of the biometric display (0x00BBGGRR), in the order
// OvSetBiometricDisplayColors takes them. OV_COLOR_NONE leaves an item out.
struct DisplayColors {
  COLORREF minutiaeColor = 0xFF0000;
  COLORREF matchedMinutiaeColor = 0xFF00FF;
  COLORREF segmentsColor = 0x00FF00;
  COLORREF matchedSegmentsColor = 0xFF00FF;
  COLORREF directionsColor = 0x0000FF;
  COLORREF matchedDirectionsColor = 0xFF00FF;

  static bool drawn(COLORREF colour) { return colour != OV_COLOR_NONE; }
};
