// Set-up tables: padding, grids, waves, 6-bit reduction, and the DFT power
// route against a plain rotate-and-sum of the window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "acquisition/BitmapCodec.h"
#include "extraction/lfs/lfs_stages.h"
#include "support/synthetic_print.h"
#include "support/test_data.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(Setup, LibraryRecordChangesFivePublishedValues) {
  LFSPARMS expected = lfsparms_V2;
  expected.num_directions = 32;
  expected.highcurv_vorticity_min = 10;
  expected.highcurv_curvature_min = 10;
  expected.fork_interval = 4;
  expected.max_overlap_dist = 14;
  EXPECT_EQ(std::memcmp(&expected, &lfsparms_dactyra, sizeof(LFSPARMS)), 0);
  EXPECT_EQ(lfsparms_V2.num_directions, 16);
  EXPECT_EQ(lfsparms_V2.blocksize, 8);
  EXPECT_EQ(lfsparms_V2.windowsize, 24);
  EXPECT_EQ(lfsparms_V2.windowoffset, 8);
  EXPECT_DOUBLE_EQ(lfsparms_V2.start_dir_angle, kPi / 2);
  EXPECT_EQ(lfsparms_V2.num_dft_waves, 4);
  EXPECT_EQ(lfsparms_V2.dirbin_grid_w, 7);
  EXPECT_EQ(lfsparms_V2.dirbin_grid_h, 9);
  EXPECT_EQ(lfsparms_V2.max_ridge_steps, 10);
  EXPECT_EQ(lfs::check_lfsparms(lfsparms_V2), 0);
  EXPECT_EQ(lfs::check_lfsparms(lfsparms_dactyra), 0);
}

// Binarisation grids: centred on the pixel, rows along the direction and
// stacked across it, inside the padding.
TEST(Setup, BinarisationGridsRunAlongTheirDirection) {
  const LFSPARMS& p = lfsparms_dactyra;
  const lfs::RotGrids g = lfs::init_rotgrids(7, 9, p.start_dir_angle, 32, true);
  const int pad = lfs::get_max_padding_V2(p.windowsize, p.windowoffset, 7, 9);
  for (int d = 0; d < 32; ++d) {
    const double a = d * kPi / 32;  // clockwise from vertical, y down
    const double ux = std::sin(a), uy = -std::cos(a);
    const int8_t* dx = g.dxOf(d);
    const int8_t* dy = g.dyOf(d);
    EXPECT_EQ(dx[4 * 7 + 3], 0);
    EXPECT_EQ(dy[4 * 7 + 3], 0);
    for (int r = 0; r < 9; ++r) {
      // The row's end-to-end vector lies along u.
      const double ex = dx[r * 7 + 6] - dx[r * 7], ey = dy[r * 7 + 6] - dy[r * 7];
      EXPECT_GT((ex * ux + ey * uy) / std::hypot(ex, ey), 0.95) << d << " row " << r;
      for (int c = 0; c < 7; ++c) {
        EXPECT_LE(std::abs(dx[r * 7 + c]) + lfs::kBinarizeRun, pad);
        EXPECT_LE(std::abs(dy[r * 7 + c]), pad);
      }
    }
  }
}

// DFT rows: one pixel apart across the direction, spanning the window along
// it, and inside the padding for a block starting on the last pixel.
TEST(Setup, DftRowsCoverTheTurnedWindow) {
  const LFSPARMS& p = lfsparms_dactyra;
  const std::vector<lfs::DirectionRows> rows = lfs::init_dft_rows(24, p.start_dir_angle, 32);
  const int pad = lfs::get_max_padding_V2(24, 8, 7, 9);
  for (int d = 0; d < 32; ++d) {
    const lfs::DirectionRows& g = rows[d];
    // Along the major axis a row spans the window width.
    const double major = g.transposed ? std::fabs(std::sin(d * kPi / 32)) : std::fabs(std::cos(d * kPi / 32));
    EXPECT_NEAR(g.samples / major, 24.0, 1.0 / major) << d;
    EXPECT_EQ(g.transposed, d > 8 && d < 24) << d;
    // Window origins run from 8 before the first pixel to 8 before the
    // last, so every pixel a row reads (one before its start included) must
    // lie within [8 - pad, 8 + pad] of the origin on both axes.
    for (int r = 0; r < 24; ++r) {
      const lfs::GridRow& row = g.rows[r];
      for (int y = row.y0 - 1; y <= row.y1; ++y) {
        const double x = row.cx + g.slope * (y - row.cy);
        EXPECT_GE(std::floor(x) - 1, 8 - pad) << d;
        EXPECT_LE(std::ceil(x) + 1, 8 + pad) << d;
        EXPECT_GE(y, 8 - pad) << d;
        EXPECT_LE(y, 8 + pad) << d;
      }
      if (r > 0) {
        const lfs::GridRow& prev = g.rows[r - 1];
        EXPECT_LE(std::hypot(row.cx - prev.cx, row.cy - prev.cy), 1.5) << d;
      }
    }
  }
}

