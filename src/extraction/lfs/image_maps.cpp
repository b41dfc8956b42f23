// Block maps of the working image: contrast, DFT direction with its
// low-flow flags, clean-up, interpolation, smoothing, margin and curvature.
#include <algorithm>
#include <array>
#include <cmath>

#include "extraction/lfs/lfs_stages.h"
#include "templates/GeometryMath.h"

namespace lfs {

namespace {

// The 8 neighbours in ring order NW, N, NE, E, SE, S, SW, W.
constexpr int kRingDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kRingDy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

int circ_dist(int a, int b, int n) {
  const int d = std::abs(a - b) % n;
  return std::min(d, n - d);
}

struct Average {
  int dir = -1;
  double strength = 0.0;
  int valid = 0;
};

// Doubled-angle average of the valid 8-neighbours of a block.
Average neighbour_average(const std::vector<int>& dirs, int mw, int mh, int bx, int by,
                          const Dir2Rad& d2r) {
  double c = 0.0, s = 0.0;
  Average a;
  for (int k = 0; k < 8; ++k) {
    const int x = bx + kRingDx[k], y = by + kRingDy[k];
    if (x < 0 || y < 0 || x >= mw || y >= mh) continue;
    const int d = dirs[static_cast<size_t>(y) * mw + x];
    if (d < 0) continue;
    c += d2r.cos[d];
    s += d2r.sin[d];
    ++a.valid;
  }
  if (a.valid == 0) return a;
  c /= a.valid;
  s /= a.valid;
  a.strength = std::hypot(c, s);
  if (a.strength < 1e-12) return a;
  double angle = std::atan2(s, c);
  if (angle < 0) angle += 2 * kPi;
  const int n = d2r.num_directions;
  a.dir = static_cast<int>(std::floor(angle * n / (2 * kPi) + 0.5)) % n;
  return a;
}

using GreyHistogram = std::array<int, 64>;

// Adds the grey levels of a w x h area to hist.
void count_greys(GreyHistogram& hist, const uint8_t* origin, int stride, int w, int h) {
  // Four interleaved counts, so that runs of equal grey do not wait on
  // each other's increments.
  int counts[4][64] = {};
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = origin + static_cast<size_t>(y) * stride;
    int x = 0;
    for (; x + 4 <= w; x += 4) {
      ++counts[0][row[x] & 63];
      ++counts[1][row[x + 1] & 63];
      ++counts[2][row[x + 2] & 63];
      ++counts[3][row[x + 3] & 63];
    }
    for (; x < w; ++x) ++counts[0][row[x] & 63];
  }
  for (int v = 0; v < 64; ++v) hist[v] += counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v];
}

// Percentile spread of a ws x ws window's histogram below the minimum.
bool is_low_contrast(const GreyHistogram& hist, int ws, int percentile, int min_delta) {
  const int cutoff = ws * ws * percentile / 100;
  int lo = 0, hi = 63;
  for (int acc = 0; lo < 63; ++lo) {
    acc += hist[lo];
    if (acc > cutoff) break;
  }
  for (int acc = 0; hi > 0; --hi) {
    acc += hist[hi];
    if (acc > cutoff) break;
  }
  return hi - lo < min_delta;
}

// Opening then closing of a 0/1 block map with the 4-neighbour cross:
// drops isolated flags and fills single-block gaps. Blocks off the map do
// not count, so the map edge neither erodes nor grows a region.
void open_close(std::vector<int>& flags, int mw, int mh) {
  auto pass = [&](bool erode) {
    std::vector<int> out = flags;
    for (int y = 0; y < mh; ++y) {
      for (int x = 0; x < mw; ++x) {
        const int self = flags[static_cast<size_t>(y) * mw + x];
        if (erode ? !self : self) continue;
        const int nx[4] = {x - 1, x + 1, x, x};
        const int ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
          if (nx[k] < 0 || ny[k] < 0 || nx[k] >= mw || ny[k] >= mh) continue;
          const int v = flags[static_cast<size_t>(ny[k]) * mw + nx[k]];
          if (erode ? !v : v) {
            out[static_cast<size_t>(y) * mw + x] = erode ? 0 : 1;
            break;
          }
        }
      }
    }
    flags.swap(out);
  };
  pass(true);
  pass(false);
  pass(false);
  pass(true);
}

