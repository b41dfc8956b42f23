#pragma once
#include "extraction/MinutiaeDetector.h"

// The library's LFS detector, run at 8 bits per pixel and 19.69 pixels per
// millimetre (500 dpi).
class LfsMinutiaeDetector : public MinutiaeDetector {
 public:
  static constexpr int kImageDepth = 8;
  static constexpr double kPixelsPerMm = 19.69;

  int detect(unsigned char* image, int width, int height, const LFSPARMS& params,
             DetectorOutputs& outputs) override;
};
