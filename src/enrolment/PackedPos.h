#pragma once
// Pixel positions packed into 32 bits and the eight neighbour directions, as
// the consolidation library's contours, hulls and neighbour tests use them.
#include <cstdint>

namespace enrol {

// Row (y) in the high 16 bits, column (x) in the low 16 bits, each read as a
// signed 16-bit number.
using PackedPos = uint32_t;

constexpr PackedPos pos_pack(int column, int row) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(row)) << 16) | static_cast<uint16_t>(column);
}
constexpr int pos_column(PackedPos pos) { return static_cast<int16_t>(pos & 0xFFFFu); }
constexpr int pos_row(PackedPos pos) { return static_cast<int16_t>(pos >> 16); }

// Neighbour directions 0..7 counter-clockwise on the screen (y down):
// 0 east, 1 north-east, 2 north, 3 north-west, 4 west, 5 south-west,
// 6 south, 7 south-east.
using DirectionCode = int;

constexpr int kDirectionCount = 8;
constexpr int kDirectionDx[kDirectionCount] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDirectionDy[kDirectionCount] = {0, -1, -1, -1, 0, 1, 1, 1};

constexpr bool is_direction(DirectionCode code) { return code >= 0 && code < kDirectionCount; }

// The position moved one step in `code`, each half added in 16 bits (so it
// wraps); a code outside 0..7 leaves the position as it is.
constexpr PackedPos pos_step(DirectionCode code, PackedPos pos) {
  if (!is_direction(code)) return pos;
  return pos_pack(pos_column(pos) + kDirectionDx[code], pos_row(pos) + kDirectionDy[code]);
}

}  // namespace enrol