// Direction of one block from its wave powers, or -1 (low flow). `peak` is
// the direction of the sharpest wave, whether or not it passed; `passing`
// holds each wave's direction where that wave passed the flow tests on its
// own, else -1.
int direction_from_powers(const float* powers, int num_waves, int n, const LFSPARMS& p, int& peak,
                          int* passing) {
  struct Wave {
    double powmax, pownorm;
    int dir;
  };
  std::array<Wave, 8> waves{};
  for (int w = 0; w < num_waves; ++w) {
    const float* pw = powers + w * n;
    int best = 0;
    double sum = 0.0;
    for (int d = 0; d < n; ++d) {
      sum += pw[d];
      if (pw[d] > pw[best]) best = d;
    }
    const double mean = std::max(sum, 10.0) / n;
    waves[w] = {pw[best], pw[best] / mean, best};
  }
  // The lowest wave mostly measures shading; ridges show in the others.
  const int first = num_waves > 1 ? 1 : 0;
  std::array<int, 8> order{};
  int count = 0;
  for (int w = first; w < num_waves; ++w) order[count++] = w;
  std::stable_sort(order.begin(), order.begin() + count,
                   [&](int a, int b) { return waves[a].pownorm > waves[b].pownorm; });
  peak = waves[order[0]].dir;
  for (int w = 0; w < num_waves; ++w) {
    const bool passes = w >= first && waves[0].powmax <= p.powmax_max && waves[w].powmax > p.powmax_min &&
                        waves[w].pownorm > p.pownorm_min;
    passing[w] = passes ? waves[w].dir : -1;
  }
  if (waves[0].powmax <= p.powmax_max) {
    for (int i = 0; i < count; ++i) {
      const Wave& w = waves[order[i]];
      if (w.powmax > p.powmax_min && w.pownorm > p.pownorm_min) return w.dir;
    }
  }
  // Curved flow spreads its power over a wide lobe: accept the peak when a
  // direction fork_interval away still holds most of it.
  const Wave& w = waves[order[0]];
  if (w.powmax > p.powmax_min && w.pownorm > p.fork_pct_pownorm * p.pownorm_min) {
    const float* pw = powers + order[0] * n;
    const double need = p.fork_pct_powmax * w.powmax;
    const int left = (w.dir - p.fork_interval + n) % n;
    const int right = (w.dir + p.fork_interval) % n;
    if (pw[left] >= need || pw[right] >= need) return w.dir;
  }
  return -1;
}

// Faint ridges: a block whose wave peak failed the flow tests but points the
// way the flow two blocks around it runs holds ridges too faint or too broken
// for the tests, not noise. That ring, rather than the adjacent blocks,
// judges it: their windows share two thirds of the block's pixels in each
// axis and so agree with it even on noise, those of the ring only a third.
// It must be mostly valid and agree with itself (doubled-angle mean length).
constexpr int kFaintRingValidMin = 10;  // of its 16 blocks
constexpr double kFaintRingStrengthMin = 0.5;

// Direction of the ring two blocks around (bx, by) in `map`, or -1 where
// the ring is too sparse or disagrees with itself.
int ring_direction(const std::vector<int>& map, int mw, int mh, int bx, int by, const Dir2Rad& d2r) {
  double c = 0.0, s = 0.0;
  int valid = 0;
  for (int y = by - 2; y <= by + 2; ++y) {
    for (int x = bx - 2; x <= bx + 2; ++x) {
      if (std::max(std::abs(x - bx), std::abs(y - by)) != 2) continue;
      if (x < 0 || y < 0 || x >= mw || y >= mh) continue;
      const int d = map[static_cast<size_t>(y) * mw + x];
      if (d < 0) continue;
      c += d2r.cos[d];
      s += d2r.sin[d];
      ++valid;
    }
  }
  if (valid < kFaintRingValidMin || std::hypot(c, s) < kFaintRingStrengthMin * valid) return -1;
  const int n = d2r.num_directions;
  double angle = std::atan2(s, c);
  if (angle < 0) angle += 2 * kPi;
  return static_cast<int>(std::floor(angle * n / (2 * kPi) + 0.5)) % n;
}

