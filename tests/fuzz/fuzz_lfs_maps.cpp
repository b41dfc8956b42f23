// Random small images through the map and binarisation stages under random
// parameter records of the accepted shapes (directions, window, block and
// grid sizes, waves, offsets). Bytes 0..1 give the image size (2..96),
// bytes 2..9 the record, the rest the pixels (repeated when short). Every
// run must succeed or be refused, with outputs of the promised shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "extraction/lfs/lfs_stages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 11) return 0;
  const int w = 2 + data[0] % 95, h = 2 + data[1] % 95;
  LFSPARMS parms = data[2] & 1 ? lfsparms_V2 : lfsparms_dactyra;
  if (data[2] & 2) {
    parms.num_directions = 4 + data[3] % 61;
    parms.windowsize = 4 + data[4] % 61;
    parms.blocksize = 2 + data[5] % (parms.windowsize - 1);
    parms.windowoffset = data[6] % (parms.windowsize + 1);
    parms.num_dft_waves = 1 + data[7] % 8;
    parms.dirbin_grid_w = 1 + data[8] % 15;
    parms.dirbin_grid_h = 1 + data[9] % 15;
    parms.fork_interval = data[9] % (parms.num_directions / 2 + 1);
  }
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = data[10 + i % (size - 10)];
  lfs::ImageMaps maps;
  std::vector<uint8_t> binary;
  if (lfs::gen_maps_and_binary(maps, binary, pixels.data(), w, h, parms) != 0) return 0;
  if (binary.size() != pixels.size()) std::abort();
  const int mw = (w + parms.blocksize - 1) / parms.blocksize;
  const int mh = (h + parms.blocksize - 1) / parms.blocksize;
  if (maps.mw != mw || maps.mh != mh || maps.direction.size() != static_cast<size_t>(mw) * mh) std::abort();
  for (int d : maps.direction) {
    if (d < -1 || d >= parms.num_directions) std::abort();
  }
  for (uint8_t v : binary) {
    if (v != 0 && v != 255) std::abort();
  }
  for (int q : lfs::gen_quality_map(maps)) {
    if (q < 0 || q > 4) std::abort();
  }
  return 0;
}
