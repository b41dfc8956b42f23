// The per-window DFT power kernel: the hot loop of the direction map, kept
// alone so that it can be profiled and tuned without touching the rules.
#include "extraction/lfs/lfs_stages.h"

namespace lfs {

std::vector<int32_t> grid_offsets(const RotGrids& grids, int stride) {
  std::vector<int32_t> offsets(grids.dx.size());
  for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = grids.dy[i] * stride + grids.dx[i];
  return offsets;
}

void dft_window_powers(double* powers, const uint8_t* origin, const int32_t* offsets,
                       const DftWaves& waves, int num_directions) {
  const int n = waves.length;
  constexpr int kMaxWindow = 64;
  int32_t row_sums[kMaxWindow];
  for (int d = 0; d < num_directions; ++d) {
    const int32_t* grid = offsets + static_cast<size_t>(d) * n * n;
    for (int r = 0; r < n; ++r) {
      const int32_t* row = grid + r * n;
      int32_t sum = 0;
      for (int c = 0; c < n; ++c) sum += origin[row[c]];
      row_sums[r] = sum;
    }
    for (int w = 0; w < waves.num_waves; ++w) {
      const double* cw = waves.cos.data() + w * n;
      const double* sw = waves.sin.data() + w * n;
      double re = 0.0, im = 0.0;
      for (int r = 0; r < n; ++r) {
        re += row_sums[r] * cw[r];
        im += row_sums[r] * sw[r];
      }
      powers[w * num_directions + d] = re * re + im * im;
    }
  }
}

}  // namespace lfs