// Blocks without a direction take their wave peak when it agrees with the
// ring within dir_distance_max, and are no longer low flow. The rings are
// read from the map as the DFT left it.
void restore_faint_directions(ImageMaps& m, const std::vector<int>& peaks, const Dir2Rad& d2r,
                              const LFSPARMS& p) {
  const std::vector<int> before = m.direction;
  const int n = d2r.num_directions;
  for (int by = 0; by < m.mh; ++by) {
    for (int bx = 0; bx < m.mw; ++bx) {
      const size_t i = static_cast<size_t>(by) * m.mw + bx;
      if (before[i] >= 0 || peaks[i] < 0) continue;
      const int ring = ring_direction(before, m.mw, m.mh, bx, by, d2r);
      if (ring < 0 || circ_dist(ring, peaks[i], n) > p.dir_distance_max) continue;
      m.direction[i] = peaks[i];
      m.low_flow[i] = 0;
    }
  }
}

// Second waves: a block can hold more than one wave pattern (ridges broken
// into dots or pores, whose spacing is a wave across the ridge, creases, a
// second ridge system where the flow bends), and the sharpest need not be
// the ridges. Such a block turns against the ring two blocks around by more
// than this angle, while another of its waves, one that passes the flow
// tests by itself, runs with the ring.
constexpr double kWaveAgainstRingDegrees = 30.0;

// A block whose direction turns against its ring takes the passing wave
// nearest the ring, when one agrees with it within dir_distance_max. Runs
// after the noise step: noise blocks no longer fill the rings in noise.
void prefer_waves_along_the_ring(ImageMaps& m, const std::vector<int>& passing, int num_waves,
                                 const Dir2Rad& d2r, const LFSPARMS& p) {
  const std::vector<int> before = m.direction;
  const int n = d2r.num_directions;
  const double against = kWaveAgainstRingDegrees * n / 180.0;
  for (int by = 0; by < m.mh; ++by) {
    for (int bx = 0; bx < m.mw; ++bx) {
      const size_t i = static_cast<size_t>(by) * m.mw + bx;
      if (before[i] < 0) continue;
      const int ring = ring_direction(before, m.mw, m.mh, bx, by, d2r);
      if (ring < 0 || circ_dist(ring, before[i], n) <= against) continue;
      int best = -1;
      for (int w = 0; w < num_waves; ++w) {
        const int d = passing[i * num_waves + w];
        if (d < 0 || circ_dist(ring, d, n) > p.dir_distance_max) continue;
        if (best < 0 || circ_dist(ring, d, n) < circ_dist(ring, best, n)) best = d;
      }
      if (best >= 0) m.direction[i] = best;
    }
  }
}

// Noise: where the first directions of a 3 x 3 neighbourhood disagree, the
// wave peaks came from chance, not from ridges. A block with a direction
// fails when the mean doubled-angle vector of the valid directions around it
// (itself included) is shorter than this. On FVC2002 prints 92 to 98% of
// such neighbourhoods reach 0.8, since the flow turns smoothly; on uniform
// noise about half stay below 0.4. Blocks without a first direction do not
// count: the centre of a whorl has none either.
constexpr double kNoiseCoherenceMax = 0.4;
// A failing block is noise when at least this many blocks of its 3 x 3
// neighbourhood (itself included) fail: noise fills areas, while a stray
// failure inside a print keeps its direction.
constexpr int kNoiseNeighbourhoodMin = 5;

