#pragma once
#include <cstddef>

// Hard caps every reader checks before it allocates or reads.
// Minutiae one record may carry: 255 ridge endings and bifurcations plus up
// to 63 cores and 63 deltas, the most any reader delivers.
constexpr int kMaxStoredMinutiae = 512;
// Edges of a record whose edge count is a signed 16-bit field.
constexpr int kMaxStoredEdges16 = 32767;
// Edges of a record whose edge count is wider (its edge fields are 16-bit).
constexpr int kMaxStoredEdgesWide = 65535;
