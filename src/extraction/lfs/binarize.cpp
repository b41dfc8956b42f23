// Directional binarisation: a pixel is ridge when the grid row through it,
// laid along its block's flow, is darker than the grid's mean row.
#include <algorithm>
#include <cstring>

#include "extraction/lfs/lfs_stages.h"

namespace lfs {

namespace {

constexpr uint8_t kRidge = 0;
constexpr uint8_t kValley = 255;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are read eight to a word");
using Pixels = uint64_t;  // eight pixels, the leftmost in the lowest byte
constexpr int kLanes = 8;

Pixels load(const uint8_t* p) {
  Pixels v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void store(uint8_t* p, Pixels v) { std::memcpy(p, &v, sizeof v); }

}  // namespace

// On a binary image the pass along a row is a fill: pixel x keeps its value
// where it equals pixel x + 1 and otherwise takes the pixel written before
// it (of the eight combinations of left, self and right, this is what the
// rule gives). The fill runs eight pixels at a time by doubling steps; the
// column pass is a select per pixel. Pixels are 0 or 255, so the exclusive
// or of two is 0 or 255 too.
void fill_holes(std::vector<uint8_t>& b, int w, int h) {
  for (int y = 1; y + 1 < h; ++y) {
    uint8_t* row = b.data() + static_cast<size_t>(y) * w;
    uint8_t left = row[0];
    int x = 1;
    for (; x + kLanes < w; x += kLanes) {
      const Pixels self = load(row + x);
      Pixels known = ~(self ^ load(row + x + 1));  // pixels equal to their right neighbour
      Pixels value = self & known;
      for (int shift = 8; shift < 64; shift *= 2) {
        value |= (value << shift) & ~known;
        known |= known << shift;
      }
      value |= (left ? ~Pixels{0} : 0) & ~known;
      store(row + x, value);
      left = static_cast<uint8_t>(value >> 56);
    }
    for (; x + 1 < w; ++x) {
      if (left == row[x + 1]) row[x] = left;
      left = row[x];
    }
  }
  for (int y = 1; y + 1 < h; ++y) {
    uint8_t* row = b.data() + static_cast<size_t>(y) * w;
    const uint8_t* up = row - w;
    const uint8_t* down = row + w;
    int x = 1;
    for (; x + kLanes < w; x += kLanes) {
      const Pixels above = load(up + x);
      const Pixels take = ~(above ^ load(down + x));
      store(row + x, (above & take) | (load(row + x) & ~take));
    }
    for (; x + 1 < w; ++x) {
      if (up[x] == down[x]) row[x] = up[x];
    }
  }
}

int binarize_V2(std::vector<uint8_t>& bdata, const PaddedImage& image6, int iw, int ih,
                const ImageMaps& maps, const DetectorTables& t, const LFSPARMS& p) {
  const RotGrids& g = t.dirbin_grids;
  const std::vector<int32_t> offsets = grid_offsets(g, image6.width);
  const int cells = g.width * g.height;
  const int centre_row = (g.height - 1) / 2;
  const int bs = p.blocksize;
  bdata.assign(static_cast<size_t>(iw) * ih, kValley);
  // The pixels of one block row share their grid offsets, so the grid is
  // summed for a run of neighbouring pixels at once from contiguous bytes.
  // Runs may read past a partial block into the padding; only pixels of
  // the image are written.
  constexpr int kRun = kBinarizeRun;
  for (int by = 0; by < maps.mh; ++by) {
    for (int bx = 0; bx < maps.mw; ++bx) {
      const int d = maps.dir(bx, by);
      if (d < 0) continue;
      const int32_t* grid = offsets.data() + static_cast<size_t>(d) * cells;
      const int32_t* centre = grid + centre_row * g.width;
      const int y_end = std::min(ih, (by + 1) * bs);
      for (int y = by * bs; y < y_end; ++y) {
        for (int x0 = bx * bs; x0 < std::min(iw, (bx + 1) * bs); x0 += kRun) {
          const uint8_t* px = image6.at(x0, y);
          uint16_t total[kRun] = {}, centre_sum[kRun] = {};
          for (int k = 0; k < cells; ++k) {
            const uint8_t* s = px + grid[k];
            for (int j = 0; j < kRun; ++j) total[j] = static_cast<uint16_t>(total[j] + s[j]);
          }
          for (int k = 0; k < g.width; ++k) {
            const uint8_t* s = px + centre[k];
            for (int j = 0; j < kRun; ++j) centre_sum[j] = static_cast<uint16_t>(centre_sum[j] + s[j]);
          }
          uint8_t* out = bdata.data() + static_cast<size_t>(y) * iw;
          const int run = std::min({kRun, iw - x0, (bx + 1) * bs - x0});
          for (int j = 0; j < run; ++j) {
            out[x0 + j] = centre_sum[j] * g.height < total[j] ? kRidge : kValley;
          }
        }
      }
    }
  }
  for (int pass = 0; pass < p.num_fill_holes; ++pass) fill_holes(bdata, iw, ih);
  return 0;
}

}  // namespace lfs