// Noise blocks lose their direction, are marked low flow and are barred from
// interpolation, so that no ridges are drawn across a noisy area; smoothing
// still fills one whose neighbours nearly all kept their directions.
void mark_noise_blocks(ImageMaps& m, std::vector<int>& barred, const Dir2Rad& d2r) {
  std::vector<int> fails(m.direction.size(), 0);
  for (int by = 0; by < m.mh; ++by) {
    for (int bx = 0; bx < m.mw; ++bx) {
      const size_t i = static_cast<size_t>(by) * m.mw + bx;
      if (m.low_contrast[i]) continue;
      double c = 0.0, s = 0.0;
      int valid = 0;
      for (int y = std::max(0, by - 1); y <= std::min(m.mh - 1, by + 1); ++y) {
        for (int x = std::max(0, bx - 1); x <= std::min(m.mw - 1, bx + 1); ++x) {
          const int d = m.direction[static_cast<size_t>(y) * m.mw + x];
          if (d < 0) continue;
          c += d2r.cos[d];
          s += d2r.sin[d];
          ++valid;
        }
      }
      fails[i] = m.direction[i] >= 0 && std::hypot(c, s) < kNoiseCoherenceMax * valid;
    }
  }
  for (int by = 0; by < m.mh; ++by) {
    for (int bx = 0; bx < m.mw; ++bx) {
      const size_t i = static_cast<size_t>(by) * m.mw + bx;
      if (!fails[i]) continue;
      int failing = 0;
      for (int y = std::max(0, by - 1); y <= std::min(m.mh - 1, by + 1); ++y)
        for (int x = std::max(0, bx - 1); x <= std::min(m.mw - 1, bx + 1); ++x)
          failing += fails[static_cast<size_t>(y) * m.mw + x];
      if (failing < kNoiseNeighbourhoodMin) continue;
      m.direction[i] = -1;
      m.low_flow[i] = 1;
      barred[i] = 1;
    }
  }
}

// Blocks in rings around the map centre, nearest first.
std::vector<int> spiral_order(int mw, int mh) {
  std::vector<int> order(static_cast<size_t>(mw) * mh);
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  const int cx = mw / 2, cy = mh / 2;
  auto ring = [&](int i) { return std::max(std::abs(i % mw - cx), std::abs(i / mw - cy)); };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ring(a) < ring(b); });
  return order;
}

// Drops directions that disagree with a strong neighbourhood or have too
// few valid neighbours, repeating until a pass drops nothing.
void remove_incon_dirs(ImageMaps& m, const std::vector<int>& order, const Dir2Rad& d2r,
                       const LFSPARMS& p) {
  const int n = d2r.num_directions;
  for (bool removed = true; removed;) {
    removed = false;
    for (int i : order) {
      int& d = m.direction[i];
      if (d < 0) continue;
      const Average a = neighbour_average(m.direction, m.mw, m.mh, i % m.mw, i / m.mw, d2r);
      const bool isolated = a.valid < p.rmv_valid_nbr_min;
      const bool disagrees = a.dir >= 0 && a.strength >= p.dir_strength_min &&
                             circ_dist(a.dir, d, n) > p.dir_distance_max;
      if (isolated || disagrees) {
        d = -1;
        removed = true;
      }
    }
  }
}

// Valid blocks take a strong neighbourhood average; empty blocks take it
// when enough neighbours are valid. Computed from the map before the pass.
void smooth_direction_map(ImageMaps& m, const Dir2Rad& d2r, const LFSPARMS& p) {
  const std::vector<int> before = m.direction;
  for (int by = 0; by < m.mh; ++by) {
    for (int bx = 0; bx < m.mw; ++bx) {
      const size_t i = static_cast<size_t>(by) * m.mw + bx;
      if (m.low_contrast[i]) continue;
      const Average a = neighbour_average(before, m.mw, m.mh, bx, by, d2r);
      if (a.dir < 0 || a.strength < p.dir_strength_min) continue;
      const int need = before[i] >= 0 ? p.rmv_valid_nbr_min : p.smth_valid_nbr_min;
      if (a.valid >= need) m.direction[i] = a.dir;
    }
  }
}

