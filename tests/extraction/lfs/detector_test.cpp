// The whole detector through get_minutiae: its contract, its accuracy on
// synthetic prints with known minutiae, and robustness on odd images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "acquisition/BitmapCodec.h"
#include "extraction/MinutiaConversion.h"
#include "extraction/lfs/lfs.h"
#include "support/synthetic_print.h"
#include "support/test_data.h"
#include "templates/SerializadorISO.h"

namespace {

using dactyra::test::KnownMinutia;
using dactyra::test::SyntheticPrint;

// Everything get_minutiae hands out, released on destruction.
struct Detection {
  // The pointers start as null so that the destructor can also run after a refused call, and so
  // that tests can check that a refusal handed out nothing.
  int ret = 0;
  MINUTIAE* minutiae = nullptr;
  int *quality = nullptr, *direction = nullptr, *lowContrast = nullptr, *lowFlow = nullptr, *highCurve = nullptr;
  int mw = 0, mh = 0, bw = 0, bh = 0, bd = 0;
  unsigned char* binary = nullptr;

  // The detector runs during construction, so a test that captures console output must begin
  // capturing before it creates the object. Check ret before using minutiae, which is null after a
  // refusal.
  Detection(unsigned char* pixels, int w, int h, int depth = 8) {
    ret = get_minutiae(&minutiae, &quality, &direction, &lowContrast, &lowFlow, &highCurve, &mw, &mh, &binary, &bw,
                       &bh, &bd, pixels, w, h, depth, 19.69, &lfsparms_dactyra);
  }
  explicit Detection(SyntheticPrint& p) : Detection(p.data(), p.width, p.height) {}
  ~Detection() {
    // The minutiae have their own release function, while the maps and the binary image are
    // separate blocks for std::free.
    free_minutiae(minutiae);
    for (void* b : {static_cast<void*>(quality), static_cast<void*>(direction), static_cast<void*>(lowContrast),
                    static_cast<void*>(lowFlow), static_cast<void*>(highCurve), static_cast<void*>(binary)})
      std::free(b);
  }
  // A copy would hold the same pointers and free them a second time.
  Detection(const Detection&) = delete;
  Detection& operator=(const Detection&) = delete;
};

// Keeps counts rather than ratios, so adding up several prints weighs each minutia equally,
// however many a print has.
struct Score {
  int truth = 0, found = 0, matched = 0, directionOk = 0, typeOk = 0;
  void add(const Score& o) {
    truth += o.truth, found += o.found, matched += o.matched, directionOk += o.directionOk, typeOk += o.typeOk;
  }
  // An empty denominator gives 1.0 instead of a division by zero. A high direction or type share
  // therefore means nothing unless recall is checked as well.
  double recall() const { return truth ? double(matched) / truth : 1.0; }
  double precision() const { return found ? double(matched) / found : 1.0; }
  double direction() const { return matched ? double(directionOk) / matched : 1.0; }
  double type() const { return matched ? double(typeOk) / matched : 1.0; }
};

// Pairs each known minutia with the nearest unpaired detection within 8 px.
// Detections nearer than `margin` to the border are not counted.
Score score(const SyntheticPrint& p, const MINUTIAE& m, int margin = 20) {
  Score s;
  s.truth = static_cast<int>(p.minutiae.size());
  std::vector<const MINUTIA*> found;
  for (int i = 0; i < m.num; ++i) {
    const MINUTIA* q = m.list[i];
    // Only detections are filtered by the margin. A known minutia inside it stays in truth and
    // counts as missed unless a detection further in lies within reach.
    if (q->x >= margin && q->y >= margin && q->x < p.width - margin && q->y < p.height - margin) found.push_back(q);
  }
  s.found = static_cast<int>(found.size());
  std::vector<char> used(found.size(), 0);
  // Greedy pairing in the order of the known minutiae, not a best overall assignment: an early one
  // can take a detection that lies nearer to a later one.
  for (const KnownMinutia& k : p.minutiae) {
    int best = -1;
    double bestDist = 8.0;
    for (size_t i = 0; i < found.size(); ++i) {
      const double d = std::hypot(found[i]->x - k.x, found[i]->y - k.y);
      // A distance of exactly 8 still pairs, and on a tie the later detection wins.
      if (!used[i] && d <= bestDist) best = static_cast<int>(i), bestDist = d;
    }
    if (best < 0) continue;
    // A detection serves one known minutia only, so two known ones beside a single detection count
    // as one match and one miss.
    used[best] = 1;
    ++s.matched;
    // Directions wrap at 64 steps to the full circle. For 62 against 2 the plain difference is 60,
    // the way round is 64 - 60 = 4, and that still passes.
    const int dd = std::abs(found[best]->direction - k.direction) % 64;
    s.directionOk += std::min(dd, 64 - dd) <= 4;  // 22.5 degrees
    s.typeOk += found[best]->type == k.type;
  }
  return s;
}

void report(const char* what, const Score& s) {
  std::printf("%-28s truth %4d found %4d recall %.3f precision %.3f direction %.3f type %.3f\n", what, s.truth,
              s.found, s.recall(), s.precision(), s.direction(), s.type());
}

using Distortion = void (*)(SyntheticPrint&, std::mt19937&);

// Lets evaluate call its distortion without testing for null.
void no_distortion(SyntheticPrint&, std::mt19937&) {}

void box_blur(SyntheticPrint& p, std::mt19937&) {
  // Sums are read from p while results go to this copy, because blurring in place would mix
  // already blurred neighbours into later sums. The outermost pixels have no full 3 x 3
  // neighbourhood and keep their values.
  std::vector<uint8_t> out = p.pixels;
  for (int y = 1; y + 1 < p.height; ++y)
    for (int x = 1; x + 1 < p.width; ++x) {
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) sum += p.at(x + dx, y + dy);
      out[static_cast<size_t>(y) * p.width + x] = static_cast<uint8_t>(sum / 9);
    }
  p.pixels = out;
}

