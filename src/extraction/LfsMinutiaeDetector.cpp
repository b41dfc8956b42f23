/*
 * Runs the library's minutiae detector once and passes its minutiae, block maps and binary image
 * to the caller as one bundle.
 */
#include "extraction/LfsMinutiaeDetector.h"

int LfsMinutiaeDetector::detect(unsigned char* image, int width, int height, const LFSPARMS& params,
                                DetectorOutputs& outputs) {
  MINUTIAE* minutiae = nullptr;
  int *quality = nullptr, *direction = nullptr, *lowContrast = nullptr, *lowFlow = nullptr,
      *highCurve = nullptr;
  unsigned char* binary = nullptr;
  int binaryDepth = 0;
  // Results are gathered in a local bundle, so a failed run leaves the caller's outputs as they
  // were.
  DetectorOutputs found;
  const int result = get_minutiae(&minutiae, &quality, &direction, &lowContrast, &lowFlow, &highCurve,
                                  &found.mapWidth, &found.mapHeight, &binary, &found.binaryWidth,
                                  &found.binaryHeight, &binaryDepth, image, width, height, kImageDepth,
                                  kPixelsPerMm, &params);
  if (result != 0) return result;  // the detector has released its partial outputs
  found.minutiae.reset(minutiae);
  found.qualityMap.reset(quality);
  found.directionMap.reset(direction);
  found.lowContrastMap.reset(lowContrast);
  found.lowFlowMap.reset(lowFlow);
  found.highCurveMap.reset(highCurve);
  found.binaryImage.reset(binary);
  // The move replaces the caller's previous results in one step; the reported binary depth is not
  // passed on.
  outputs = std::move(found);
  return 0;
}