// Fills empty blocks from the nearest valid block up, down, left and right
// (stopping at blocks without usable flow), weighting nearer blocks more.
void interpolate_direction_map(ImageMaps& m, const std::vector<int>& barred, const Dir2Rad& d2r,
                               const LFSPARMS& p) {
  const std::vector<int> before = m.direction;
  const int n = d2r.num_directions;
  const int sx[4] = {0, 0, -1, 1};
  const int sy[4] = {-1, 1, 0, 0};
  for (int by = 0; by < m.mh; ++by) {
    for (int bx = 0; bx < m.mw; ++bx) {
      const size_t i = static_cast<size_t>(by) * m.mw + bx;
      if (before[i] >= 0 || barred[i]) continue;
      double c = 0.0, s = 0.0;
      int found = 0;
      for (int k = 0; k < 4; ++k) {
        for (int step = 1;; ++step) {
          const int x = bx + sx[k] * step, y = by + sy[k] * step;
          if (x < 0 || y < 0 || x >= m.mw || y >= m.mh) break;
          const size_t j = static_cast<size_t>(y) * m.mw + x;
          if (barred[j]) break;
          if (before[j] >= 0) {
            c += d2r.cos[before[j]] / step;
            s += d2r.sin[before[j]] / step;
            ++found;
            break;
          }
        }
      }
      if (found < p.min_interpolate_nbrs || std::hypot(c, s) < 1e-9) continue;
      double angle = std::atan2(s, c);
      if (angle < 0) angle += 2 * kPi;
      m.direction[i] = static_cast<int>(std::floor(angle * n / (2 * kPi) + 0.5)) % n;
    }
  }
}

// Valid blocks whose direction differs sharply from a neighbour's, and empty
// blocks ringed by a turning flow (vorticity), are high curvature.
void gen_high_curve_map(ImageMaps& m, const LFSPARMS& p) {
  const int n = p.num_directions;
  for (int by = 0; by < m.mh; ++by) {
    for (int bx = 0; bx < m.mw; ++bx) {
      const size_t i = static_cast<size_t>(by) * m.mw + bx;
      const int d = m.direction[i];
      int ring[8];
      int valid = 0;
      for (int k = 0; k < 8; ++k) {
        const int x = bx + kRingDx[k], y = by + kRingDy[k];
        const bool inside = x >= 0 && y >= 0 && x < m.mw && y < m.mh;
        ring[k] = inside ? m.direction[static_cast<size_t>(y) * m.mw + x] : -1;
        if (ring[k] >= 0) ++valid;
      }
      if (d >= 0) {
        int curvature = 0;
        for (int k = 0; k < 8; ++k) {
          if (ring[k] >= 0) curvature = std::max(curvature, circ_dist(d, ring[k], n));
        }
        m.high_curve[i] = curvature >= p.highcurv_curvature_min ? 1 : 0;
      } else if (valid >= p.vort_valid_nbr_min) {
        int vorticity = 0;
        for (int k = 0; k < 8; ++k) {
          const int a = ring[k], b = ring[(k + 1) % 8];
          if (a < 0 || b < 0 || a == b) continue;
          const int clockwise = ((b - a) % n + n) % n;
          vorticity += clockwise <= n / 2 ? 1 : -1;
        }
        m.high_curve[i] = std::abs(vorticity) >= p.highcurv_vorticity_min ? 1 : 0;
      }
    }
  }
}

// First image row (or column) of the window of block b. Windows stay inside
// the image where it is large enough, so that the step from the image to the
// padding never reads as a ridge edge.
int window_start_of(int b, int size, const LFSPARMS& p) {
  const int start = b * p.blocksize - p.windowoffset;
  return size < p.windowsize ? start : std::clamp(start, 0, size - p.windowsize);
}

}  // namespace

