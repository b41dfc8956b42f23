#pragma once
#include <cstdint>

// The kind of comparison a context last completed without error.
enum class MatchOperation : uint8_t { kNone = 0, kVerification = 1, kIdentification = 2 };

// The pairs matched by the last comparison, as the display reads them: the
// first `minutiae` entries of probeMinutiae and the first `segments` entries of
// probeSegments of the engine's result block (null when there is none).
struct MatchedPairs {
  const int32_t* block = nullptr;  // 24576 entries: the result block
  int32_t minutiae = 0;
  int32_t segments = 0;
};