// Light 5 x 5 squares scattered over the print: breaks in the ridges they hit.
void ridge_breaks(SyntheticPrint& p, std::mt19937& rng) {
  // Centres stay 20 pixels away from the border, so the squares, which reach 2 pixels further,
  // need no bounds check. The print must be more than 40 pixels wide and high for the range to be
  // valid.
  std::uniform_int_distribution<int> px(20, p.width - 21), py(20, p.height - 21);
  // One square for every 2500 pixels: a 320 x 320 print gets 102400 / 2500 = 40 after integer
  // division.
  for (int n = 0; n < p.width * p.height / 2500; ++n) {
    const int cx = px(rng), cy = py(rng);
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 2; x <= cx + 2; ++x) p.pixels[static_cast<size_t>(y) * p.width + x] = 220;
  }
}

Score evaluate(double noise, Distortion distort, int seeds) {
  Score total;
  // Seeded once for the whole run, so the distortions differ from print to print yet repeat
  // exactly on the next run.
  std::mt19937 rng(7);
  for (int seed = 1; seed <= seeds; ++seed)
    for (double angle : {0.0, 30.0, 60.0, 90.0, 120.0, 150.0}) {
      dactyra::test::PrintStyle style;
      // Seeds 1, 2, 3 and 4 give periods of 9.5, 10, 9 and 9.5 pixels.
      style.period = 9.0 + (seed % 3) * 0.5;
      style.noise = noise;
      style.seed = static_cast<uint32_t>(seed);
      // Adding the seed to the angle turns the ridges a little differently for each seed. The
      // layout seed also differs for each print: seed 1 at 30 degrees uses 61, seed 2 at 0 degrees
      // uses 62.
      SyntheticPrint p = dactyra::test::make_random_minutiae_print(320, 320, angle + seed, 25, 56,
                                                                   static_cast<uint32_t>(seed * 31 + angle), style);
      distort(p, rng);
      Detection d(p);
      // ASSERT_EQ returns without a value and cannot be used in a function that returns a Score.
      // The failure is recorded here, and the test on the next line keeps a null minutiae pointer
      // from being read.
      EXPECT_EQ(d.ret, 0);
      if (d.ret == 0) total.add(score(p, *d.minutiae));
    }
  return total;
}

