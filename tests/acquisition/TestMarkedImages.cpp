#include "TestMarkedImages.h"

#include <algorithm>
#include <fstream>

#include "acquisition/IsaacGenerator.h"
#include "acquisition/MarkedImageDescrambler.h"

namespace marked_images {

MarkedImageKey test_key() {
  MarkedImageKey key;
  const uint8_t marker[kMarkerBytes] = {0x3A, 0xC5, 0x11, 0x7E, 0x90, 0x02, 0xEE, 0x5B,
                                        0x61, 0xD4, 0x29, 0xB7, 0x0F, 0x83, 0x4C};
  std::copy(marker, marker + kMarkerBytes, key.marker);
  for (uint32_t i = 0; i < 256; ++i) key.seed[i] = i * 2654435761u + 12345;
  return key;
}

void write_key_file(const std::string& path, const MarkedImageKey& key, std::size_t extra) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(key.marker), kMarkerBytes);
  for (uint32_t w : key.seed) {
    const char le[4] = {static_cast<char>(w), static_cast<char>(w >> 8), static_cast<char>(w >> 16),
                        static_cast<char>(w >> 24)};
    out.write(le, 4);
  }
  out << std::string(extra, 'x');
}

std::vector<unsigned char> picture(std::size_t n) {
  std::vector<unsigned char> p(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(i * 13 + i / 7);
  return p;
}

std::vector<unsigned char> marked(std::vector<unsigned char> plain, const MarkedImageKey& key) {
  IsaacGenerator g(key.seed);
  g.seed(true);
  xorWithKeystream(plain.data(), plain.size(), g);
  std::copy(key.marker, key.marker + kMarkerBytes, plain.begin());
  return plain;
}

std::vector<unsigned char> restored(std::vector<unsigned char> plain) {
  std::fill(plain.begin(), plain.begin() + kMarkerBytes, plain[kMarkerBytes]);
  return plain;
}

}  // namespace marked_images
