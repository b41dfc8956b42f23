#include "acquisition/MarkedImageDescrambler.h"

#include <cstring>

namespace {
constexpr std::size_t kSmallestMarkedImage = 16;
}

int xorWithKeystream(unsigned char* buffer, std::size_t n, IsaacGenerator& generator) {
  int next = 0;
  for (std::size_t offset = 0; offset + 4 < n; offset += 4) {
    const uint32_t k = generator.results()[next];
    for (int i = 0; i < 4; ++i) buffer[offset + i] ^= static_cast<unsigned char>(k >> (8 * i));
    if (++next == IsaacGenerator::kWords) {
      generator.generate();
      next = 0;
    }
  }
  return 0;
}

int descrambleMarkedImage(unsigned char* pixels, std::size_t n, const MarkedImageKey* key) {
  if (!key || !pixels || n < kSmallestMarkedImage ||
      std::memcmp(pixels, key->marker, kMarkerBytes) != 0) {
    return 0;
  }
  // A generator per image: concurrent descramblings share nothing.
  IsaacGenerator generator(key->seed);
  generator.seed(true);
  xorWithKeystream(pixels, n, generator);
  std::memset(pixels, pixels[kMarkerBytes], kMarkerBytes);
  return 0;
}

int descrambleMarkedImage(unsigned char* pixels, std::size_t n) {
  if (!pixels || n < kSmallestMarkedImage) return 0;
  const auto key = marked_image_key_from_environment();
  return descrambleMarkedImage(pixels, n, key ? &*key : nullptr);
}