TEST(GetMinutiae, FindsTheKnownMinutiaeOfSyntheticPrints) {
  // Four seeds at six angles make 24 prints, and the bounds apply to their summed counts, not to
  // single prints.
  const Score s = evaluate(0.0, no_distortion, 4);
  report("clean", s);
  EXPECT_GE(s.recall(), 0.90);
  EXPECT_GE(s.precision(), 0.90);
  EXPECT_GE(s.direction(), 0.90);
  EXPECT_GE(s.type(), 0.90);
}

// Figures for the record; the bounds only catch a collapse.
TEST(GetMinutiae, StaysUsefulOnNoisyBlurredAndBrokenPrints) {
  const struct {
    const char* what;
    double noise;
    Distortion distort;
  } cases[] = {{"noise sigma 20", 20.0, no_distortion},
               {"noise sigma 40", 40.0, no_distortion},
               {"blur 3x3", 0.0, box_blur},
               {"ridge breaks", 0.0, ridge_breaks},
               {"noise 20 + breaks", 20.0, ridge_breaks}};
  for (const auto& c : cases) {
    const Score s = evaluate(c.noise, c.distort, 2);
    report(c.what, s);
    EXPECT_GE(s.recall(), 0.6) << c.what;
    EXPECT_GE(s.precision(), 0.5) << c.what;
  }
}

TEST(GetMinutiae, AGratingWithoutSingularityHasAtMostOneInteriorMinutia) {
  for (double angle = 0.0; angle < 180.0; angle += 22.5) {
    SyntheticPrint p = dactyra::test::make_grating(256, 256, angle);
    Detection d(p);
    ASSERT_EQ(d.ret, 0);
    // With the known minutiae cleared, score serves only as a counter of detections at least 24
    // pixels from the border. Those nearer are ignored, as ridges end where the image does.
    SyntheticPrint none = p;
    none.minutiae.clear();
    EXPECT_LE(score(none, *d.minutiae, 24).found, 1) << angle;
  }
}

// Inverting the grey values swaps ridges and valleys: the ending becomes a
// bifurcation at the same place pointing the same way, into the body of its
// line (the ridge behind an ending, the valley between a fork's branches).
TEST(GetMinutiae, PointsIntoTheBodyForEndingsAndForks) {
  for (double angle : {0.0, 45.0, 90.0, 135.0}) {
    for (bool forward : {true, false}) {
      SyntheticPrint p = dactyra::test::make_minutiae_print(160, 160, angle, {{80, 80, 1, forward}});
      for (SyntheticPrint* q : {&p}) {
        // Pass 0 uses the print as drawn and pass 1 its inverse. Position, direction and type are
        // compared with the known minutia of the image in hand, so the type stored in the inverted
        // print has to change along with its pixels.
        for (int pass = 0; pass < 2; ++pass) {
          SyntheticPrint img = pass ? dactyra::test::inverted(*q) : *q;
          Detection d(img);
          ASSERT_EQ(d.ret, 0);
          const Score s = score(img, *d.minutiae);
          EXPECT_EQ(s.matched, 1) << angle << " " << forward << " " << pass;
          // Compared with matched rather than 1, so a missed minutia fails the check above only
          // and is not reported again as a wrong direction.
          EXPECT_EQ(s.directionOk, s.matched) << angle << " " << forward << " " << pass;
          EXPECT_EQ(s.typeOk, s.matched) << angle << " " << forward << " " << pass;
        }
      }
    }
  }
}

