/*
 * Checks the extraction module from raw image to stored template, mostly with a fake detector
 * whose minutiae, maps and return code the test sets beforehand. That way selection, merging,
 * centring, border removal, ridge tracing and classification can each be checked against known
 * input. The fixture builds the module and keeps a plain pointer to the detector the module owns;
 * a test fills the detector, calls extract, and then reads the template, the images or an export
 * from the module. Building again replaces both module and detector, so detector settings have to
 * follow it. One suite near the end runs the optional stages on the library's own detector, with
 * awkward image sizes.
 */
#include "extraction/OvModuleExtract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DetectorFixtures.h"
#include "support/synthetic_print.h"
#include "templates/RegistroSerializadores.h"

namespace {

using dactyra::test::FakeDetector;
using dactyra::test::FakeMinutia;

// The settings every context gives its module.
ExtractParams context_params() {
  ExtractParams p;
  p.minQuality = 2;
  // Switches on the reliability floor of 0.4; without it the floor is 0 and nothing is filtered.
  p.reliabilityFilter = 1;
  p.minMinutiae = 30;
  // The first two numbers bound the working frame at 500 x 500 and the third is the ceiling of 100
  // minutiae.
  p.limits = {500, 500, 100, 1000};
  return p;
}

// n minutiae on a 12-pixel grid (far beyond the merge radius), reliability
// falling from `top` in steps of `step`.
std::vector<FakeMinutia> grid_minutiae(int n, double top = 0.9, double step = 0.0) {
  std::vector<FakeMinutia> out;
  // Thirty to a row, so minutia 31 stands at (32, 32). Tests turn a position back into its index
  // with the same arithmetic, so the layout must not change alone.
  for (int i = 0; i < n; ++i) out.push_back({20 + 12 * (i % 30), 20 + 12 * (i / 30), 0, top - step * i});
  return out;
}

// Stands in for a classifier: its answers are plain fields, and counters show how often the module
// started and released it.
class FakeClassifier : public PatternClassifier {
 public:
  int initResult = 0;
  int classifyResult = 0;
  int index = 2;
  float confidence = 0.9f;
  int initialisations = 0;
  int releases = 0;

  int initialise(const char*) override {
    // Counted before the result is known, so failed starts are included.
    ++initialisations;
    return initResult;
  }
  int classify(const unsigned char*, int, int, int* classIndex, float* conf) override {
    // A failure returns before the outputs are written, so the module cannot lean on values from a
    // failed call.
    if (classifyResult != 0) return classifyResult;
    *classIndex = index;
    *conf = confidence;
    return 0;
  }
  void release() override { ++releases; }
};

struct ModuleFixture : ::testing::Test {
  // Points into the module, which owns the detector, and is valid only until the module is reset
  // or built again.
  FakeDetector* detector = nullptr;
  std::unique_ptr<OvModuleExtract> module;
  std::vector<unsigned char> pixels;

  void build(const ExtractParams& params, PatternClassifier* classifier = nullptr) {
    auto owned = std::make_unique<FakeDetector>();
    // The plain pointer has to be taken before the move, which leaves owned empty.
    detector = owned.get();
    // The settings are passed by address, and in SetUp they are a temporary that ends with the
    // call to build.
    module = std::make_unique<OvModuleExtract>(&params, nullptr, std::move(owned), classifier);
  }
  void SetUp() override { build(context_params()); }

