// Set-up of the detector: padding, 6-bit reduction and the tables that depend
// only on the parameter record (axis cosines, DFT waves, rotated grids).
#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "extraction/lfs/lfs_stages.h"
#include "platform/Console.h"
#include "templates/GeometryMath.h"

namespace lfs {

namespace {

// Unit vectors of direction d on the screen (y down): u along its rows, v
// from one row to the next. Direction d turns start_angle clockwise by
// d * pi / num_directions; with start_angle pi / 2, direction 0 is vertical.
struct Axes {
  double ux, uy, vx, vy;
  Axes(double start_angle, int d, int num_directions) {
    const double phi = start_angle - d * kPi / num_directions;
    ux = std::cos(phi);
    uy = -std::sin(phi);
    vx = std::sin(phi);
    vy = std::cos(phi);
  }
};

// The fields the tables depend on; records equal here share their tables.
struct TableKey {
  int num_directions, num_dft_waves, windowsize, windowoffset, dirbin_grid_w, dirbin_grid_h;
  double start_dir_angle;
  bool operator==(const TableKey& o) const {
    return num_directions == o.num_directions && num_dft_waves == o.num_dft_waves &&
           windowsize == o.windowsize && windowoffset == o.windowoffset &&
           dirbin_grid_w == o.dirbin_grid_w && dirbin_grid_h == o.dirbin_grid_h &&
           start_dir_angle == o.start_dir_angle;
  }
};

std::shared_ptr<const DetectorTables> build_tables(const LFSPARMS& p) {
  auto t = std::make_shared<DetectorTables>();
  t->pad = get_max_padding_V2(p.windowsize, p.windowoffset, p.dirbin_grid_w, p.dirbin_grid_h);
  t->dir2rad = init_dir2rad(p.num_directions);
  t->waves = init_dftwaves(kDftCoefficients, p.num_dft_waves, p.windowsize);
  t->dft_rows = init_dft_rows(p.windowsize, p.start_dir_angle, p.num_directions);
  t->dirbin_grids = init_rotgrids(p.dirbin_grid_w, p.dirbin_grid_h, p.start_dir_angle,
                                  p.num_directions, true);
  return t;
}

}  // namespace

const double kDftCoefficients[8] = {1, 2, 3, 4, 5, 6, 7, 8};

int get_max_padding_V2(int windowsize, int windowoffset, int dirbin_grid_w, int dirbin_grid_h) {
  // A window turned about its centre reaches this far beyond its square.
  const double half = (windowsize - 1) / 2.0;
  const double turn = half * std::sqrt(2.0) - half;
  // The window of a block starts windowoffset before the block; the block of
  // the last pixel may start on it, so its window ends windowsize-1-offset after.
  // Rows are read as differences of running sums, one pixel before each
  // row's start; rounding of row placement adds another pixel.
  constexpr int kRowSlack = 3;
  const int low = static_cast<int>(std::ceil(windowoffset + turn)) + kRowSlack;
  const int high = static_cast<int>(std::ceil(windowsize - 1 - windowoffset + turn)) + kRowSlack;
  const double grid_reach = std::hypot(dirbin_grid_w, dirbin_grid_h) / 2.0;
  const int dirbin = static_cast<int>(std::ceil(grid_reach)) + kRowSlack + kBinarizeRun;
  return std::max({low, high, dirbin, 0});
}

Dir2Rad init_dir2rad(int num_directions) {
  Dir2Rad t;
  t.num_directions = num_directions;
  t.cos.resize(num_directions);
  t.sin.resize(num_directions);
  for (int d = 0; d < num_directions; ++d) {
    const double doubled = 2.0 * kPi * d / num_directions;
    t.cos[d] = std::cos(doubled);
    t.sin[d] = std::sin(doubled);
  }
  return t;
}

DftWaves init_dftwaves(const double* coefs, int num_waves, int windowsize) {
  DftWaves t;
  t.num_waves = num_waves;
  t.length = windowsize;
  t.basis.resize(static_cast<size_t>(2) * num_waves * windowsize);
  for (int i = 0; i < windowsize; ++i) {
    for (int w = 0; w < num_waves; ++w) {
      const double a = 2.0 * kPi * coefs[w] * i / windowsize;
      t.basis[(i * num_waves + w) * 2] = static_cast<float>(std::cos(a));
      t.basis[(i * num_waves + w) * 2 + 1] = static_cast<float>(std::sin(a));
    }
  }
  return t;
}

RotGrids init_rotgrids(int width, int height, double start_angle, int num_directions,
                       bool relative_to_centre) {
  RotGrids g;
  g.width = width;
  g.height = height;
  g.num_directions = num_directions;
  const size_t cells = static_cast<size_t>(width) * height;
  g.dx.resize(cells * num_directions);
  g.dy.resize(g.dx.size());
  const double cx = (width - 1) / 2.0;
  const double cy = (height - 1) / 2.0;
  const double ox = relative_to_centre ? 0.0 : cx;
  const double oy = relative_to_centre ? 0.0 : cy;
  for (int d = 0; d < num_directions; ++d) {
    const Axes a(start_angle, d, num_directions);
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        const double along = c - cx, across = r - cy;
        const size_t i = d * cells + static_cast<size_t>(r) * width + c;
        g.dx[i] = static_cast<int8_t>(std::floor(ox + along * a.ux + across * a.vx + 0.5));
        g.dy[i] = static_cast<int8_t>(std::floor(oy + along * a.uy + across * a.vy + 0.5));
      }
    }
  }
  return g;
}