// From the detector through the module's template angle to the ISO
// direction byte: the record of an ending points from it
// into its ridge, that of a fork from between its branches into the valley
// there, away from the stem. Checked against the drawn print itself.
TEST(GetMinutiae, IsoDirectionsPointAlongTheRidgeOfAnEndingAndBetweenTheBranchesOfAFork) {
  for (int type : {RIDGE_ENDING, BIFURCATION})
    for (double angle : {0.0, 60.0, 135.0}) {
      SyntheticPrint p = dactyra::test::make_minutiae_print(160, 160, angle, {{80, 80, type, true}});
      Detection d(p);
      ASSERT_EQ(d.ret, 0);
      const MINUTIA* found = nullptr;
      // Looks near the position stored in the print. If several detections lie within 8 pixels,
      // the last in the list is kept, not the nearest.
      for (int i = 0; i < d.minutiae->num; ++i)
        if (std::hypot(d.minutiae->list[i]->x - p.minutiae[0].x, d.minutiae->list[i]->y - p.minutiae[0].y) <= 8)
          found = d.minutiae->list[i];
      ASSERT_NE(found, nullptr) << type << " " << angle;
      EXPECT_EQ(found->type, type);
      const int templateAngle = detector_direction_to_degrees(found->direction, lfsparms_dactyra.num_directions);
      // The byte divides the circle into 256 steps, so 64 stands for 90 degrees, which then
      // becomes radians for the sine and cosine below.
      const double iso = SerializadorISO::directionByte(templateAngle) * 360.0 / 256.0 * M_PI / 180.0;
      // Counter-clockwise from east with y up, so up on the screen is 90.
      int onRidge = 0, samples = 0;
      // Nine samples along the ray. The first lies 4 pixels out, since the detected point may be a
      // little off the drawn one and the nearest pixels would be ambiguous.
      for (int r = 4; r <= 12; ++r) {
        const int x = static_cast<int>(std::lround(found->x + r * std::cos(iso)));
        // The sine is subtracted because rows count downwards while the angle is measured with y
        // up.
        const int y = static_cast<int>(std::lround(found->y - r * std::sin(iso)));
        onRidge += p.isRidge(x, y);
        ++samples;
      }
      // An ending needs at least 7 of the 9 samples on the ridge and a fork at most 2. A direction
      // turned by 180 degrees would swap these results, which is what the test is there to notice.
      if (type == RIDGE_ENDING)
        EXPECT_GE(onRidge, samples - 2) << angle;
      else
        EXPECT_LE(onRidge, 2) << angle;
    }
}

// Clean areas reach 0.6; the noise patch has no ridge flow, so what is found
// there lies below 0.4.
TEST(GetMinutiae, ReliabilityIsHighInCleanAreasAndLowInANoisePatch) {
  SyntheticPrint p = dactyra::test::make_random_minutiae_print(320, 320, 20.0, 25, 56, 5);
  std::mt19937 rng(3);
  // Overwrites a 96 x 96 square. The cast keeps the low 8 bits of each random number, so any grey
  // from 0 to 255 can occur.
  for (int y = 112; y < 208; ++y)
    for (int x = 200; x < 296; ++x) p.pixels[static_cast<size_t>(y) * p.width + x] = static_cast<uint8_t>(rng());
  Detection d(p);
  ASSERT_EQ(d.ret, 0);
  int clean = 0, cleanHigh = 0;
  for (int i = 0; i < d.minutiae->num; ++i) {
    const MINUTIA& m = *d.minutiae->list[i];
    EXPECT_GE(m.reliability, 0.0);
    EXPECT_LE(m.reliability, 1.0);
    if (m.x >= 200 && m.x < 296 && m.y >= 112 && m.y < 208) {
      EXPECT_LT(m.reliability, 0.4) << "in the patch at " << m.x << "," << m.y;
    }
    // Leaves 32 pixels between the patch and the clean area: 200 - 168, 112 - 80 and 240 - 208.
    // There is no such test to the right, because the 24-pixel border margin already ends at x =
    // 296, the patch's own right edge. Minutiae in between belong to neither group.
    const bool farFromPatch = (m.x < 168 || m.y < 80 || m.y > 240) && m.x > 24 && m.y > 24 &&
                              m.x < p.width - 24 && m.y < p.height - 24;
    if (farFromPatch) {
      ++clean;
      cleanHigh += m.reliability >= 0.6;
    }
  }
  // Without enough clean minutiae the 80% share below would rest on a handful, or pass with none
  // at all.
  ASSERT_GT(clean, 5);
  EXPECT_GE(cleanHigh, 0.8 * clean);
}

