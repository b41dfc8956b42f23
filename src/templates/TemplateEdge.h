#pragma once
#include <cstdint>

// Ridge-count byte of an edge the graph builder made, and of one read from a
// record (a missing count; also the highest count the matcher's tables hold).
constexpr uint8_t kEdgeFlagBuilt = 255;
constexpr uint8_t kEdgeFlagRead = 63;

// An edge of the minutiae graph: the two end minutiae, the undirected
// direction 0..179 degrees and the length in pixels.
struct TemplateEdge {
  uint16_t a = 0;
  uint16_t b = 0;
  int16_t angle = 0;
  int16_t length = 0;
  uint8_t flag = kEdgeFlagRead;
};