// Sums over a band of rows equal those over the whole image: the band
// keeps the whole image's line layout.
TEST(Setup, LineSumsOfABandEqualThoseOfTheWholeImage) {
  dactyra::test::SyntheticPrint print = dactyra::test::make_noise(90, 120, 9);
  lfs::PaddedImage image;
  ASSERT_EQ(lfs::pad_uchar_image(image, print.data(), 90, 120, 23, 128), 0);
  lfs::bits_8to6(image);
  auto t = lfs::detector_tables(lfsparms_dactyra);
  for (int d = 0; d < 32; ++d) {
    const lfs::DirectionRows& g = t->dft_rows[d];
    if (g.transposed) continue;  // a band of the transposed view is a band of columns
    lfs::LineSums whole, band;
    whole.build(image.pixels.data(), image.width, image.height, g.slope);
    const int first = 37;
    band.build(image.pixels.data() + first * image.width, image.width, 70, g.slope, first);
    for (int oy = first + 16; oy < first + 40; oy += 5) {
      for (int r = 0; r < 24; r += 3) {
        int we = 0, ws = 0, be = 0, bs = 0;
        whole.rowBounds(g.rows[r], oy, &we, &ws);
        band.rowBounds(g.rows[r], oy - first, &be, &bs);
        for (int ox = 20; ox < 60; ox += 7) EXPECT_EQ(whole.rowSum(ox, we, ws), band.rowSum(ox, be, bs)) << d;
      }
    }
  }
}

TEST(Setup, WavesAndAxisTables) {
  const lfs::DftWaves w = lfs::init_dftwaves(lfs::kDftCoefficients, 4, 24);
  ASSERT_EQ(w.basis.size(), 2u * 4 * 24);
  for (int i = 0; i < 24; ++i) {
    for (int k = 0; k < 4; ++k) {
      const double a = 2 * kPi * (k + 1) * i / 24;
      EXPECT_NEAR(w.basis[(i * 4 + k) * 2], std::cos(a), 1e-6);
      EXPECT_NEAR(w.basis[(i * 4 + k) * 2 + 1], std::sin(a), 1e-6);
    }
  }
  const lfs::Dir2Rad r = lfs::init_dir2rad(32);
  EXPECT_NEAR(r.cos[0], 1.0, 1e-12);
  EXPECT_NEAR(r.cos[16], -1.0, 1e-12);  // horizontal is the opposite axis of vertical
  EXPECT_NEAR(r.sin[8], 1.0, 1e-12);
}

TEST(Setup, PaddingAndSixBits) {
  const unsigned char image[6] = {0, 3, 4, 255, 128, 200};
  lfs::PaddedImage p;
  ASSERT_EQ(lfs::pad_uchar_image(p, image, 3, 2, 2, 128), 0);
  EXPECT_EQ(p.width, 7);
  EXPECT_EQ(p.height, 6);
  EXPECT_EQ(p.pixels[0], 128);
  EXPECT_EQ(*p.at(0, 0), 0);
  EXPECT_EQ(*p.at(2, 1), 200);
  EXPECT_EQ(*p.at(-2, -2), 128);
  lfs::bits_8to6(p);
  EXPECT_EQ(*p.at(1, 0), 0);
  EXPECT_EQ(*p.at(2, 0), 1);
  EXPECT_EQ(*p.at(0, 1), 63);
  EXPECT_EQ(*p.at(4, 3), 32);
  lfs::PaddedImage copy;
  ASSERT_EQ(lfs::pad_uchar_image(copy, image, 3, 2, 0, 128), 0);
  EXPECT_EQ(copy.pixels, std::vector<uint8_t>(image, image + 6));
}

TEST(Setup, TablesAreSharedPerParameterSet) {
  auto a = lfs::detector_tables(lfsparms_dactyra);
  auto b = lfs::detector_tables(lfsparms_dactyra);
  auto c = lfs::detector_tables(lfsparms_V2);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), c.get());
  EXPECT_EQ(a->dft_rows.size(), 32u);
  EXPECT_EQ(c->dft_rows.size(), 16u);
}

// Wave powers of one window through running line sums, as the maps compute
// them, and by turning the window with floating-point coordinates and
// summing its rows pixel by pixel.
struct WindowPowers {
  std::vector<float> fast, plain;  // [wave * 32 + d]
};