// How light or faint the sensor renders a print must not decide how
// reliable its minutiae are: the same print, dark and contrasty or light and
// faint, gives the same minutiae at nearly the same reliability.
TEST(GetMinutiae, ReliabilityDoesNotDependOnExposure) {
  // Only mean and amplitude vary. Size, angle, count and seed stay fixed, so differences between
  // renderings come from exposure and not from another layout.
  auto render = [](double mean, double amplitude) {
    dactyra::test::PrintStyle style;
    style.mean = mean;
    style.amplitude = amplitude;
    return dactyra::test::make_random_minutiae_print(288, 288, 30.0, 16, 56, 11, style);
  };
  SyntheticPrint reference = render(128, 60);
  Detection base(reference);
  ASSERT_EQ(base.ret, 0);
  // Both shares below are relative to this count, and with an empty reference they would hold
  // trivially.
  ASSERT_GT(base.minutiae->num, 10);
  const struct {
    const char* what;
    double mean, amplitude;
  } exposures[] = {{"light and faint", 200, 20}, {"dark", 70, 45}, {"contrasty", 128, 110}};
  for (const auto& e : exposures) {
    SyntheticPrint p = render(e.mean, e.amplitude);
    Detection d(p);
    ASSERT_EQ(d.ret, 0) << e.what;
    int paired = 0, agreeing = 0;
    for (int i = 0; i < base.minutiae->num; ++i) {
      const MINUTIA& a = *base.minutiae->list[i];
      for (int j = 0; j < d.minutiae->num; ++j) {
        const MINUTIA& b = *d.minutiae->list[j];
        // Pairs with the first detection within 3 pixels on both axes, not the nearest, and the
        // break below keeps a reference minutia from being counted twice.
        if (std::abs(a.x - b.x) > 3 || std::abs(a.y - b.y) > 3) continue;
        ++paired;
        agreeing += std::fabs(a.reliability - b.reliability) <= 0.1;
        break;
      }
    }
    // Pairing is checked first, because agreement is measured over the pairs only: with few pairs,
    // a high share of equal reliabilities would say little.
    EXPECT_GE(paired, 0.9 * base.minutiae->num) << e.what;
    EXPECT_GE(agreeing, 0.9 * paired) << e.what;
  }
}

// Uniform noise shows no ridge flow: most of its blocks end without
// direction, so few ridges are drawn through it, and what is found there is
// below the reliability of a usable minutia.
TEST(GetMinutiae, UniformNoiseLeavesMostBlocksWithoutDirectionAndNoReliableMinutiae) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SyntheticPrint p = dactyra::test::make_noise(256, 256, seed);
    Detection d(p);
    ASSERT_EQ(d.ret, 0);
    int interior = 0, directed = 0;
    // Leaves out a frame two blocks wide. At 256 x 256 the map is 32 x 32, so 28 x 28 = 784 blocks
    // count and at most 392 may keep a direction.
    for (int by = 2; by < d.mh - 2; ++by)
      for (int bx = 2; bx < d.mw - 2; ++bx) {
        ++interior;
        // A negative map entry marks a block without direction.
        directed += d.direction[by * d.mw + bx] >= 0;
      }
    int reliable = 0;
    for (int i = 0; i < d.minutiae->num; ++i) reliable += d.minutiae->list[i]->reliability >= 0.4;
    std::printf("seed %u: %d of %d interior blocks keep a direction, %d minutiae, %d at 0.4 or more\n", seed,
                directed, interior, d.minutiae->num, reliable);
    EXPECT_LE(directed, interior / 2) << seed;
    EXPECT_EQ(reliable, 0) << seed;
  }
}

TEST(GetMinutiae, DepthOtherThanEightFailsWithTheTwoMessages) {
  SyntheticPrint p = dactyra::test::make_grating(64, 64, 0.0);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The call happens in this constructor, which is why both captures are started above it. The
  // message goes to standard output, and standard error has to stay empty.
  Detection d(p.data(), p.width, p.height, 7);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR : get_minutiae : input image pixel depth = 7 != 8.\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(d.ret, -2);
  EXPECT_EQ(d.minutiae, nullptr);
  EXPECT_EQ(d.binary, nullptr);
  EXPECT_EQ(d.quality, nullptr);
}