  int extract(int width, int height, int resX = 500, int resY = 500) {
    // Flat grey is enough because the fake detector does not look for minutiae in the pixels. The
    // buffer is a member, so it outlives the call, until the next extract refills it.
    pixels.assign(static_cast<size_t>(width) * height, 128);
    return module->extract(RawImage{pixels.data(), width, height, resX, resY});
  }
};

TEST_F(ModuleFixture, ImageAtFrameSizeKeepsImageCoordinates) {
  // Direction 48 becomes angle 0 and direction 16 becomes 180: 32 detector steps make half a turn.
  detector->minutiae = {{100, 200, 48, 0.9}, {300, 50, 16, 0.8, BIFURCATION}};
  // At 500 dpi and exactly the frame size there is neither resampling nor an offset, so positions
  // must come through unchanged.
  ASSERT_EQ(extract(500, 500), 1);
  EXPECT_EQ(detector->lastWidth, 500);
  ASSERT_EQ(module->minutiaCount(), 2);
  // Normalisation may reorder; find each by position.
  bool seenEnding = false, seenBifurcation = false;
  for (int i = 0; i < 2; ++i) {
    const TemplateMinutia& m = module->minutia(i);
    if (m.x == 100 && m.y == 200 && m.type == kRidgeEnding && m.angle == 0) seenEnding = true;
    if (m.x == 300 && m.y == 50 && m.type == kBifurcation && m.angle == 180) seenBifurcation = true;
  }
  EXPECT_TRUE(seenEnding);
  EXPECT_TRUE(seenBifurcation);
  EXPECT_GT(module->edgeCount(), 0);
  EXPECT_EQ(module->quality(), 100);
}

TEST_F(ModuleFixture, ResampledImageRecordsItsOwnSize) {
  detector->minutiae = grid_minutiae(3);
  ASSERT_EQ(extract(1000, 1000, 1000, 1000), 1);
  // The detector works at 500 dpi, so 1000 pixels at 1000 dpi reach it as 500, while the module
  // goes on reporting the size of the image it was given.
  EXPECT_EQ(detector->lastWidth, 500);
  EXPECT_EQ(detector->lastHeight, 500);
  EXPECT_EQ(module->imageWidth(), 1000);
  EXPECT_EQ(module->imageHeight(), 1000);
}

TEST_F(ModuleFixture, RefusedImagesLeaveAnEmptyTemplate) {
  detector->minutiae = grid_minutiae(5);
  ASSERT_EQ(extract(300, 300), 1);
  const struct {
    int width, height, resX, resY, result;
    // A bad resolution leaves the working image of the extraction before in place, whereas a bad
    // size clears it. The template is emptied in both cases.
    bool workImageKept;
  } cases[] = {{300, 300, 49, 500, -2, true},
               {300, 300, 500, 5001, -2, true},
               {19, 300, 500, 500, -3, false}};
  for (const auto& c : cases) {
    // Extracts a good image first, so that there is a template for the refusal to clear.
    ASSERT_EQ(extract(300, 300), 1);
    EXPECT_EQ(extract(c.width, c.height, c.resX, c.resY), c.result);
    EXPECT_EQ(module->minutiaCount(), 0);
    EXPECT_EQ(module->edgeCount(), 0);
    EXPECT_EQ(module->workImage().width(), c.workImageKept ? 300 : 0);
  }
  EXPECT_EQ(module->extract(RawImage{nullptr, 300, 300, 500, 500}), -3);
  // One good extraction before the loop and one in each of the three rounds.
  EXPECT_EQ(detector->calls, 4);  // refused images never reach the detector
}

TEST_F(ModuleFixture, DetectorFailureGives13AndReleasesItsOutputs) {
  detector->minutiae = grid_minutiae(5);
  ASSERT_EQ(extract(200, 200), 1);
  detector->result = -2;
  // The detector's own code, -2 here, is not passed on; it would look like a refused resolution.
  EXPECT_EQ(extract(200, 200), -13);
  EXPECT_EQ(module->minutiaCount(), 0);
  // The successful run before had filled these, so this also shows that nothing old is left
  // behind.
  EXPECT_FALSE(module->detection().binaryImage);
  EXPECT_FALSE(module->detection().minutiae);
}

TEST_F(ModuleFixture, QualityBelowTheMinimumGives5WithQualityZero) {
  // 30 * 1/30 + 100 * 0/n = 1, below the contexts' minimum of 2.
  detector->minutiae = grid_minutiae(30, 0.1);
  // The only minutia that counts towards the first term of the sum; the others stay at 0.1.
  detector->minutiae[0].reliability = 0.6;
  // 200 pixels in blocks of 8 make 25 x 25 blocks. Level 1 throughout adds nothing to the second
  // term.
  detector->qualityMap = dactyra::test::uniform_map(25, 25, 1);
  EXPECT_EQ(extract(200, 200), -5);
  // The computed 1 is not reported: a rejected image reads as quality 0.
  EXPECT_EQ(module->quality(), 0);
  EXPECT_EQ(module->minutiaCount(), 0);
  EXPECT_FALSE(module->detection().qualityMap);
}

TEST_F(ModuleFixture, QualityAtTheMinimumIsAccepted) {
  detector->minutiae = grid_minutiae(15, 0.1);
  // The minimum is inclusive, so exactly 2 must pass.
  detector->minutiae[0].reliability = 0.6;  // 30 * 1/15 = 2
  detector->qualityMap = dactyra::test::uniform_map(25, 25, 1);
  EXPECT_EQ(extract(200, 200), 1);
  EXPECT_EQ(module->quality(), 2);
}

TEST_F(ModuleFixture, CentringMovesTheTemplateButNotTheReportedPositions) {
  ExtractParams p = context_params();
  p.centre = 1;
  // The new build drops the detector made in SetUp, so the minutiae are set after it.
  build(p);
  detector->minutiae = {{40, 30, 48, 0.9}, {200, 200, 48, 0.8}};
  ASSERT_EQ(extract(400, 300), 1);
  // Half the free space of the 500 x 500 frame: (500 - 400) / 2 = 50 and (500 - 300) / 2 = 100.
  EXPECT_EQ(module->offsetX(), 50);
  EXPECT_EQ(module->offsetY(), 100);
  // The order of the template is not fixed, so the minutia is looked up by its moved column, 40 +
  // 50 = 90.
  const int moved = module->minutia(0).x == 90 ? 0 : 1;
  EXPECT_EQ(module->minutia(moved).x, 90);
  EXPECT_EQ(module->minutia(moved).y, 130);
  int x, y, angle, type;
  // getMinutia takes the offset off again and reports image positions, unlike minutia(), which
  // gives frame positions. findMinutiaAt below expects image positions too.
  ASSERT_EQ(module->getMinutia(moved, &x, &y, &angle, &type), 1);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
  EXPECT_EQ(module->findMinutiaAt(40, 30, 2), moved);
  EXPECT_EQ(module->getMinutia(2, &x, &y, &angle, &type), -6);
}

TEST_F(ModuleFixture, ExportWritesKnownFormatsAndRefusesUnknownOnes) {
  detector->minutiae = grid_minutiae(10);
  ASSERT_EQ(extract(400, 400), 1);
  std::vector<unsigned char> buffer(8192);
  int size = static_cast<int>(buffer.size());
  EXPECT_EQ(module->exportTemplate(buffer.data(), &size, 1), 1);
  // The size goes in as capacity and comes out as the bytes written: with 10 minutiae that is 76
  // plus 2 for each edge.
  EXPECT_EQ(size, 6 + 7 * 10 + 2 * module->edgeCount());
  size = static_cast<int>(buffer.size());
  EXPECT_EQ(module->exportTemplate(buffer.data(), &size, 7), -10);
  size = 5;
  // A buffer that is too small gives the same -10 as an unknown format, so this result alone does
  // not tell the two apart.
  EXPECT_EQ(module->exportTemplate(buffer.data(), &size, 1), -10);
}

TEST_F(ModuleFixture, ImagesOfEachKind) {
  detector->minutiae = grid_minutiae(4);
  detector->qualityMap = {0, 1, 2, 3, 4, 4, 4, 4, 4};  // 3 x 3 blocks of a 24 x 24 image
  ASSERT_EQ(extract(24, 24), 1);
  const unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  ASSERT_EQ(module->getImage(OvModuleExtract::kQualityImage, &pixels, &width, &height), 1);
  EXPECT_EQ(width, 24);
  // Samples the first pixel of blocks 0 to 4; 8 * 24 is the start of row 8, where the second row
  // of blocks begins. Levels are spread by 63, so level 4 shows as 252.
  EXPECT_EQ((std::vector<int>{pixels[0], pixels[8], pixels[16], pixels[8 * 24], pixels[8 * 24 + 8]}),
            (std::vector<int>{0, 63, 126, 189, 252}));
  EXPECT_EQ(module->getImage(OvModuleExtract::kWorkImage, &pixels, &width, &height), 1);
  EXPECT_EQ(pixels[0], 128);
  EXPECT_EQ(module->getImage(OvModuleExtract::kBinaryImage, &pixels, &width, &height), 1);
  EXPECT_EQ(module->getImage(OvModuleExtract::kDirectionImage, &pixels, &width, &height), 1);
  EXPECT_EQ(pixels[3], 255);  // direction 0: the vertical line in column 3
  EXPECT_EQ(module->getImage(OvModuleExtract::kRidgeImage, &pixels, &width, &height), 1);
  // No image has kind 3, and the answer is the same -11 as for an image that does not exist after
  // a reset.
  EXPECT_EQ(module->getImage(3, &pixels, &width, &height), -11);
  module->reset();
  EXPECT_EQ(module->getImage(OvModuleExtract::kQualityImage, &pixels, &width, &height), -11);
}

// Vertical stripes 3 pixels wide every 8 from column 3 (centres 4, 12, ..,
// 60) over 64 x 64 pixels; the stripe at 12 breaks off over rows 30..39.
std::vector<unsigned char> broken_stripes() {
  std::vector<std::string> rows(64, std::string(64, '.'));
  // The starts 3, 11, .., 59 give eight stripes; the next would begin at 67, outside the image.
  // Leaving out rows 30 to 39 at x = 11 splits that stripe in two.
  for (int y = 0; y < 64; ++y)
    for (int x = 3; x + 3 <= 64; x += 8)
      if (x != 11 || y < 30 || y > 39) rows[y].replace(static_cast<size_t>(x), 3, "###");
  return dactyra::test::binary_from_rows(rows);
}

TEST_F(ModuleFixture, TracingStoresRidgesPolylinesAndTheMinutiaeTies) {
  // Both runs must agree apart from the shift, which catches a stage that mixes image and frame
  // positions.
  for (const bool centre : {false, true}) {
    SCOPED_TRACE(centre ? "centred" : "in place");
    ExtractParams p = context_params();
    p.traceRidges = 1;
    p.centre = centre;
    build(p);
    detector->binary = broken_stripes();
    // Below the upper part's last point, above the lower part's first, and
    // between two ridges, away from any end.
    detector->minutiae = {{12, 31, 0, 0.9}, {12, 38, 32, 0.9}, {36, 20, 0, 0.9}};
    ASSERT_EQ(extract(64, 64), 1);
    // For a 64-pixel image in the 500-pixel frame the shift is 218 in both axes.
    const int shift = centre ? (500 - 64) / 2 : 0;

    // Ridges in the order their first points are met, row by row: the eight
    // stripes from the top, then the lower part of the broken one.
    const std::vector<TemplateRidge>& ridges = *module->tracedRidges();
    ASSERT_EQ(ridges.size(), 9u);
    ASSERT_EQ(module->polylineCount(), 9);
    for (int r = 0; r < 9; ++r) {
      const int x = (r < 8 ? 4 + 8 * r : 12) + shift;
      // Ridge index 1 is the upper part of the broken stripe, rows 0 to 29, and index 8 the lower
      // part, rows 40 to 63, so they have 30 and 24 points.
      const int first = (r < 8 ? 0 : 40) + shift, last = (r == 1 ? 29 : 63) + shift;
      EXPECT_EQ(ridges[r].ridgeId, r + 1);
      ASSERT_EQ(ridges[r].pointCount(), last - first + 1);
      const PolylineRange range = module->polylineRanges()[r];
      // A range holds the indices of its first and last point, both included, so a difference of 1
      // means two points.
      ASSERT_EQ(range.last - range.first, 1);  // straight: its two ends only
      const PolylinePoint a = module->polylinePoints()[range.first], b = module->polylinePoints()[range.last];
      EXPECT_EQ(std::make_tuple(a.x, a.y, b.x, b.y), std::make_tuple(x, first, x, last)) << r;
    }
    for (int i = 0; i < module->minutiaCount(); ++i) {
      const TemplateMinutia& m = module->minutia(i);
      // Ridge numbers start at 1 and 0 means no ridge: the minutia under the upper part is tied to
      // ridge 2, the one over the lower part to ridge 9.
      const int expectedLine = m.y == 31 + shift ? 2 : m.y == 38 + shift ? 9 : 0;
      EXPECT_EQ(m.ridgeLine, expectedLine) << m.y;
      // The flag is an index into the ridge's points, not a row: the upper part's last point has
      // index 29 with or without the shift, and the lower part's first point has index 0.
      EXPECT_EQ(m.ridgeFlag, expectedLine == 2 ? 29 : 0) << m.y;
    }

    // Format 3 carries the polylines and the ties.
    std::vector<unsigned char> buffer(8192);
    int size = static_cast<int>(buffer.size());
    ASSERT_EQ(module->exportTemplate(buffer.data(), &size, kFormat3), 1);
    OvTemplate back(nullptr);
    ASSERT_NE(back.deserializa(buffer.data(), static_cast<size_t>(size)), nullptr);
    EXPECT_EQ(back.polylineCount(), 9);
    EXPECT_EQ(back.polylinePointCount(), module->polylinePointCount());
    int tied = 0;
    for (int i = 0; i < back.minutiaCount(); ++i) tied += back.minutia(i).ridgeLine != 0 ? 1 : 0;
    // Both ties must survive writing and reading, and the untied minutia must not gain one.
    EXPECT_EQ(tied, 2);
  }
}

TEST_F(ModuleFixture, ContextsTraceNoRidges) {
  detector->binary = broken_stripes();
  detector->minutiae = {{12, 31, 0, 0.9}, {36, 20, 0, 0.9}};
  ASSERT_EQ(extract(64, 64), 1);
  EXPECT_TRUE(module->tracedRidges()->empty());
  EXPECT_EQ(module->polylineCount(), 0);
  // Minutia 0 is untied here even though the detector found one right below a ridge end, because
  // no ridges were traced.
  EXPECT_EQ(module->minutia(0).ridgeLine, 0);
}

TEST_F(ModuleFixture, RidgeImageDrawsTheLinesOfThePolylines) {
  detector->minutiae = grid_minutiae(4);
  ASSERT_EQ(extract(40, 40), 1);
  // A line of 12 points down column 5, one of 4 points (too short to show),
  // and one running out of the image.
  const PolylinePoint points[] = {{5, 2}, {5, 13}, {20, 20}, {23, 20}, {30, 35}, {45, 35}};
  const PolylineRange ranges[] = {{0, 1}, {2, 3}, {4, 5}};
  // Six points in three ranges; as above, a range names its first and last point by index.
  ASSERT_TRUE(module->setPolylines(points, 6, ranges, 3));
  const unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  ASSERT_EQ(module->getImage(OvModuleExtract::kRidgeImage, &pixels, &width, &height), 1);
  // The short line is still counted although it is not drawn.
  EXPECT_EQ(module->ridgeLineCount(), 3);
  ASSERT_EQ(width, 40);
  std::vector<std::pair<int, int>> lit;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pixels[y * width + x] == 255) lit.emplace_back(x, y);
  std::vector<std::pair<int, int>> expected;
  for (int y = 2; y <= 13; ++y) expected.emplace_back(5, y);
  // The line runs on to column 45, but the image ends at 39.
  for (int x = 30; x <= 39; ++x) expected.emplace_back(x, 35);
  // The image is scanned row by row, so the expected points are put in order of y first and x
  // second.
  std::sort(expected.begin(), expected.end(),
            [](auto a, auto b) { return std::make_pair(a.second, a.first) < std::make_pair(b.second, b.first); });
  EXPECT_EQ(lit, expected);
}

