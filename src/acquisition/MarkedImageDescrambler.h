#pragma once
// Marked image files: images whose first 15 bytes are the key's marker and
// whose words were XORed with an ISAAC keystream. Descrambling restores them
// in place; every other image is left as it is.
#include <cstddef>

#include "acquisition/IsaacGenerator.h"
#include "acquisition/MarkedImageKey.h"

// With the key of the environment. 0.
int descrambleMarkedImage(unsigned char* pixels, std::size_t n);
// With a given key (null: nothing is marked). 0.
int descrambleMarkedImage(unsigned char* pixels, std::size_t n, const MarkedImageKey* key);

// XORs the 32-bit little-endian words at offsets 0, 4, ... below n - 4 with the
// generator's results in ascending order, refilling them after the last. The
// bytes from the first offset not below n - 4 keep their values. 0.
int xorWithKeystream(unsigned char* buffer, std::size_t n, IsaacGenerator& generator);
