#pragma once
#include <cstdint>

// The minutiae and edges matched by the last comparison, as the display draws
// them: entry i of probeMinutiae goes with entry i of referenceMinutiae, entry
// k of probeSegments with entry k of referenceSegments (-1: no such edge).
struct ResultadoComparacao {
  static constexpr int kMinutiaPairs = 4096;
  static constexpr int kSegmentPairs = 8192;
  static constexpr int kProbeMinutiae = 0;
  static constexpr int kProbeSegments = kProbeMinutiae + kMinutiaPairs;
  static constexpr int kReferenceMinutiae = kProbeSegments + kSegmentPairs;
  static constexpr int kReferenceSegments = kReferenceMinutiae + kMinutiaPairs;
  static constexpr int kSize = kReferenceSegments + kSegmentPairs;  // 24576

  int32_t values[kSize] = {};

  int32_t* probeMinutiae() { return values + kProbeMinutiae; }
  int32_t* probeSegments() { return values + kProbeSegments; }
  int32_t* referenceMinutiae() { return values + kReferenceMinutiae; }
  int32_t* referenceSegments() { return values + kReferenceSegments; }
  const int32_t* probeMinutiae() const { return values + kProbeMinutiae; }
  const int32_t* probeSegments() const { return values + kProbeSegments; }
  const int32_t* referenceMinutiae() const { return values + kReferenceMinutiae; }
  const int32_t* referenceSegments() const { return values + kReferenceSegments; }
};