TEST(OvModuleExtractLimits, MinutiaCeilingIsAppliedBeforeTheArraysAreMade) {
  OvModuleExtract defaults(nullptr, nullptr);
  // The ceiling wins over the settings, here 1000 instead of 1024.
  EXPECT_EQ(defaults.limits().maxMinutiae, 1000);  // the module default asks for 1024
  EXPECT_EQ(defaults.limits().maxWidth, 640);
  EXPECT_EQ(defaults.reliabilityFloor(), 0.0);
  EXPECT_EQ(defaults.lfsParams().num_directions, 32);
  const ExtractParams p = context_params();
  OvModuleExtract contexts(&p, nullptr);
  EXPECT_EQ(contexts.limits().maxMinutiae, 100);
  EXPECT_EQ(contexts.reliabilityFloor(), 0.4);
}

// Selection with the contexts' settings: floor 0.4, top-up to 30, at most 100.
struct SelectionCase {
  // Becomes part of the test's name, so it must be unique and use only letters, digits and
  // underscores, as gtest requires.
  const char* name;
  int detected;
  double top, step;  // reliabilities top, top - step, ...
  int selected;
};

// gtest finds this by argument-dependent lookup and prints the case's name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

// ModuleFixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Selection : public ModuleFixture, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Selection, TakesTheReliableAndTopsUp) {
  const SelectionCase& c = GetParam();
  detector->minutiae = grid_minutiae(c.detected, c.top, c.step);
  ASSERT_EQ(extract(400, 400), 1);
  EXPECT_EQ(module->minutiaCount(), c.selected);
}

