// The classifier's stages on small inputs made for each case.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

#include "extraction/pcasys/pcasys.h"
#include "extraction/pcasys/pcasys_stages.h"
#include "support/image_correlation.h"
#include "support/synthetic_print.h"
#include "templates/GeometryMath.h"

namespace {

using pcasys::Raster8;
using pcasys::VectorField;

PcasysParams builtin() {
  PcasysParams p;
  pcasys_parms_pnn(&p);
  return p;
}

Raster8 raster_of(const dactyra::test::SyntheticPrint& print) {
  Raster8 r(print.width, print.height, 0);
  r.pixels = print.pixels;
  return r;
}

// ---- padding

TEST(PcasysPadRaster, CentresTheImageOnWhite) {
  const struct {
    int w, h, x0, y0;
  } cases[] = {{300, 400, 106, 40}, {301, 401, 105, 39}, {512, 480, 0, 0}, {600, 500, 0, 0}};
  for (const auto& c : cases) {
    const std::vector<unsigned char> image(static_cast<size_t>(c.w) * c.h, 7);
    const Raster8 r = pcasys::padded_raster(image.data(), c.w, c.h);
    EXPECT_EQ(r.width, std::max(c.w, 512));
    EXPECT_EQ(r.height, std::max(c.h, 480));
    int inside = 0;
    for (int y = 0; y < r.height; ++y) {
      for (int x = 0; x < r.width; ++x) {
        const bool in = x >= c.x0 && x < c.x0 + c.w && y >= c.y0 && y < c.y0 + c.h;
        ASSERT_EQ(r.at(x, y), in ? 7 : 255) << c.w << " x " << c.h << " at " << x << ", " << y;
        inside += in;
      }
    }
    EXPECT_EQ(inside, c.w * c.h);
  }
}

// ---- segmentation

// A dark rectangle of w x h turned `degrees` counter-clockwise about the
// centre of a white raster.
Raster8 turned_rectangle(int rw, int rh, int w, int h, double degrees) {
  Raster8 r(rw, rh, 255);
  const double a = degrees * kPi / 180, cx = rw / 2.0, cy = rh / 2.0;
  for (int y = 0; y < rh; ++y) {
    for (int x = 0; x < rw; ++x) {
      // Back into the rectangle's own axes.
      const double dx = x - cx, dy = y - cy;
      const double u = std::cos(a) * dx - std::sin(a) * dy, v = std::sin(a) * dx + std::cos(a) * dy;
      if (std::fabs(u) <= w / 2.0 && std::fabs(v) <= h / 2.0) r.at(x, y) = 60;
    }
  }
  return r;
}

// Degrees counter-clockwise of the left edge of the dark region, by a fit of
// its first dark column over the rows [y0, y1).
double left_edge_tilt(const Raster8& r, int y0, int y1) {
  double sy = 0, sx = 0, syy = 0, sxy = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    int x = 0;
    while (x < r.width && r.at(x, y) > 128) ++x;
    if (x == r.width) continue;
    sy += y;
    sx += x;
    syy += static_cast<double>(y) * y;
    sxy += static_cast<double>(x) * y;
    ++n;
  }
  const double slope = (n * sxy - sx * sy) / (n * syy - sy * sy);
  return std::atan(slope) * 180 / kPi;
}

TEST(PcasysSgmnt, SmallPrintFallsBackToAnExactCopy) {
  const PcasysParams p = builtin();
  Raster8 r(512, 480, 255);
  dactyra::test::SyntheticPrint small = dactyra::test::make_grating(120, 100, 30);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 120; ++x) r.at(200 + x, 190 + y) = small.at(x, y);
  pcasys::SegmenterScratch scratch;
  Raster8 out;
  pcasys::ForegroundMap fg;
  ASSERT_TRUE(pcasys::sgmnt(r, p.sgmnt, scratch, &out, &fg));
  EXPECT_EQ(out.pixels, r.pixels);
  EXPECT_EQ(fg.cols, 64);
  EXPECT_EQ(fg.rows, 60);
}