WindowPowers window_powers(const lfs::PaddedImage& image, int ox, int oy) {
  const LFSPARMS& p = lfsparms_dactyra;
  auto t = lfs::detector_tables(p);
  WindowPowers out{std::vector<float>(4 * 32), std::vector<float>(4 * 32)};
  lfs::BandViews views;
  views.build(image, 0, image.height);
  lfs::LineSums sums;
  for (int d = 0; d < 32; ++d) {
    const lfs::DirectionRows& g = t->dft_rows[d];
    const bool tr = g.transposed;
    sums.build(tr ? views.transposed.data() : views.direct, tr ? views.rows : views.width,
               tr ? views.width : views.rows, g.slope);
    std::vector<float> rows(24);
    for (int r = 0; r < 24; ++r) {
      int end = 0, start = 0;
      sums.rowBounds(g.rows[r], (tr ? ox : oy) + image.pad, &end, &start);
      rows[r] = sums.rowSum((tr ? oy : ox) + image.pad, end, start) * 24.0f / g.samples;
    }
    lfs::dft_direction_powers(out.fast.data(), d, 32, rows.data(), 24, 4, t->waves.basis.data());

    const double phi = kPi / 2 - d * kPi / 32;
    const double ux = std::cos(phi), uy = -std::sin(phi), vx = std::sin(phi), vy = std::cos(phi);
    for (int k = 0; k < 4; ++k) {
      double re = 0, im = 0;
      for (int r = 0; r < 24; ++r) {
        double s = 0;
        for (int c = 0; c < 24; ++c) {
          const double x = ox + 11.5 + (c - 11.5) * ux + (r - 11.5) * vx;
          const double y = oy + 11.5 + (c - 11.5) * uy + (r - 11.5) * vy;
          s += *image.at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        }
        re += s * std::cos(2 * kPi * (k + 1) * r / 24);
        im += s * std::sin(2 * kPi * (k + 1) * r / 24);
      }
      out.plain[k * 32 + d] = static_cast<float>(re * re + im * im);
    }
  }
  return out;
}

// The wave that carries the ridges: the strongest of waves 1..3 in the
// plain sums, and its peak direction there.
struct Peak {
  int wave = 1, plain = 0, fast = 0;
  float plain_power = 0, fast_power = 0;
};

Peak ridge_peak(const WindowPowers& w) {
  Peak p;
  for (int k = 1; k < 4; ++k) {
    for (int d = 0; d < 32; ++d) {
      if (w.plain[k * 32 + d] > w.plain[p.wave * 32 + p.plain]) {
        p.wave = k;
        p.plain = d;
      }
    }
  }
  for (int d = 0; d < 32; ++d) {
    if (w.fast[p.wave * 32 + d] > w.fast[p.wave * 32 + p.fast]) p.fast = d;
  }
  p.plain_power = w.plain[p.wave * 32 + p.plain];
  p.fast_power = w.fast[p.wave * 32 + p.fast];
  return p;
}

TEST(Setup, LineSumPowersMatchAPlainTurnedWindowOnGratings) {
  for (int d = 0; d < 32; d += 3) {
    dactyra::test::SyntheticPrint print = dactyra::test::make_grating(96, 96, d * 5.625);
    lfs::PaddedImage image;
    ASSERT_EQ(lfs::pad_uchar_image(image, print.data(), 96, 96, 30, 128), 0);
    lfs::bits_8to6(image);
    const Peak p = ridge_peak(window_powers(image, 32, 40));
    EXPECT_EQ(p.plain, d);
    EXPECT_LE(dactyra::test::circular_distance(p.fast, p.plain), 1) << d;
    EXPECT_NEAR(p.fast_power, p.plain_power, 0.25 * p.plain_power) << d;
  }
}

// On a real print the two roundings of the turned window differ block by
// block, but agree on the direction within one step and carry the same
// power on average, so the power thresholds keep their meaning.
TEST(Setup, LineSumPowersMatchAPlainTurnedWindowOnAPrint) {
  DACTYRA_REQUIRE_DATA(path, "fvc2002_db1_b/103_2.bmp");
  std::ifstream in(path, std::ios::binary);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  float dx = 0, dy = 0;
  ASSERT_EQ(bmp_load_grey(in, &pixels, &w, &h, &dx, &dy), 0);
  lfs::PaddedImage image;
  ASSERT_EQ(lfs::pad_uchar_image(image, pixels, w, h, 30, 128), 0);
  bmp_free(pixels);
  lfs::bits_8to6(image);
  int compared = 0, agree = 0;
  double log_ratio = 0;
  for (int by = 8; by < 40; by += 3) {
    for (int bx = 8; bx < 42; bx += 3) {
      const Peak p = ridge_peak(window_powers(image, bx * 8 - 8, by * 8 - 8));
      if (p.plain_power < 1e6f) continue;  // background and weak flow
      ++compared;
      agree += dactyra::test::circular_distance(p.fast, p.plain) <= 1;
      log_ratio += std::log(p.fast_power / p.plain_power);
    }
  }
  ASSERT_GE(compared, 40);
  EXPECT_GE(agree * 100, compared * 90);
  EXPECT_LT(std::fabs(log_ratio / compared), 0.15);
}

}  // namespace