TEST(GetMinutiae, RefusesMissingPixelsTooSmallImagesAndBadResolutionsLeavingNothing) {
  // 64 bytes are enough for the 8 x 8 cases, so those that pass this array are refused for their
  // one spoilt argument and not for a short buffer.
  unsigned char pixels[64] = {};
  const struct {
    const char* what;
    unsigned char* data;
    int w, h;
    double ppmm;
    const LFSPARMS* record;
  } cases[] = {{"no pixels", nullptr, 8, 8, 19.69, &lfsparms_dactyra},
               {"1 x 4", pixels, 1, 4, 19.69, &lfsparms_dactyra},
               {"4 x 1", pixels, 4, 1, 19.69, &lfsparms_dactyra},
               {"no record", pixels, 8, 8, 19.69, nullptr},
               {"resolution 0", pixels, 8, 8, 0.0, &lfsparms_dactyra},
               {"resolution NaN", pixels, 8, 8, std::nan(""), &lfsparms_dactyra}};
  // NaN needs a case of its own next to 0, since every ordered comparison with it is false and a
  // plain test for values at or below zero would let it through.
  for (const auto& c : cases) {
    MINUTIAE* m = nullptr;
    // The map pointers have no initial value, so the null checks below hold only if get_minutiae
    // clears its outputs on the way to an error.
    int *q, *d, *lc, *lf, *hc, mw, mh, bw, bh, bd;
    unsigned char* b = nullptr;
    EXPECT_LT(get_minutiae(&m, &q, &d, &lc, &lf, &hc, &mw, &mh, &b, &bw, &bh, &bd, c.data, c.w, c.h, 8, c.ppmm,
                           c.record),
              0)
        << c.what;
    EXPECT_TRUE(m == nullptr && b == nullptr && q == nullptr && d == nullptr && lc == nullptr && lf == nullptr &&
                hc == nullptr)
        << c.what;
  }
}

TEST(GetMinutiae, RefusesARecordTheMinutiaStagesCannotRunWith) {
  SyntheticPrint p = dactyra::test::make_grating(64, 64, 0.0);
  const struct {
    const char* what;
    // Lambdas without captures convert to this plain function pointer, which lets each row carry
    // its own change to the record.
    void (*spoil)(LFSPARMS&);
  } cases[] = {{"no malformation steps", [](LFSPARMS& r) { r.malformation_steps_1 = 0; }},
               {"steps out of order", [](LFSPARMS& r) { r.malformation_steps_2 = r.malformation_steps_1 - 1; }},
               {"endless loops", [](LFSPARMS& r) { r.max_half_loop = 1 << 30; }},
               {"negative side contour", [](LFSPARMS& r) { r.side_half_contour = -3; }},
               {"no pore steps", [](LFSPARMS& r) { r.pores_steps_bwd = 0; }}};
  for (const auto& c : cases) {
    // A fresh copy for each case, so that every call sees the standard record with a single field
    // spoilt. Print, depth and resolution are valid, which leaves the record as the only reason to
    // refuse.
    LFSPARMS record = lfsparms_dactyra;
    c.spoil(record);
    MINUTIAE* m = nullptr;
    int *q, *d, *lc, *lf, *hc, mw, mh, bw, bh, bd;
    unsigned char* b = nullptr;
    EXPECT_LT(get_minutiae(&m, &q, &d, &lc, &lf, &hc, &mw, &mh, &b, &bw, &bh, &bd, p.data(), p.width, p.height, 8,
                           19.69, &record),
              0)
        << c.what;
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(q, nullptr);
  }
}