INSTANTIATE_TEST_SUITE_P(
    ContextSettings, Selection,
    ::testing::Values(SelectionCase{"twenty_reliable_of_fifty_topped_up", 50, 0.59, 0.01, 30},
                      SelectionCase{"forty_reliable_all_taken", 40, 0.8, 0.01, 40},
                      SelectionCase{"ceiling_of_a_hundred", 150, 0.99, 0.001, 100},
                      SelectionCase{"fewer_than_thirty_all_taken", 12, 0.1, 0.0, 12},
                      SelectionCase{"none_reliable_thirty_best", 60, 0.39, 0.001, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleFixture, TheTopUpTakesTheNextMostReliable) {
  // 20 reach the floor; the top-up takes the 10 best of the rest.
  detector->minutiae = grid_minutiae(50, 0.59, 0.01);
  ASSERT_EQ(extract(400, 400), 1);
  for (int i = 0; i < module->minutiaCount(); ++i) {
    const TemplateMinutia& m = module->minutia(i);
    // Inverts the grid: (32, 32) gives 1 + 30 * 1 = 31. Reliability falls with the index, so the
    // best 30 are exactly those below 30.
    const int index = (m.x - 20) / 12 + 30 * ((m.y - 20) / 12);
    EXPECT_LT(index, 30) << m.x << "," << m.y;
  }
}

TEST_F(ModuleFixture, MergedMinutiaeKeepTheMoreReliableAndDoNotCount) {
  // 31 reliable, one of which sits 2 pixels from a more reliable one on both
  // axes: 30 remain and the top-up takes one more.
  detector->minutiae = grid_minutiae(31, 0.9, 0.001);
  // Stands 2 pixels right of and below (20, 20), whose reliability of 0.9 beats 0.5, so this is
  // the one to go.
  detector->minutiae.push_back({22, 22, 16, 0.5});
  detector->minutiae.push_back({200, 300, 0, 0.3});
  detector->minutiae.push_back({250, 300, 0, 0.2});
  ASSERT_EQ(extract(400, 400), 1);
  EXPECT_EQ(module->minutiaCount(), 31);
  for (int i = 0; i < module->minutiaCount(); ++i) {
    EXPECT_FALSE(module->minutia(i).x == 22 && module->minutia(i).y == 22);
    EXPECT_FALSE(module->minutia(i).x == 250);
  }
}

TEST_F(ModuleFixture, EqualReliabilitiesKeepDetectorOrder) {
  // 120 minutiae of one reliability: the first 100 in detector order are kept.
  detector->minutiae = grid_minutiae(120, 0.7);
  ASSERT_EQ(extract(400, 400), 1);
  ASSERT_EQ(module->minutiaCount(), 100);
  for (int i = 0; i < 100; ++i) {
    const TemplateMinutia& m = module->minutia(i);
    // With equal reliabilities only the detector's order can decide, so the selection must not
    // reorder ties, or the same print could give a different template.
    EXPECT_LT((m.x - 20) / 12 + 30 * ((m.y - 20) / 12), 100);
  }
}

TEST_F(ModuleFixture, ModuleDefaultsTakeEverythingUpToTheCeiling) {
  ExtractParams p;  // floor 0, ceiling 1000
  // With the contexts' settings the same 150 would be cut to 30, as all of them lie below 0.4.
  build(p);
  detector->minutiae = grid_minutiae(150, 0.3, 0.001);
  ASSERT_EQ(extract(400, 400), 1);
  EXPECT_EQ(module->minutiaCount(), 150);
}

TEST_F(ModuleFixture, BorderMinutiaeAreDroppedOnTheDetectorsBinaryImage) {
  // Ridges only on the left half: a minutia pointing right from the middle
  // sees nothing and goes; the one pointing left stays.
  std::vector<unsigned char> binary(64 * 64, 255);
  // In the binary image 0 is ridge and 255 background; the ridges stand in columns 0, 4, .., 28.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; x += 4) binary[y * 64 + x] = 0;
  detector->binary = binary;
  // From (14, 20) pointing right there are still ridges at 16 to 28, so that minutia stays as
  // well: the test is what lies ahead, not how near the edge it is.
  detector->minutiae = {{33, 30, 48, 0.9}, {33, 50, 16, 0.9}, {14, 20, 48, 0.9}};  // angles 0, 180, 0
  ASSERT_EQ(extract(64, 64), 1);
  ASSERT_EQ(module->minutiaCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(module->minutia(i).x == 33 && module->minutia(i).angle == 0);
}

TEST_F(ModuleFixture, ImageThatLeavesNoEdgeIsRefused) {
  detector->binary.assign(64 * 64, 255);  // no ridge anywhere: every minutia goes
  detector->minutiae = grid_minutiae(4);
  // The detector succeeded and the quality passed; the refusal comes only after border removal has
  // left nothing to connect.
  EXPECT_EQ(extract(64, 64), -14);
  EXPECT_EQ(module->minutiaCount(), 0);
  detector->binary.clear();
  detector->minutiae = {{30, 30, 0, 0.9}};  // one minutia: no edge
  EXPECT_EQ(extract(64, 64), -14);
  EXPECT_EQ(module->minutiaCount(), 0);
}

TEST(TemplatesWithoutEdges, AreRefusedByTheWritersTheRefusalSpares) {
  // What an export of such a template would meet, reported to the caller as
  // a buffer that is too small.
  std::vector<uint8_t> buffer(4096);
  OvTemplate empty;
  // In the calls below the size is a capacity on the way in, so it is set to the full buffer
  // before each one.
  int size = static_cast<int>(buffer.size());
  EXPECT_EQ(writeTemplateById(empty, buffer.data(), &size, kFormat1), nullptr);
  OvTemplate single;
  TemplateMinutia m;
  m.x = 30;
  m.y = 30;
  m.type = 1;
  // One minutia has no partner, so the template is not empty but still has no edge.
  single.addUniqueMinutia(m);
  ASSERT_EQ(single.edgeCount(), 0);
  size = static_cast<int>(buffer.size());
  EXPECT_EQ(writeTemplateById(single, buffer.data(), &size, kFormat3), nullptr);
}

TEST_F(ModuleFixture, ExtractionIsDeterministic) {
  detector->minutiae = grid_minutiae(80, 0.5);
  // Only two reliabilities occur among 80 minutiae, so the result rests on how ties are handled,
  // where an unstable order would show.
  for (int i = 0; i < 80; i += 3) detector->minutiae[i].reliability = 0.45;
  ASSERT_EQ(extract(400, 400), 1);
  std::vector<unsigned char> first(8192), second(8192);
  int a = 8192, b = 8192;
  ASSERT_EQ(module->exportTemplate(first.data(), &a, 3), 1);
  ASSERT_EQ(extract(400, 400), 1);
  ASSERT_EQ(module->exportTemplate(second.data(), &b, 3), 1);
  EXPECT_EQ(a, b);
  // Compares the whole buffers, which both start as zeros, so stray writes after the template's
  // end would be caught as well.
  EXPECT_EQ(first, second);
}

// Classification through a fake classifier.
struct ClassifierFixture : ModuleFixture {
  // Belongs to the derived class and is therefore destroyed before the base's module, which still
  // refers to it; hence the reset in TearDown.
  FakeClassifier classifier;
  void SetUp() override {
    ExtractParams p = context_params();
    p.classify = 1;
    // The threshold is in percent, while the classifier reports a share from 0 to 1.
    p.classConfidenceMin = 85;
    build(p, &classifier);
    detector->minutiae = grid_minutiae(5);
  }
  // The module releases the classifier it loaded, so it goes first.
  void TearDown() override { module.reset(); }
};

TEST_F(ClassifierFixture, ConfidenceBoundaryIsInPercentInDoublePrecision) {
  classifier.confidence = 0.849f;
  ASSERT_EQ(extract(100, 100), 1);
  EXPECT_EQ(module->patternClass(), kNotClassified);
  // A rejected class does not leave its confidence behind: 84.9 percent is reported as 0.
  EXPECT_EQ(module->classConfidence(), 0);
  // As a float, 0.85 is slightly more than 0.85 when widened to double, so it lands just on the
  // accepted side of 85 percent.
  classifier.confidence = 0.85f;
  ASSERT_EQ(extract(100, 100), 1);
  EXPECT_EQ(module->patternClass(), kRightLoop);
  EXPECT_EQ(module->classConfidence(), 85);
  // The classifier is started once and kept for later images, not started again for the second
  // extraction.
  EXPECT_EQ(classifier.initialisations, 1);
}

TEST_F(ClassifierFixture, ClassIndicesMapToPatternClasses) {
  // Listed by the classifier's index, 0 to 6. The last one, past the six named classes, must fall
  // back to unclassified.
  const int expected[] = {kArch, kLeftLoop, kRightLoop, kScar, kTentedArch, kWhorl, kNotClassified};
  for (int index = 0; index < 7; ++index) {
    classifier.index = index;
    ASSERT_EQ(extract(100, 100), 1);
    EXPECT_EQ(module->patternClass(), expected[index]) << index;
  }
}

TEST_F(ClassifierFixture, ReleasedClassifierDataLeavesTheImageUnclassified) {
  classifier.classifyResult = -1;
  // Classification is an extra: its failure costs the class, not the template.
  ASSERT_EQ(extract(100, 100), 1);
  EXPECT_EQ(module->patternClass(), kNotClassified);
  EXPECT_EQ(module->classConfidence(), 0);
}

TEST_F(ClassifierFixture, ClassifierThatCannotStartGives4AndIsReleasedOnlyWhenLoaded) {
  classifier.initResult = -3;
  EXPECT_EQ(extract(100, 100), -4);
  // The classifier is started before detection, so a failure there stops the extraction early.
  EXPECT_EQ(detector->calls, 0);
  module.reset();
  // A start that failed loaded nothing, so there is nothing to release.
  EXPECT_EQ(classifier.releases, 0);
  classifier.initResult = 0;
  // Builds a new module around the same classifier, whose counters carry on.
  SetUp();
  ASSERT_EQ(extract(100, 100), 1);
  module.reset();
  EXPECT_EQ(classifier.releases, 1);
}

TEST(OvModuleExtractClassifier, NoClassifierCannotBeInitialised) {
  ExtractParams p = context_params();
  p.classify = 1;
  auto detector = std::make_unique<FakeDetector>();
  OvModuleExtract module(&p, nullptr, std::move(detector), nullptr);
  std::vector<unsigned char> pixels(100 * 100, 128);
  // Asking for classes without a classifier is an error, not a silent skip, and gives the same -4
  // as a failed start.
  EXPECT_EQ(module.extract(RawImage{pixels.data(), 100, 100, 500, 500}), -4);
}

TEST_F(ModuleFixture, LoadedTemplateGetsACanvasOfItsMinutiae) {
  detector->minutiae = {{40, 60, 0, 0.9}, {140, 90, 0, 0.9}, {90, 160, 0, 0.9}};
  ASSERT_EQ(extract(300, 300), 1);
  std::vector<unsigned char> buffer(8192);
  int size = 8192;
  ASSERT_EQ(module->exportTemplate(buffer.data(), &size, 1), 1);
  ASSERT_EQ(module->loadTemplate(buffer.data(), static_cast<size_t>(size)), 1);
  EXPECT_EQ(module->minutiaCount(), 3);
  // A loaded template has no image, so a canvas is made from the bounds of its minutiae: columns
  // 40..140 and rows 60..160. The offset is their smallest column and row, and each side is 140 -
  // 40 + 1 = 101.
  EXPECT_EQ(module->offsetX(), 40);
  EXPECT_EQ(module->offsetY(), 60);
  EXPECT_EQ(module->workImage().width(), 101);
  EXPECT_EQ(module->workImage().height(), 101);
  const unsigned char junk[32] = {1, 2, 3};
  EXPECT_EQ(module->loadTemplate(junk, sizeof junk), -6);
}

TEST_F(ModuleFixture, EdgesAreFoundNearTheirLine) {
  detector->minutiae = {{100, 100, 0, 0.9}, {200, 100, 0, 0.9}, {150, 300, 0, 0.9}};
  ASSERT_EQ(extract(400, 400), 1);
  ASSERT_GT(module->edgeCount(), 0);
  const int found = module->findEdgeAt(150, 100, 3);  // inside the bounds of the edge along y = 100
  ASSERT_GE(found, 0);
  int a, b, length, angle, flag;
  ASSERT_EQ(module->getEdge(found, &a, &b, &length, &angle, &flag), 1);
  EXPECT_EQ(length, 100);
  // No edge within reach has its own code, -12, and indices start at 0, so callers must test for
  // negative results rather than for zero.
  EXPECT_EQ(module->findEdgeAt(390, 20, 3), -12);
  // The count itself is the first index out of range.
  EXPECT_EQ(module->getEdge(module->edgeCount(), &a, &b, &length, &angle, &flag), -6);
}

TEST_F(ModuleFixture, HandEditsKeepTheTemplateConsistent) {
  detector->minutiae = {{100, 100, 0, 0.9}, {200, 100, 0, 0.9}, {150, 300, 0, 0.9}};
  ASSERT_EQ(extract(400, 400), 1);
  TemplateMinutia m;
  m.x = 7;
  EXPECT_EQ(module->getMinutiaRecord(m, 3).x, 7);  // out of range: unchanged
  EXPECT_EQ(module->getMinutiaRecord(m, 0).x, module->minutia(0).x);
  EXPECT_EQ(module->addMinutiaAt(50, 60, 90, kBifurcation), 3);
  // An identical minutia is not stored twice; the index of the existing one comes back, so the
  // index alone does not show whether anything was added.
  EXPECT_EQ(module->addMinutiaAt(50, 60, 90, kBifurcation), 3);  // the same one again
  // Counted after the minutia was added and before its edge, so the last check can compare against
  // it.
  const int edges = module->edgeCount();
  TemplateEdge e;
  e.a = 3;
  e.b = 4;  // no minutia 4
  // Both ends must exist; otherwise the edge would point past the minutiae.
  EXPECT_EQ(module->addEdge(e), -6);
  e.b = 0;
  EXPECT_EQ(module->addEdge(e), 1);
  EXPECT_EQ(module->edgeCount(), edges + 1);
  EXPECT_EQ(module->deleteMinutia(3), 1);
  EXPECT_EQ(module->minutiaCount(), 3);
  // Deleting a minutia takes its edges along, here the one just added, so no edge is left pointing
  // at a missing end.
  EXPECT_EQ(module->edgeCount(), edges);
}

TEST_F(ModuleFixture, EnhancementKeepsItsMaskAndMaskedMinutiaeGoAtTheirImagePlace) {
  ExtractParams p = context_params();
  p.centre = 1;
  p.fftEnhance = 1;
  build(p);
  // Dark print on the left (foreground), bright and flat on the right
  // (background); the working image moves by (50, 100) in the frame.
  pixels.assign(400 * 300, 50);
  for (int y = 0; y < 300; ++y)
    for (int x = 200; x < 400; ++x) pixels[static_cast<size_t>(y) * 400 + x] = 200;
  // The first two lie on the dark side, the third on the bright one. In the frame they stand at
  // (230, 140), (150, 300) and (350, 140).
  detector->minutiae = {{180, 40, 0, 0.9}, {100, 200, 0, 0.9}, {300, 40, 0, 0.9}};
  ASSERT_EQ(module->extract(RawImage{pixels.data(), 400, 300, 500, 500}), 1);
  const std::vector<unsigned char>& mask = module->enhancementMask();
  ASSERT_EQ(mask.size(), 400u * 300u);
  EXPECT_EQ(mask[40 * 400 + 180], 255);
  EXPECT_EQ(mask[40 * 400 + 300], 0);
  // A lookup by frame position would find background here and wrongly drop the first minutia; for
  // the second, row 300 would lie beyond the mask. The offset has to be taken off first.
  EXPECT_EQ(mask[140 * 400 + 230], 0);  // where the first minutia lies in the frame
  // The extraction only keeps the mask; removing minutiae by it is a separate call.
  ASSERT_EQ(module->minutiaCount(), 3);
  module->removeMaskedMinutiae();
  ASSERT_EQ(module->minutiaCount(), 2);
  // Those that remain have image columns below 200, so it was the bright one that went.
  for (int i = 0; i < 2; ++i) EXPECT_LT(module->minutia(i).x - module->offsetX(), 200) << i;
  // A later extraction keeps the mask for its own working image.
  ASSERT_EQ(extract(300, 200), 1);
  EXPECT_EQ(module->enhancementMask().size(), 300u * 200u);
}

// Every optional stage on the library's own detector, over working images
// smaller than a block, thinner than a window, of odd sizes and at the frame
// size: each gives a template or a refusal with an empty template, and
// whatever the stages produce lies on the working image.
TEST(OvModuleExtractStages, OddWorkingImagesGiveATemplateOrAClearRefusal) {
  struct Case {
    const char* name;
    dactyra::test::SyntheticPrint print;
    int resolution;
    int workWidth, workHeight;
  };
  const dactyra::test::PrintStyle style{9.0, 60.0, 128.0, 0.0, 12.0, 3};
  // The working size is the side times 500 / dpi, cut to a whole number and limited to the frame:
  // 20 at 5000 dpi gives 2, 37 at 333 dpi gives 55.56 and so 55, and 600 at 500 dpi is limited to
  // 500.
  const Case cases[] = {
      {"smaller than a block", dactyra::test::make_rings(20, 20, style), 5000, 2, 2},
      {"one block", dactyra::test::make_rings(40, 40, style), 2500, 8, 8},
      {"thinner than a window", dactyra::test::make_noise(20, 600, 4), 500, 20, 500},
      {"lower than a window", dactyra::test::make_noise(600, 20, 5), 500, 500, 20},
      {"odd sides, resampled", dactyra::test::make_noise(37, 41, 6), 333, 55, 61},
      {"odd sides, a print", dactyra::test::make_rings(203, 197, style), 500, 203, 197},
      {"frame-sized noise", dactyra::test::make_noise(500, 500, 7), 500, 500, 500},
  };
  ExtractParams p;
  p.limits = {500, 500, 100, 1000};
  p.fftEnhance = 1;
  p.traceRidges = 1;
  p.singularPoints = 1;
  // A single module runs every case in turn, so data left from a larger image would show up in a
  // smaller one that follows.
  OvModuleExtract module(&p, nullptr, nullptr, nullptr);
  for (const Case& c : cases) {
    const int rc = module.extract(
        RawImage{c.print.pixels.data(), c.print.width, c.print.height, c.resolution, c.resolution});
    // Checked before the result code because a refused image must have a mask of its working size
    // too.
    ASSERT_EQ(module.enhancementMask().size(), static_cast<size_t>(c.workWidth) * c.workHeight) << c.name;
    if (rc != kExtractOk) {
      // These three refusals can follow from the image content. Any other code would mean that a
      // size or resolution was turned down, which none of these cases should cause.
      EXPECT_TRUE(rc == kExtractDetectorFailed || rc == kExtractLowQuality || rc == kExtractNoEdges)
          << c.name << ": " << rc;
      EXPECT_EQ(module.minutiaCount(), 0) << c.name;
      continue;
    }
    EXPECT_GT(module.edgeCount(), 0) << c.name;
    for (int i = 0; i < module.minutiaCount(); ++i) {
      const TemplateMinutia& m = module.minutia(i);
      // Centring is not switched on, so template positions are positions on the working image and
      // can be held against its size directly.
      EXPECT_TRUE(m.x >= 0 && m.y >= 0 && m.x < c.workWidth && m.y < c.workHeight) << c.name << " " << i;
    }
    for (const TemplateRidge& ridge : *module.tracedRidges())
      for (int i = 0; i < ridge.pointCount(); ++i) {
        const RidgePoint& q = *ridge.pointAt(i);
        // Traced points are checked as well as minutiae, since a tracer that runs over the edge of
        // a tiny image could store positions outside it.
        ASSERT_TRUE(q.x >= 0 && q.y >= 0 && q.x < c.workWidth && q.y < c.workHeight) << c.name << " " << i;
      }
  }
}

}  // namespace
