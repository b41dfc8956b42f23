// The fine orientation array: 16 x 16 square averages 8 pixels apart, made
// from 8 x 8 block sums added in 2 x 2 groups.
#include "extraction/pcasys/orientation_squares.h"
#include "extraction/pcasys/pcasys_stages.h"

namespace pcasys {

VectorField ar2(const PixelOrientations& pixels) {
  constexpr int kBlock = 8;
  // One block more each way than the result, because square (r, c) also takes the blocks at r + 1
  // and c + 1.
  VectorField blocks(kFineRows + 1, kFineCols + 1);
  for (int r = 0; r < blocks.rows; ++r) {
    for (int c = 0; c < blocks.cols; ++c) {
      const int x0 = kPixelBand + kBlock * c, y0 = kPixelBand + kBlock * r;
      // A block that would overrun the orientations is not summed; one ending exactly on the last
      // pixel still is.
      if (x0 + kBlock > pixels.width || y0 + kBlock > pixels.height) continue;
      double vx, vy;
      square_sum(pixels, x0, y0, kBlock, &vx, &vy);
      blocks.x[blocks.index(r, c)] = static_cast<float>(vx);
      blocks.y[blocks.index(r, c)] = static_cast<float>(vy);
    }
  }
  VectorField fine(kFineRows, kFineCols);
  for (int r = 0; r < kFineRows; ++r) {
    for (int c = 0; c < kFineCols; ++c) {
      const size_t a = blocks.index(r, c), b = blocks.index(r, c + 1), d = blocks.index(r + 1, c),
                   e = blocks.index(r + 1, c + 1);
      // square_sum has already divided by 256, the pixel count of four 8 x 8 blocks, so this plain
      // sum is the average.
      fine.x[fine.index(r, c)] = blocks.x[a] + blocks.x[b] + blocks.x[d] + blocks.x[e];
      fine.y[fine.index(r, c)] = blocks.y[a] + blocks.y[b] + blocks.y[d] + blocks.y[e];
    }
  }
  return fine;
}

}  // namespace pcasys