std::vector<int> low_contrast_blocks(const PaddedImage& image6, int iw, int ih, const LFSPARMS& p) {
  const int bs = p.blocksize;
  const int mw = (iw + bs - 1) / bs, mh = (ih + bs - 1) / bs;
  std::vector<int> flags(static_cast<size_t>(mw) * mh, 0);
  // Windows of one block row that start on a block boundary are made of
  // whole columns of ws / bs blocks: the histograms of those columns are
  // counted once and added up. Windows clamped to the image's right edge
  // are counted as they lie.
  const int ws = p.windowsize;
  const bool whole = bs > 0 && ws % bs == 0;
  const int cells = whole ? iw / bs : 0;
  std::vector<GreyHistogram> columns(static_cast<size_t>(cells));
  for (int by = 0; by < mh; ++by) {
    const int y0 = window_start_of(by, ih, p);
    for (int c = 0; c < cells; ++c) {
      columns[c].fill(0);
      count_greys(columns[c], image6.at(c * bs, y0), image6.width, bs, ws);
    }
    for (int bx = 0; bx < mw; ++bx) {
      const int x0 = window_start_of(bx, iw, p);
      GreyHistogram hist{};
      if (whole && x0 >= 0 && x0 % bs == 0 && x0 + ws <= cells * bs) {
        for (int c = x0 / bs; c < (x0 + ws) / bs; ++c)
          for (int v = 0; v < 64; ++v) hist[v] += columns[c][v];
      } else {
        count_greys(hist, image6.at(x0, y0), image6.width, ws, ws);
      }
      flags[static_cast<size_t>(by) * mw + bx] =
          is_low_contrast(hist, ws, p.percentile_min_max, p.min_contrast_delta);
    }
  }
  return flags;
}

void gen_low_contrast_map(ImageMaps& m, const PaddedImage& image6, int iw, int ih, const LFSPARMS& p) {
  const int bs = p.blocksize;
  m.mw = (iw + bs - 1) / bs;
  m.mh = (ih + bs - 1) / bs;
  const size_t blocks = static_cast<size_t>(m.mw) * m.mh;
  m.direction.assign(blocks, -1);
  m.low_contrast = low_contrast_blocks(image6, iw, ih, p);
  m.low_flow.assign(blocks, 0);
  m.high_curve.assign(blocks, 0);
  open_close(m.low_contrast, m.mw, m.mh);
}

namespace {

// The wave powers, running sums and band views of the direction map, kept by
// each thread between images: freed and taken again for every image they
// cost a page fault per 4 KiB once the allocator hands them back to the
// system. An image that needed more than kKeptBytes gives them back.
struct DirectionScratch {
  static constexpr size_t kKeptBytes = size_t{4} << 20;
  std::vector<float> powers;
  std::vector<float> row_sums;
  std::vector<int> ends, starts;
  BandViews views;
  LineSums sums;

  void release_if_large() {
    const size_t bytes = powers.capacity() * sizeof(float) + views.transposed.capacity() +
                         sums.sums.capacity() * sizeof(uint16_t) + sums.shift.capacity() * sizeof(int);
    if (bytes > kKeptBytes) *this = DirectionScratch();
  }
};

DirectionScratch& direction_scratch() {
  thread_local DirectionScratch scratch;
  return scratch;
}

}  // namespace