// A turned print comes out upright, either way round; the foreground covers
// the print and holds only 0 and 1.
TEST(PcasysSgmnt, TurnedPrintComesOutUpright) {
  const PcasysParams p = builtin();
  pcasys::SegmenterScratch scratch;
  for (double degrees : {0.0, 10.0, -10.0}) {
    const Raster8 r = turned_rectangle(700, 700, 360, 440, degrees);
    EXPECT_NEAR(left_edge_tilt(r, 250, 450), degrees, 1.0) << "the fixture's own tilt";
    Raster8 out;
    pcasys::ForegroundMap fg;
    ASSERT_TRUE(pcasys::sgmnt(r, p.sgmnt, scratch, &out, &fg));
    ASSERT_EQ(out.width, 512);
    ASSERT_EQ(out.height, 480);
    EXPECT_NEAR(left_edge_tilt(out, 120, 360), 0.0, 3.0) << degrees;
    int ones = 0;
    for (uint8_t v : fg.cells) {
      ASSERT_LE(v, 1);
      ones += v;
    }
    // The 360 x 440 print is 45 x 55 cells, 39 x 49 after three erosions;
    // the map hangs from the print's top.
    EXPECT_NEAR(ones, 39 * 49, 150) << degrees;
    EXPECT_EQ(fg.at(32, 1), 1) << "the print's top row is near the map's";
  }
}

TEST(PcasysSgmnt, RasterOutsideItsSizesIsRefused) {
  const PcasysParams p = builtin();
  pcasys::SegmenterScratch scratch;
  for (const auto& size : {std::pair{511, 480}, std::pair{512, 479}, std::pair{4001, 480}}) {
    const Raster8 r(size.first, size.second, 255);
    Raster8 out;
    pcasys::ForegroundMap fg;
    testing::internal::CaptureStdout();  // the library's console
    EXPECT_FALSE(pcasys::sgmnt(r, p.sgmnt, scratch, &out, &fg));
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("ERROR: sgmnt: ", 0), 0u);
  }
}

// ---- enhancement

Raster8 wave(double u, double v, double amplitude = 60) {
  Raster8 r(512, 480, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 512; ++x)
      r.at(x, y) = static_cast<uint8_t>(std::lround(128 + amplitude * std::cos(2 * kPi * (u * x + v * y) / 32)));
  return r;
}

// The swing of the enhanced image inside the grid, and whether the 16-pixel
// border stayed 0.
struct Swing {
  int lo = 255, hi = 0;
  bool borderZero = true;
};
Swing swing_of(const Raster8& e) {
  Swing s;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 512; ++x) {
      const bool inside = x >= 16 && x < 496 && y >= 16 && y < 464;
      if (!inside) {
        s.borderZero = s.borderZero && e.at(x, y) == 0;
        continue;
      }
      s.lo = std::min<int>(s.lo, e.at(x, y));
      s.hi = std::max<int>(s.hi, e.at(x, y));
    }
  }
  return s;
}

double correlation(const Raster8& a, const Raster8& b) {
  return dactyra::test::window_correlation(a.pixels, b.pixels, a.width, 16, 16, 496, 464);
}

// The band-pass is measured from the folded spectrum's corner: the mean and
// the lowest and highest diagonal frequencies go, the ridge band stays. Each
// wave is mixed with a weaker kept one, which is all that is left when the
// wave goes.
TEST(PcasysEnhnc, BandPassKeepsTheRidgeFrequencies) {
  const PcasysParams p = builtin();
  const struct {
    double u, v;
    bool kept;
  } cases[] = {{1, 0, false}, {2, 0, false}, {1, 1, false}, {8, 8, false}, {5, 16, false},
               {3, 0, true},  {2, 1, true},  {0, 3, true},  {4, 3, true}};
  const Raster8 reference = wave(4, -1, 20);
  for (const auto& c : cases) {
    const Raster8 tested = wave(c.u, c.v);
    Raster8 mixed = tested;
    for (size_t i = 0; i < mixed.pixels.size(); ++i) mixed.pixels[i] = static_cast<uint8_t>(tested.pixels[i] + reference.pixels[i] - 128);
    const Raster8 enhanced = pcasys::enhnc(mixed, p.enhnc);
    const Swing s = swing_of(enhanced);
    EXPECT_TRUE(s.borderZero);
    EXPECT_GE(s.lo, 1);
    if (c.kept) {
      EXPECT_GT(correlation(enhanced, tested), 0.8) << c.u << ", " << c.v;
    } else {
      EXPECT_LT(std::fabs(correlation(enhanced, tested)), 0.1) << c.u << ", " << c.v;
      EXPECT_GT(correlation(enhanced, reference), 0.8) << c.u << ", " << c.v;
    }
  }
  const Swing flat = swing_of(pcasys::enhnc(Raster8(512, 480, 77), p.enhnc));
  EXPECT_EQ(flat.lo, 128);
  EXPECT_EQ(flat.hi, 128);
}

