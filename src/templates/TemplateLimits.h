#pragma once
#include <cstdint>

// Frame bounds of a template and the capacities its minutia and edge arrays
// are first allocated for. Inside an OvTemplate the two capacities track the
// arrays as they grow.
struct TemplateLimits {
  int32_t maxWidth = 640;
  int32_t maxHeight = 640;
  int32_t maxMinutiae = 1024;
  int32_t maxEdges = 8192;
};
