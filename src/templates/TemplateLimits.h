#pragma once
#include <cstdint>

// Side of the frame in which every export reads a stored template: the frame
// of a default-built template. The writers of the own formats keep their
// positions inside it, so whatever one export writes every export reads.
constexpr int32_t kReadingFrameSide = 640;

// Frame bounds of a template and the capacities its minutia and edge arrays
// are first allocated for. Inside an OvTemplate the two capacities track the
// arrays as they grow.
struct TemplateLimits {
  int32_t maxWidth = kReadingFrameSide;
  int32_t maxHeight = kReadingFrameSide;
  int32_t maxMinutiae = 1024;
  int32_t maxEdges = 8192;
};
