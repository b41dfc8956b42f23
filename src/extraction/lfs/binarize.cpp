// Directional binarisation: a pixel is ridge when the grid row through it,
// laid along its block's flow, is darker than the grid's mean row.
#include <algorithm>

#include "extraction/lfs/lfs_stages.h"

namespace lfs {

namespace {

constexpr uint8_t kRidge = 0;
constexpr uint8_t kValley = 255;

// One-pixel holes: a pixel between two equal neighbours (horizontal, then
// vertical) that differ from it takes their value. Border pixels stay.
void fill_holes(std::vector<uint8_t>& b, int w, int h) {
  for (int y = 1; y + 1 < h; ++y) {
    uint8_t* row = b.data() + static_cast<size_t>(y) * w;
    for (int x = 1; x + 1 < w; ++x) {
      if (row[x - 1] == row[x + 1] && row[x] != row[x - 1]) row[x] = row[x - 1];
    }
  }
  for (int y = 1; y + 1 < h; ++y) {
    uint8_t* row = b.data() + static_cast<size_t>(y) * w;
    const uint8_t* up = row - w;
    const uint8_t* down = row + w;
    for (int x = 1; x + 1 < w; ++x) {
      if (up[x] == down[x] && row[x] != up[x]) row[x] = up[x];
    }
  }
}

}  // namespace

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