TEST(PcasysEnhnc, NoisyRidgesComeCloserToTheCleanOnes) {
  const PcasysParams p = builtin();
  dactyra::test::PrintStyle clean;
  clean.period = 9;
  clean.amplitude = 30;
  dactyra::test::PrintStyle noisy = clean;
  noisy.noise = 40;
  noisy.seed = 5;
  const auto truth = dactyra::test::make_grating(512, 480, 30, clean);
  const Raster8 input = raster_of(dactyra::test::make_grating(512, 480, 30, noisy));
  const Raster8 enhanced = pcasys::enhnc(input, p.enhnc);
  EXPECT_GT(correlation(enhanced, raster_of(truth)), correlation(input, raster_of(truth)) + 0.1);
  const Swing s = swing_of(enhanced);
  EXPECT_GE(s.lo, 1);
  EXPECT_TRUE(s.borderZero);
}

// ---- ridge orientation

// Ridge angle a counter-clockwise from horizontal is the generator's
// 90 - a clockwise from vertical.
dactyra::test::SyntheticPrint grating_at(double a, double phase) {
  dactyra::test::PrintStyle style;
  style.period = 10;
  style.phase = phase;
  return dactyra::test::make_grating(512, 480, 90 - a, style);
}

TEST(PcasysRors, GratingsTakeTheSlitOfTheirAngle) {
  const PcasysParams p = builtin();
  const struct {
    double angle;
    int slit;
  } cases[] = {{90, 0}, {63.43, 1}, {45, 2}, {26.57, 3}, {0, 4}, {-26.57, 5}, {-45, 6}, {-63.43, 7}};
  for (const auto& c : cases) {
    // Pixels on ridges and in valleys.
    for (double phase : {0.0, kPi}) {
      const Raster8 image = raster_of(grating_at(c.angle, phase));
      pcasys::PixelOrientations pixels;
      VectorField average;
      pcasys::rors(image, p.rors, &pixels, &average);
      int right = 0, total = 0;
      for (int y = 4; y < 476; ++y) {
        for (int x = 4; x < 508; ++x) {
          right += pixels.at(x, y) == c.slit;
          ++total;
        }
      }
      EXPECT_GE(right, total * 9 / 10) << c.angle << " phase " << phase;
      EXPECT_EQ(pixels.at(2, 100), pcasys::kNoOrientation);
      // The square vectors point at twice the angle, nearly unit long.
      const size_t i = average.index(14, 15);
      EXPECT_NEAR(std::hypot(average.x[i], average.y[i]), 1.0, 0.15) << c.angle;
      EXPECT_NEAR(std::remainder(std::atan2(average.y[i], average.x[i]) * 90 / kPi - c.angle, 180), 0, 5)
          << c.angle;
    }
  }
}

TEST(PcasysRors, FlatImageHasNoOrientation) {
  const PcasysParams p = builtin();
  pcasys::PixelOrientations pixels;
  VectorField average;
  pcasys::rors(Raster8(512, 480, 90), p.rors, &pixels, &average);
  for (uint8_t c : pixels.codes) ASSERT_EQ(c, pcasys::kNoOrientation);
  for (size_t i = 0; i < average.x.size(); ++i) ASSERT_TRUE(average.x[i] == 0 && average.y[i] == 0);
}

// ---- core finder

// A 28 x 30 field of unit vectors at angle q(x, y) (degrees counter-clockwise
// of the square centre in raster pixels).
VectorField field_of(const std::function<double(double, double)>& q, double length = 1) {
  VectorField f(28, 30);
  for (int r = 0; r < 28; ++r) {
    for (int c = 0; c < 30; ++c) {
      const double a = 2 * q(16 * c + 24, 16 * r + 24) * kPi / 180;
      f.x[f.index(r, c)] = static_cast<float>(length * std::cos(a));
      f.y[f.index(r, c)] = static_cast<float>(length * std::sin(a));
    }
  }
  return f;
}

// Half the polar angle about (x0, y0), counter-clockwise on the screen.
double half_polar(double x, double y, double x0, double y0) { return std::atan2(-(y - y0), x - x0) * 90 / kPi; }

