#pragma once
#include <cstddef>
#include <cstdint>

// The own formats start with the tag 0xFFA7 (stored little-endian) and a
// version byte.
constexpr uint16_t kOwnFormatTag = 0xFFA7;

inline bool has_own_format_tag(const uint8_t* buffer, size_t length, uint8_t version) {
  return length >= 3 && buffer[0] == 0xA7 && buffer[1] == 0xFF && buffer[2] == version;
}

// Little-endian 16- and 32-bit fields at an offset the caller has checked.
inline uint16_t own_u16_at(const uint8_t* buffer, size_t offset) {
  return static_cast<uint16_t>(buffer[offset] | buffer[offset + 1] << 8);
}
inline uint32_t own_u32_at(const uint8_t* buffer, size_t offset) {
  return own_u16_at(buffer, offset) | static_cast<uint32_t>(own_u16_at(buffer, offset + 2)) << 16;
}
