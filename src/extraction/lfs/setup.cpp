// Set-up of the detector: padding, 6-bit reduction and the tables that depend
// only on the parameter record (axis cosines, DFT waves, rotated grids).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>

#include "extraction/lfs/lfs_stages.h"

namespace lfs {

namespace {

constexpr double kPi = 3.14159265358979323846;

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
  t->dft_grids =
      init_rotgrids(p.windowsize, p.windowsize, p.start_dir_angle, p.num_directions, false);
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
  const int low = static_cast<int>(std::ceil(windowoffset + turn)) + 1;
  const int high = static_cast<int>(std::ceil(windowsize - 1 - windowoffset + turn)) + 1;
  const double grid_reach = std::hypot(dirbin_grid_w, dirbin_grid_h) / 2.0;
  const int dirbin = static_cast<int>(std::ceil(grid_reach)) + 1;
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
  t.cos.resize(static_cast<size_t>(num_waves) * windowsize);
  t.sin.resize(t.cos.size());
  for (int w = 0; w < num_waves; ++w) {
    for (int i = 0; i < windowsize; ++i) {
      const double a = 2.0 * kPi * coefs[w] * i / windowsize;
      t.cos[w * windowsize + i] = std::cos(a);
      t.sin[w * windowsize + i] = std::sin(a);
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
  // A window's unrotated square is centred on (cx, cy) when offsets are
  // taken from its first sample; a centred grid keeps (0, 0) at its centre.
  const double ox = relative_to_centre ? 0.0 : cx;
  const double oy = relative_to_centre ? 0.0 : cy;
  for (int d = 0; d < num_directions; ++d) {
    // Direction d turns start_angle clockwise on the screen (y down) by
    // d * pi / num_directions; rows run along it and stack across it.
    const double phi = start_angle - d * kPi / num_directions;
    const double ux = std::cos(phi), uy = -std::sin(phi);
    const double vx = std::sin(phi), vy = std::cos(phi);
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        const double a = c - cx, b = r - cy;
        const double x = ox + a * ux + b * vx;
        const double y = oy + a * uy + b * vy;
        const size_t i = d * cells + static_cast<size_t>(r) * width + c;
        g.dx[i] = static_cast<int8_t>(std::floor(x + 0.5));
        g.dy[i] = static_cast<int8_t>(std::floor(y + 0.5));
      }
    }
  }
  return g;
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
    std::fprintf(stderr, "ERROR : lfs_detect_minutiae_V2 : malloc : pdata\n");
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