TEST(PcasysR92a, FindsTheTopmostCoreElseTheArchApexElseTheCentre) {
  const PcasysParams p = builtin();
  // A core on the junction of squares (8, 11) to (9, 12).
  EXPECT_EQ(pcasys::r92a(field_of([](double x, double y) { return half_polar(x, y, 208, 160); }), p.r92a).x, 208);
  EXPECT_EQ(pcasys::r92a(field_of([](double x, double y) { return half_polar(x, y, 208, 160); }), p.r92a).y, 160);
  // A delta alone is not a core: the field then has no arch either.
  const pcasys::CorePoint delta = pcasys::r92a(field_of([](double x, double y) { return -half_polar(x, y, 208, 160); }), p.r92a);
  EXPECT_TRUE(delta.x != 208 || delta.y != 160);
  // Two cores, a whorl's centre: the upper one.
  const pcasys::CorePoint whorl = pcasys::r92a(
      field_of([](double x, double y) { return half_polar(x, y, 256, 176) + half_polar(x, y, 256, 240); }), p.r92a);
  EXPECT_EQ(whorl.x, 256);
  EXPECT_EQ(whorl.y, 176);
  // An arch: rising flow, then falling, sharpest in square row 10.
  const pcasys::CorePoint apex = pcasys::r92a(field_of([](double x, double y) {
                                                const double row = (y - 24) / 16;
                                                return -(40 - std::fabs(row - 10)) * std::tanh((x - 250) / 30);
                                              }),
                                              p.r92a);
  EXPECT_EQ(apex.x, 16 * 14 + 32);
  EXPECT_EQ(apex.y, 16 * 10 + 24);
  // Vectors too short to carry an angle.
  const pcasys::CorePoint none = pcasys::r92a(field_of([](double x, double y) { return half_polar(x, y, 208, 160); }, 0.05), p.r92a);
  EXPECT_EQ(none.x, 256);
  EXPECT_EQ(none.y, 240);
}

// What real fields hold besides the pattern: a core whose own squares are
// short (the ridges bend within them), a core with a delta beside it (noise),
// and the straight edge of an image with a dark background on the raster's
// white margin.
TEST(PcasysR92a, KeepsWeakCoresAndIgnoresNoisePairsAndImageEdges) {
  const PcasysParams p = builtin();
  auto core_at_208_160 = [](double x, double y) { return half_polar(x, y, 208, 160); };
  // Squares (8, 11) to (9, 12) about the core, at length 0.2 (0.04 squared,
  // below the strength the ring needs but with an angle).
  VectorField weak = field_of(core_at_208_160);
  for (int r : {8, 9})
    for (int c : {11, 12}) {
      weak.x[weak.index(r, c)] *= 0.2f;
      weak.y[weak.index(r, c)] *= 0.2f;
    }
  EXPECT_EQ(pcasys::r92a(weak, p.r92a).x, 208);
  EXPECT_EQ(pcasys::r92a(weak, p.r92a).y, 160);

  // A core one junction away from a delta, above the print's real core.
  const pcasys::CorePoint below = pcasys::r92a(field_of([](double x, double y) {
                                                 return half_polar(x, y, 208, 96) - half_polar(x, y, 224, 96) +
                                                        half_polar(x, y, 240, 256);
                                               }),
                                               p.r92a);
  EXPECT_EQ(below.x, 240);
  EXPECT_EQ(below.y, 256);

  // Flow falling gently to the right, with the image's edge down square
  // column 6: no arch apex there.
  const pcasys::CorePoint edge =
      pcasys::r92a(field_of([](double x, double) { return std::fabs(x - 120) < 8 ? 90.0 : -10.0; }), p.r92a);
  EXPECT_EQ(edge.x, 256);
  EXPECT_EQ(edge.y, 240);
}

// An image narrower than the raster, dark to its edges (as sensors with a
// grey platen give them), sits on the raster's white margin. The edge between
// them is not a ridge: every square inside the raster's own border ring reads
// the image's level ridges or nothing, none the edge's vertical line.
TEST(PcasysFeatures, TheRastersMarginAddsNoRidgeAtTheImagesEdge) {
  const PcasysParams p = builtin();
  dactyra::test::PrintStyle dark;
  dark.mean = 90;
  dark.amplitude = 40;
  const auto image = dactyra::test::make_grating(260, 492, 90, dark);
  const Raster8 raster = pcasys::padded_raster(image.pixels.data(), image.width, image.height);
  pcasys::SegmenterScratch scratch;
  pcasys::Features f;
  ASSERT_TRUE(pcasys::pcasys_features(raster, p, scratch, &f));
  // The squares where they lie, unregistered.
  const VectorField squares = pcasys::rgar(f.pixels, {p.rgar.std_corepixel_x, p.rgar.std_corepixel_y}, p.rgar);
  int read = 0, vertical = 0;
  for (int r = 1; r + 1 < squares.rows; ++r) {
    for (int c = 1; c + 1 < squares.cols; ++c) {
      const float x = squares.x[squares.index(r, c)], y = squares.y[squares.index(r, c)];
      if (x * x + y * y < 0.09f) continue;
      ++read;
      vertical += x < 0;
    }
  }
  EXPECT_GT(read, 300);
  EXPECT_EQ(vertical, 0) << "of " << read;
}