int gen_direction_maps(ImageMaps& m, const PaddedImage& image6, int iw, int ih, const DetectorTables& t,
                       const LFSPARMS& p) {
  auto window_start = [&](int b, int size) { return window_start_of(b, size, p); };

  // Directions from wave powers, a band of block rows at a time, so that
  // the powers and the views held stay small whatever the image size.
  const int n = p.num_directions;
  const int nw = p.num_dft_waves;
  const int rows = p.windowsize;
  int reach_lo = 0, reach_hi = 0;  // image rows a window reads, from its origin
  for (const DirectionRows& g : t.dft_rows) {
    reach_lo = std::min(reach_lo, g.transposed ? g.min_x : g.min_y);
    reach_hi = std::max(reach_hi, g.transposed ? g.max_x : g.max_y);
  }
  constexpr int kBandRows = 32;
  DirectionScratch& scratch = direction_scratch();
  std::vector<float>& powers = scratch.powers;
  powers.assign(static_cast<size_t>(kBandRows) * m.mw * nw * n, 0.0f);
  std::vector<float>& row_sums = scratch.row_sums;
  row_sums.assign(rows, 0.0f);
  std::vector<int>& ends = scratch.ends;
  std::vector<int>& starts = scratch.starts;
  ends.assign(rows, 0);
  starts.assign(rows, 0);
  BandViews& views = scratch.views;
  LineSums& sums = scratch.sums;
  std::vector<int> peaks(m.direction.size(), -1);  // of blocks that failed the flow tests
  std::vector<int> passing(m.direction.size() * nw, -1);
  const int pad = image6.pad;
  for (int band = 0; band < m.mh; band += kBandRows) {
    const int band_end = std::min(m.mh, band + kBandRows);
    const int first = std::max(0, window_start(band, ih) + pad + reach_lo);
    const int end = std::min(image6.height, window_start(band_end - 1, ih) + pad + reach_hi + 1);
    views.build(image6, first, end);
    for (int d = 0; d < n; ++d) {
      const DirectionRows& grid = t.dft_rows[d];
      const bool tr = grid.transposed;
      sums.build(tr ? views.transposed.data() : views.direct, tr ? views.rows : views.width,
                 tr ? views.width : views.rows, grid.slope, tr ? 0 : first);
      const float scale = static_cast<float>(p.windowsize) / grid.samples;
      // Windows along one block row (one block column in the transposed
      // view) share their view row, and so their row bounds.
      const int lines = tr ? m.mw : band_end - band, along = tr ? band_end - band : m.mw;
      for (int line = 0; line < lines; ++line) {
        const int oy = tr ? window_start(line, iw) + pad : window_start(band + line, ih) + pad - first;
        for (int r = 0; r < rows; ++r) sums.rowBounds(grid.rows[r], oy, &ends[r], &starts[r]);
        for (int k = 0; k < along; ++k) {
          const int bx = tr ? line : k, by = band + (tr ? k : line);
          if (m.low_contrast[static_cast<size_t>(by) * m.mw + bx]) continue;
          const int ox = tr ? window_start(by, ih) + pad - first : window_start(bx, iw) + pad;
          for (int r = 0; r < rows; ++r) row_sums[r] = sums.rowSum(ox, ends[r], starts[r]) * scale;
          const size_t j = static_cast<size_t>(by - band) * m.mw + bx;
          dft_direction_powers(powers.data() + j * nw * n, d, n, row_sums.data(), rows, nw,
                               t.waves.basis.data());
        }
      }
    }
    for (int by = band; by < band_end; ++by) {
      for (int bx = 0; bx < m.mw; ++bx) {
        const size_t i = static_cast<size_t>(by) * m.mw + bx;
        if (m.low_contrast[i]) continue;
        const size_t j = static_cast<size_t>(by - band) * m.mw + bx;
        int peak = -1;
        m.direction[i] =
            direction_from_powers(powers.data() + j * nw * n, nw, n, p, peak, passing.data() + i * nw);
        m.low_flow[i] = m.direction[i] < 0 ? 1 : 0;
        if (m.direction[i] < 0) peaks[i] = peak;
      }
    }
  }

  scratch.release_if_large();
  restore_faint_directions(m, peaks, t.dir2rad, p);
  std::vector<int> barred = m.low_contrast;
  mark_noise_blocks(m, barred, t.dir2rad);
  prefer_waves_along_the_ring(m, passing, nw, t.dir2rad, p);
  const std::vector<int> order = spiral_order(m.mw, m.mh);
  remove_incon_dirs(m, order, t.dir2rad, p);
  smooth_direction_map(m, t.dir2rad, p);
  interpolate_direction_map(m, barred, t.dir2rad, p);
  remove_incon_dirs(m, order, t.dir2rad, p);
  // A second smoothing pass: on FVC2002 DB1 and DB2 it lowers the false
  // non-match rate at the verification threshold. The outermost blocks keep
  // their directions: their windows lie inside the image.
  smooth_direction_map(m, t.dir2rad, p);
  smooth_direction_map(m, t.dir2rad, p);
  gen_high_curve_map(m, p);
  return 0;
}

}  // namespace lfs
