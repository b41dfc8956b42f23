#pragma once
#include "extraction/DetectorOutputs.h"
#include "extraction/lfs/lfs.h"

// Finds the minutiae and block maps of an 8-bit image at 500 dpi. The
// extraction module holds one; tests hand it prepared outputs instead.
class MinutiaeDetector {
 public:
  virtual ~MinutiaeDetector() = default;

  // 0 with every output set, or the detector's negative code with none.
  virtual int detect(unsigned char* image, int width, int height, const LFSPARMS& params,
                     DetectorOutputs& outputs) = 0;
};