// ---- registration and transform

TEST(PcasysRgar, ShiftsSquaresSoThatTheCoreLandsOnTheStandardPoint) {
  const PcasysParams p = builtin();
  pcasys::PixelOrientations pixels;
  VectorField average;
  pcasys::rors(raster_of(dactyra::test::make_rings(512, 480)), p.rors, &pixels, &average);
  const VectorField same = pcasys::rgar(pixels, {245, 189}, p.rgar);
  EXPECT_EQ(same.x, average.x);
  EXPECT_EQ(same.y, average.y);
  const VectorField right = pcasys::rgar(pixels, {261, 189}, p.rgar);
  for (int r = 0; r < 28; ++r) {
    for (int c = 0; c < 29; ++c) {
      ASSERT_EQ(right.x[right.index(r, c)], average.x[average.index(r, c + 1)]);
      ASSERT_EQ(right.y[right.index(r, c)], average.y[average.index(r, c + 1)]);
    }
    EXPECT_EQ(right.x[right.index(r, 29)], 0.0f);
    EXPECT_EQ(right.y[right.index(r, 29)], 0.0f);
  }
  const VectorField gone = pcasys::rgar(pixels, {2000, 2000}, p.rgar);
  for (size_t i = 0; i < gone.x.size(); ++i) ASSERT_TRUE(gone.x[i] == 0 && gone.y[i] == 0);
}

TEST(PcasysTrnsfrm, ProjectsTheOrientationArrayLaidOutXThenY) {
  VectorField field(28, 30);
  field.x[field.index(3, 4)] = 0.25f;
  field.y[field.index(5, 6)] = -0.5f;
  const std::vector<float> oa = pcasys::orientation_array(field);
  ASSERT_EQ(oa.size(), 1680u);
  std::vector<float> transform(2 * 1680, 0.0f);
  transform[30 * 3 + 4] = 2.0f;                // row 0: x of square (3, 4)
  transform[1680 + 840 + 30 * 5 + 6] = 3.0f;   // row 1: y of square (5, 6)
  transform[1680 + 30 * 3 + 4] = 1.0f;
  std::vector<float> f;
  ASSERT_TRUE(pcasys::trnsfrm(transform, 2, 1680, oa, &f));
  EXPECT_EQ(f, (std::vector<float>{0.5f, -1.25f}));
  testing::internal::CaptureStdout();  // the library's console
  EXPECT_FALSE(pcasys::trnsfrm(transform, 2, 1679, oa, &f));
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("ERROR: trnsfrm: ", 0), 0u);
}

// ---- network and combination

TEST(PcasysPnn, ActivationsClassAndConfidence) {
  const std::vector<float> protos = {0, 0, 1, 0};  // A at (0, 0), L at (1, 0)
  const std::vector<uint8_t> classes = {0, 1};
  const double osf = builtin().pnn.osf;
  const pcasys::PnnResult near = pcasys::pnn({0, 0}, protos, classes, 2, 2, 6, osf);
  EXPECT_EQ(near.cls, 0);
  EXPECT_NEAR(near.confidence, 1 / (1 + std::exp(-osf)), 1e-6);
  EXPECT_NEAR(near.confidence, 0.7972, 1e-4);
  EXPECT_NEAR(near.activations[1], 0.2028, 1e-4);
  const pcasys::PnnResult tie = pcasys::pnn({0.5f, 0}, protos, classes, 2, 2, 6, osf);
  EXPECT_EQ(tie.cls, 0);
  EXPECT_FLOAT_EQ(tie.confidence, 0.5f);
  const pcasys::PnnResult nearL = pcasys::pnn({0.9f, 0}, protos, classes, 2, 2, 6, osf);
  EXPECT_EQ(nearL.cls, 1);
  // Far from every prototype every kernel underflows: no answer.
  const pcasys::PnnResult far = pcasys::pnn({100, 100}, protos, classes, 2, 2, 6, osf);
  EXPECT_EQ(far.cls, 0);
  EXPECT_EQ(far.confidence, 0.0f);
  EXPECT_EQ(far.activations[0] + far.activations[1], 0.0f);
}

