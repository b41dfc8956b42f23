#pragma once
// A key of this test suite's own for marked images, and marked images made
// with it.
#include <cstddef>
#include <string>
#include <vector>

#include "acquisition/MarkedImageKey.h"

namespace marked_images {

MarkedImageKey test_key();
// Writes the key file format; extra bytes make it invalid.
void write_key_file(const std::string& path, const MarkedImageKey& key, std::size_t extra = 0);
// Varied pixels.
std::vector<unsigned char> picture(std::size_t n);
// The picture scrambled and marked (the same XOR, then the marker).
std::vector<unsigned char> marked(std::vector<unsigned char> plain, const MarkedImageKey& key);
// What descrambling gives back: bytes 0..14 become byte 15.
std::vector<unsigned char> restored(std::vector<unsigned char> plain);

}  // namespace marked_images