std::vector<DirectionRows> init_dft_rows(int windowsize, double start_angle, int num_directions) {
  std::vector<DirectionRows> out(num_directions);
  const double centre = (windowsize - 1) / 2.0;
  for (int d = 0; d < num_directions; ++d) {
    Axes a(start_angle, d, num_directions);
    DirectionRows& grid = out[d];
    grid.transposed = std::fabs(a.ux) > std::fabs(a.uy) + 1e-12;
    if (grid.transposed) {
      std::swap(a.ux, a.uy);
      std::swap(a.vx, a.vy);
    }
    grid.slope = a.ux / a.uy;
    // One sample per major step, as many as the window's width covers.
    grid.samples = std::max(1, static_cast<int>(std::floor(windowsize * std::fabs(a.uy) + 0.5)));
    grid.rows.resize(windowsize);
    for (int r = 0; r < windowsize; ++r) {
      const double across = r - centre;
      const double px = centre + across * a.vx, py = centre + across * a.vy;
      GridRow& row = grid.rows[r];
      row.cx = static_cast<int>(std::floor(px + 0.5));
      row.cy = static_cast<int>(std::floor(py + 0.5));
      row.y0 = static_cast<int>(std::floor(py - (grid.samples - 1) / 2.0 + 0.5));
      row.y1 = row.y0 + grid.samples - 1;
      // The line through (cx, cy) strays at most one pixel from the exact
      // slope over the row.
      const double x_start = row.cx + grid.slope * (row.y0 - 1 - row.cy);
      const double x_end = row.cx + grid.slope * (row.y1 - row.cy);
      const int lo_x = static_cast<int>(std::floor(std::min(x_start, x_end))) - 1;
      const int hi_x = static_cast<int>(std::ceil(std::max(x_start, x_end))) + 1;
      if (r == 0) {
        grid.min_x = lo_x;
        grid.max_x = hi_x;
        grid.min_y = row.y0 - 1;
        grid.max_y = row.y1;
      }
      grid.min_x = std::min(grid.min_x, lo_x);
      grid.max_x = std::max(grid.max_x, hi_x);
      grid.min_y = std::min(grid.min_y, row.y0 - 1);
      grid.max_y = std::max(grid.max_y, row.y1);
    }
  }
  return out;
}

std::vector<int32_t> grid_offsets(const RotGrids& grids, int stride) {
  std::vector<int32_t> offsets(grids.dx.size());
  for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = grids.dy[i] * stride + grids.dx[i];
  return offsets;
}

std::shared_ptr<const DetectorTables> detector_tables(const LFSPARMS& p) {
  static std::mutex lock;
  static std::vector<std::pair<TableKey, std::shared_ptr<const DetectorTables>>> cache;
  const TableKey key{p.num_directions, p.num_dft_waves, p.windowsize, p.windowoffset,
                     p.dirbin_grid_w, p.dirbin_grid_h, p.start_dir_angle};
  std::lock_guard<std::mutex> guard(lock);
  for (const auto& entry : cache) {
    if (entry.first == key) return entry.second;
  }
  auto tables = build_tables(p);
  constexpr size_t kMaxCached = 8;  // parameter sets in use are few; keep memory bounded
  if (cache.size() == kMaxCached) cache.erase(cache.begin());
  cache.emplace_back(key, tables);
  return tables;
}

int pad_uchar_image(PaddedImage& out, const unsigned char* idata, int iw, int ih, int pad,
                    int pad_value) {
  try {
    out.width = iw + 2 * pad;
    out.height = ih + 2 * pad;
    out.pad = pad;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height,
                      static_cast<uint8_t>(pad_value));
  } catch (const std::bad_alloc&) {
    out = PaddedImage{};
    console_print("ERROR : lfs_detect_minutiae_V2 : malloc : pdata\n");
    return kErrNoPadData;
  }
  for (int y = 0; y < ih; ++y) {
    std::copy_n(idata + static_cast<size_t>(y) * iw, iw,
                out.pixels.begin() + static_cast<size_t>(y + pad) * out.width + pad);
  }
  return 0;
}

void bits_8to6(PaddedImage& image) {
  for (auto& p : image.pixels) p = static_cast<uint8_t>(p >> 2);
}

}  // namespace lfs