TEST(PcasysCombine, PseudoRidgesTurnThePrintIntoAWhorl) {
  const PcasysParams p = builtin();
  const struct {
    int cls;
    float conf;
    bool whorl;
    int outCls;
    float outConf;
  } cases[] = {{2, 0.6f, false, 2, 0.6f}, {5, 0.3f, false, 5, 0.3f}, {5, 0.3f, true, 5, 1.0f},
               {1, 0.95f, true, 5, 0.9f}, {0, 0.0f, true, 5, 0.9f}};
  for (const auto& c : cases) {
    int cls = -1;
    float conf = -1;
    pcasys::combine(c.cls, c.conf, c.whorl, p.combine, &cls, &conf);
    EXPECT_EQ(cls, c.outCls);
    EXPECT_EQ(conf, c.outConf);
  }
}

// ---- fine array and pseudo-ridges

TEST(PcasysAr2, UniformFlowGivesEqualUnitVectors) {
  pcasys::PixelOrientations pixels;
  pixels.width = 512;
  pixels.height = 480;
  pixels.codes.assign(512 * 480, pcasys::kNoOrientation);
  for (int y = 4; y < 476; ++y)
    for (int x = 4; x < 508; ++x) pixels.codes[static_cast<size_t>(y) * 512 + x] = 4;
  const VectorField fine = pcasys::ar2(pixels);
  ASSERT_EQ(fine.rows, 58);
  ASSERT_EQ(fine.cols, 62);
  for (size_t i = 0; i < fine.x.size(); ++i) {
    ASSERT_NEAR(fine.x[i], 1.0f, 1e-6);
    ASSERT_NEAR(fine.y[i], 0.0f, 1e-6);
  }
}

// A 58 x 62 fine field of unit vectors at angle q(column, row) degrees.
VectorField fine_of(const std::function<double(double, double)>& q) {
  VectorField f(58, 62);
  for (int r = 0; r < 58; ++r) {
    for (int c = 0; c < 62; ++c) {
      const double a = 2 * q(c, r) * kPi / 180;
      f.x[f.index(r, c)] = static_cast<float>(std::cos(a));
      f.y[f.index(r, c)] = static_cast<float>(std::sin(a));
    }
  }
  return f;
}

pcasys::ForegroundMap all_foreground(uint8_t v) {
  pcasys::ForegroundMap fg(64, 60);
  std::fill(fg.cells.begin(), fg.cells.end(), v);
  return fg;
}

TEST(PcasysPseudo, OnlyWhorlFlowHasAConcaveUpwardRidge) {
  const PcasysParams p = builtin();
  auto loop = [](double cx, double cy, double dx, double dy) {
    return [=](double c, double r) { return half_polar(c, r, cx, cy) - half_polar(c, r, dx, dy); };
  };
  const struct {
    const char* name;
    std::function<double(double, double)> q;
    int expected;
  } cases[] = {
      {"circles", [](double c, double r) { return 2 * half_polar(c, r, 30.3, 28.7) + 90; }, 1},
      {"whorl", [](double c, double r) {
         return half_polar(c, r, 30.3, 24.7) + half_polar(c, r, 30.3, 30.7) - half_polar(c, r, 15.3, 40.7) -
                half_polar(c, r, 45.3, 40.7);
       }, 1},
      {"left loop", loop(30.3, 22.7, 44.3, 38.7), 0},
      {"right loop", loop(30.3, 22.7, 16.3, 38.7), 0},
      {"tented arch", loop(30.3, 24.7, 30.9, 34.7), 0},
      {"plain arch", [](double c, double r) { return -30 * (1 - r / 58) * std::tanh((c - 31) / 8); }, 0},
      {"parallel", [](double, double) { return 20.0; }, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pcasys::pseudo(all_foreground(1), fine_of(c.q), p.pseudo), c.expected) << c.name;
  EXPECT_EQ(pcasys::pseudo(all_foreground(0), fine_of(cases[0].q), p.pseudo), 0) << "no foreground";
}

TEST(PcasysPseudo, StartWindowOutsideTheArrayIsRefused) {
  PcasysParams p = builtin();
  p.pseudo.initi_e = 58;
  testing::internal::CaptureStdout();  // the library's console
  EXPECT_EQ(pcasys::pseudo(all_foreground(1), VectorField(58, 62), p.pseudo), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("ERROR: pseudo: ", 0), 0u);
}

}  // namespace
