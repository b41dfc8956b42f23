// The DFT wave powers of one window and direction: with the row sums, the
// hot loop of the direction map, kept alone for profiling and tuning.
#include "extraction/lfs/lfs_stages.h"

namespace lfs {

namespace {

// One accumulator per wave component and a component count fixed at
// compile time, so that the row loop runs in vector registers without
// reassociating any sum.
template <int kWaves>
void powers_of(float* powers, int d, int num_directions, const float* row_sums, int rows,
               const float* basis) {
  constexpr int kComponents = 2 * kWaves;
  float acc[kComponents] = {};
  for (int r = 0; r < rows; ++r) {
    const float s = row_sums[r];
    const float* b = basis + r * kComponents;
    for (int j = 0; j < kComponents; ++j) acc[j] += s * b[j];
  }
  for (int w = 0; w < kWaves; ++w) {
    powers[w * num_directions + d] = acc[2 * w] * acc[2 * w] + acc[2 * w + 1] * acc[2 * w + 1];
  }
}

}  // namespace

void dft_direction_powers(float* powers, int d, int num_directions, const float* row_sums,
                          int rows, int num_waves, const float* basis) {
  switch (num_waves) {
    case 1: return powers_of<1>(powers, d, num_directions, row_sums, rows, basis);
    case 2: return powers_of<2>(powers, d, num_directions, row_sums, rows, basis);
    case 3: return powers_of<3>(powers, d, num_directions, row_sums, rows, basis);
    case 4: return powers_of<4>(powers, d, num_directions, row_sums, rows, basis);
    case 5: return powers_of<5>(powers, d, num_directions, row_sums, rows, basis);
    case 6: return powers_of<6>(powers, d, num_directions, row_sums, rows, basis);
    case 7: return powers_of<7>(powers, d, num_directions, row_sums, rows, basis);
    default: return powers_of<kMaxDftWaves>(powers, d, num_directions, row_sums, rows, basis);
  }
}

}  // namespace lfs