TEST(GetMinutiae, OddImagesGiveOutputsOfTheirSizeOrACleanError) {
  struct Case {
    const char* what;
    SyntheticPrint print;
  } cases[] = {
      {"2x2", dactyra::test::make_blank(2, 2)},
      {"3x7 noise", dactyra::test::make_noise(3, 7, 1)},
      {"7x9 grating", dactyra::test::make_grating(7, 9, 0.0)},
      {"20x20 checkerboard", dactyra::test::make_checkerboard(20, 20, 1)},
      {"37x53 rings", dactyra::test::make_rings(37, 53)},
      {"64x64 constant black", dactyra::test::make_blank(64, 64, 0)},
      {"101x67 noise", dactyra::test::make_noise(101, 67, 2)},
      {"130x90 checkerboard 4", dactyra::test::make_checkerboard(130, 90, 4)},
      {"203x149 half blank", dactyra::test::make_half_blank(203, 149, 30.0, 100)},
      {"500x500 rings", dactyra::test::make_rings(500, 500)},
  };
  // Not const, because Detection takes the print by non-const reference.
  for (Case& c : cases) {
    Detection d(c.print);
    ASSERT_EQ(d.ret, 0) << c.what;
    EXPECT_EQ(d.bw, c.print.width) << c.what;
    EXPECT_EQ(d.bh, c.print.height) << c.what;
    EXPECT_EQ(d.bd, 8);
    // Partial blocks count in full: 203 x 149 gives a 26 x 19 map, and 3 x 7 a single block.
    EXPECT_EQ(d.mw, (c.print.width + 7) / 8) << c.what;
    EXPECT_EQ(d.mh, (c.print.height + 7) / 8) << c.what;
    // ASSERT ends the test at the first wrong pixel, where EXPECT could print a failure for each
    // of up to 250000.
    for (int i = 0; i < d.bw * d.bh; ++i) ASSERT_TRUE(d.binary[i] == 0 || d.binary[i] == 255) << c.what;
    for (int i = 0; i < d.minutiae->num; ++i) {
      const MINUTIA& m = *d.minutiae->list[i];
      EXPECT_TRUE(m.x >= 0 && m.y >= 0 && m.x < d.bw && m.y < d.bh) << c.what;
      EXPECT_TRUE(m.direction >= 0 && m.direction < 64) << c.what;
      EXPECT_TRUE(m.type == RIDGE_ENDING || m.type == BIFURCATION) << c.what;
    }
  }
  // Blank and noise images hold no minutiae.
  SyntheticPrint blank = dactyra::test::make_blank(128, 128);
  Detection none(blank);
  ASSERT_EQ(none.ret, 0);
  EXPECT_EQ(none.minutiae->num, 0);
}

TEST(GetMinutiae, RealPrintsHoldAPlausibleNumberOfMinutiae) {
  DACTYRA_REQUIRE_DATA(path, "fvc2002_db1_b/101_1.bmp");
  // Cuts the file name off the end of the path, which leaves the folder with its closing
  // separator, ready for the names built below.
  const std::string folder = path.substr(0, path.size() - std::string("101_1.bmp").size());
  int images = 0, total = 0, lowest = 1 << 30, highest = 0;
  for (int finger = 101; finger <= 110; ++finger)
    for (int impression = 1; impression <= 8; ++impression) {
      // Names run from 101_1 to 110_8, at most 80 images.
      std::ifstream in(folder + std::to_string(finger) + "_" + std::to_string(impression) + ".bmp",
                       std::ios::binary);
      unsigned char* pixels = nullptr;
      int w = 0, h = 0;
      float dx = 0, dy = 0;
      // An image that cannot be opened or decoded is passed over, so the figures cover only those
      // actually read.
      if (!in || bmp_load_grey(in, &pixels, &w, &h, &dx, &dy) != 0) continue;
      Detection d(pixels, w, h);
      // The input can go as soon as the detector has run, since only the minutiae and the return
      // code are used from here on. Freeing it before the assertion also avoids a leak when that
      // one leaves the test.
      bmp_free(pixels);
      ASSERT_EQ(d.ret, 0);
      ++images;
      total += d.minutiae->num;
      lowest = std::min(lowest, d.minutiae->num);
      highest = std::max(highest, d.minutiae->num);
    }
  // Fails when no image could be read, and so guards the divisions by images below.
  ASSERT_GT(images, 0);
  std::printf("FVC2002 DB1 B: %d images, minutiae mean %.1f, range %d..%d\n", images, double(total) / images,
              lowest, highest);
  // The bounds apply to the mean over all images. The lowest and highest counts are only printed,
  // so a single sparse or crowded print does not fail the test.
  EXPECT_GE(double(total) / images, 20.0);
  EXPECT_LE(double(total) / images, 90.0);
}

}  // namespace
