#pragma once
// The key of marked (scrambled) image files: a 15-byte marker that opens every
// marked image and the 256 seed words of its keystream. It is a setting of the
// installation, never built in: the environment variable DACTYRA_MARK_KEY_FILE
// names a file of exactly 1039 bytes, the marker followed by the seed words as
// 32-bit little-endian numbers. Without a usable key no image is treated as
// marked. Marking keeps images from casual viewing; it is not protection.
#include <cstdint>
#include <optional>

constexpr int kMarkerBytes = 15;
constexpr const char* kMarkKeyFileVariable = "DACTYRA_MARK_KEY_FILE";

struct MarkedImageKey {
  uint8_t marker[kMarkerBytes];
  uint32_t seed[256];
};

// Reads a key file; nullopt when it cannot be read, has another size, or its
// marker is one that real pixel rows hold (constant or an even ramp).
std::optional<MarkedImageKey> read_marked_image_key(const char* path);

// The key the environment names, read afresh at every call.
std::optional<MarkedImageKey> marked_image_key_from_environment();
