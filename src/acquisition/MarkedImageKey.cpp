#include "acquisition/MarkedImageKey.h"

#include <cstdlib>
#include <fstream>

namespace {

constexpr std::streamsize kKeyFileBytes = kMarkerBytes + 256 * 4;

// A constant or evenly stepping marker would match plain image content.
bool plausible_marker(const uint8_t (&marker)[kMarkerBytes]) {
  const int step = marker[1] - marker[0];
  for (int i = 2; i < kMarkerBytes; ++i) {
    if (marker[i] - marker[i - 1] != step) return true;
  }
  return false;
}

}  // namespace

std::optional<MarkedImageKey> read_marked_image_key(const char* path) {
  if (!path || !*path) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  unsigned char bytes[kKeyFileBytes + 1];
  in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  if (in.gcount() != kKeyFileBytes) return std::nullopt;
  MarkedImageKey key;
  for (int i = 0; i < kMarkerBytes; ++i) key.marker[i] = bytes[i];
  if (!plausible_marker(key.marker)) return std::nullopt;
  const unsigned char* words = bytes + kMarkerBytes;
  for (int i = 0; i < 256; ++i) {
    key.seed[i] = uint32_t{words[4 * i]} | uint32_t{words[4 * i + 1]} << 8 |
                  uint32_t{words[4 * i + 2]} << 16 | uint32_t{words[4 * i + 3]} << 24;
  }
  return key;
}

std::optional<MarkedImageKey> marked_image_key_from_environment() {
  return read_marked_image_key(std::getenv(kMarkKeyFileVariable));
}
