// Cores and deltas found on block direction maps made from analytic
// orientation fields.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "DetectorFixtures.h"
#include "extraction/OvModuleExtract.h"
#include "frame/DactyraContext.h"

namespace {

using dactyra::test::FakeDetector;
using dactyra::test::FakeMinutia;

constexpr double kPi = 3.14159265358979323846;

struct Point {
  double x, y;
};

// Ridge angle in degrees (0..180, as the module reads directions) at a pixel.
using Field = std::function<double(double x, double y)>;

// Half a turn of the ridges around each core, minus half around each delta.
Field singular_field(const std::vector<Point>& cores, const std::vector<Point>& deltas) {
  return [cores, deltas](double x, double y) {
    double a = 0;
    for (const Point& p : cores) a += 0.5 * std::atan2(y - p.y, x - p.x);
    for (const Point& p : deltas) a -= 0.5 * std::atan2(y - p.y, x - p.x);
    return a * 180 / kPi;
  };
}

// The detector's direction code (0..31, 5.625 degrees each) whose block angle
// is nearest the field at the block's centre.
std::vector<int> direction_map(int mapWidth, int mapHeight, const Field& field) {
  std::vector<int> map;
  for (int by = 0; by < mapHeight; ++by)
    for (int bx = 0; bx < mapWidth; ++bx) {
      double code = (field((bx + 0.5) * 8, (by + 0.5) * 8) - 90) / 5.625;
      code = std::fmod(std::round(code), 32);
      map.push_back(static_cast<int>(code < 0 ? code + 32 : code));
    }
  return map;
}

struct Found {
  std::vector<std::pair<int, int>> cores, deltas;
};

struct SingularFixture : ::testing::Test {
  FakeDetector* detector = nullptr;
  std::unique_ptr<OvModuleExtract> module;
  std::vector<unsigned char> pixels;
  int width = 0, height = 0;

  // Extracts a width x height image whose direction map follows the field.
  int extract(int w, int h, const Field& field, int maxMinutiae = 100, std::vector<int> quality = {}) {
    width = w;
    height = h;
    ExtractParams params = DactyraContext::contextExtractParams();
    params.singularPoints = 1;
    params.limits.maxMinutiae = maxMinutiae;
    auto owned = std::make_unique<FakeDetector>();
    detector = owned.get();
    for (int i = 0; i < 12; ++i) detector->minutiae.push_back({20 + 14 * i, 15 + 9 * (i % 3), 0, 0.9});
    detector->directionMap = direction_map((w + 7) / 8, (h + 7) / 8, field);
    detector->qualityMap = std::move(quality);
    module = std::make_unique<OvModuleExtract>(&params, nullptr, std::move(owned));
    pixels.assign(static_cast<size_t>(w) * h, 128);
    return module->extract(RawImage{pixels.data(), w, h, 500, 500});
  }

  Found found() const {
    Found f;
    for (int i = 0; i < module->minutiaCount(); ++i) {
      const TemplateMinutia& m = module->minutia(i);
      if (m.type == kCore) f.cores.emplace_back(m.x, m.y);
      if (m.type == kDelta) f.deltas.emplace_back(m.x, m.y);
    }
    return f;
  }
};

void expect_within_a_block(const std::pair<int, int>& found, Point truth, const char* what) {
  EXPECT_LE(std::abs(found.first - truth.x), 8) << what << " x " << found.first;
  EXPECT_LE(std::abs(found.second - truth.y), 8) << what << " y " << found.second;
}

TEST_F(SingularFixture, AnalyticFields) {
  struct Case {
    const char* name;
    std::vector<Point> cores, deltas;
  };
  const Case cases[] = {
      {"one core", {{101, 93}}, {}},
      {"one delta", {}, {{87, 110}}},
      {"loop: a core above a delta", {{100, 70}}, {{90, 150}}},
      {"whorl: two close cores", {{84, 100}, {116, 100}}, {}},
      {"arch: no singular point", {}, {}},
  };
  for (const Case& c : cases) {
    const Field field = c.cores.empty() && c.deltas.empty()
                            ? Field([](double x, double) { return 90 + 25 * std::sin(2 * kPi * x / 200); })
                            : singular_field(c.cores, c.deltas);
    ASSERT_EQ(extract(200, 200, field), 1) << c.name;
    const Found f = found();
    ASSERT_EQ(f.cores.size(), c.cores.size()) << c.name;
    ASSERT_EQ(f.deltas.size(), c.deltas.size()) << c.name;
    // Equal ring qualities keep the order of the regions' first blocks.
    for (size_t i = 0; i < c.cores.size(); ++i) expect_within_a_block(f.cores[i], c.cores[i], c.name);
    for (size_t i = 0; i < c.deltas.size(); ++i) expect_within_a_block(f.deltas[i], c.deltas[i], c.name);
  }
}

TEST_F(SingularFixture, PointsComeAfterTheMinutiaeWithAngleZeroAndNoEdge) {
  ASSERT_EQ(extract(200, 200, singular_field({{100, 70}}, {{90, 150}})), 1);
  const int ordinary = module->minutiaCount() - 2;
  ASSERT_GT(ordinary, 0);
  for (int i = 0; i < module->minutiaCount(); ++i) {
    const TemplateMinutia& m = module->minutia(i);
    EXPECT_EQ(m.isSingularPoint(), i >= ordinary) << i;
    if (m.isSingularPoint()) {
      EXPECT_EQ(m.angle, 0);
    }
  }
  EXPECT_EQ(module->minutia(ordinary).type, kCore);
  EXPECT_EQ(module->minutia(ordinary + 1).type, kDelta);
  ASSERT_GT(module->edgeCount(), 0);
  for (int e = 0; e < module->edgeCount(); ++e) {
    EXPECT_LT(module->edge(e).a, ordinary);
    EXPECT_LT(module->edge(e).b, ordinary);
  }
}

TEST_F(SingularFixture, ATemplateWithoutRoomTakesNoPoint) {
  ASSERT_EQ(extract(200, 200, singular_field({{100, 70}}, {{90, 150}}), 12), 1);
  EXPECT_EQ(module->minutiaCount(), 12);
  EXPECT_TRUE(found().cores.empty());
  // One place left: the core takes it, and the delta finds the template full.
  ASSERT_EQ(extract(200, 200, singular_field({{100, 70}}, {{90, 150}}), 13), 1);
  EXPECT_EQ(found().cores.size(), 1u);
  EXPECT_TRUE(found().deltas.empty());
  EXPECT_EQ(module->addSingularPoints(), 0);
}

TEST_F(SingularFixture, RegionsNearTheMapEdgeHaveNoRingQuality) {
  // Block (1, 2) of the map: its 5 x 5 quality window leaves the map.
  ASSERT_EQ(extract(200, 200, singular_field({{12, 100}}, {})), 1);
  EXPECT_TRUE(found().cores.empty());
  // A 3 x 3 map has no block whose window lies inside it.
  ASSERT_EQ(extract(24, 24, singular_field({{12, 12}}, {}), 100), 1);
  EXPECT_TRUE(found().cores.empty());
}

TEST_F(SingularFixture, CapsByPatternClassKeepTheBestRings) {
  // Four cores and four deltas on a 50 x 50 map; the quality levels fall
  // from the left, so the points on the left have the best rings.
  const std::vector<Point> cores = {{80, 80}, {160, 240}, {260, 100}, {330, 300}};
  const std::vector<Point> deltas = {{90, 330}, {200, 150}, {230, 330}, {320, 180}};
  std::vector<int> quality;
  for (int by = 0; by < 50; ++by)
    for (int bx = 0; bx < 50; ++bx) quality.push_back(bx < 15 ? 4 : bx < 25 ? 3 : bx < 35 ? 2 : 2);
  ASSERT_EQ(extract(400, 400, singular_field(cores, deltas), 100, quality), 1);
  struct Cap {
    int patternClass, cores, deltas;
  };
  const Cap caps[] = {{kArch, 1, 0},      {kLeftLoop, 1, 1}, {kRightLoop, 1, 1}, {kTentedArch, 1, 1},
                      {kWhorl, 2, 2},     {kScar, 3, 3},     {kNotClassified, 3, 3}};
  for (const Cap& cap : caps) {
    module->setPatternClass(cap.patternClass);
    int cx[10], cy[10], dx[10], dy[10], nc = -1, nd = -1;
    EXPECT_EQ(module->findSingularPoints(cx, cy, &nc, dx, dy, &nd), cap.cores + cap.deltas > 0);
    EXPECT_EQ(nc, cap.cores) << cap.patternClass;
    EXPECT_EQ(nd, cap.deltas) << cap.patternClass;
    if (nc > 0) expect_within_a_block({cx[0], cy[0]}, cores[0], "best core");
    if (nd > 0) expect_within_a_block({dx[0], dy[0]}, deltas[0], "best delta");
  }
  // The pipeline ran with contexts' settings: not classified, 3 and 3.
  module->setPatternClass(kNotClassified);
  EXPECT_EQ(found().cores.size(), 3u);
  EXPECT_EQ(found().deltas.size(), 3u);
}

TEST(SingularPoints, PoincareWalks) {
  struct Walk {
    const char* name;
    int angles[9];
    int sum;
  };
  const Walk walks[] = {
      {"uniform", {40, 40, 40, 40, 40, 40, 40, 40, 40}, 0},
      {"core", {135, 0, 22, 45, 67, 90, 112, 135, 135}, 180},
      {"delta", {45, 0, 157, 135, 112, 90, 67, 45, 45}, -180},
      // Gaps above 270 once the first direction is shifted by 180: a rule
      // that folds a turn d above 90 into 180 - d sums this to 244.
      {"rough core", {139, 176, 17, 165, 28, 61, 36, 79, 139}, 180},
      {"wrap across 0", {170, 5, 170, 5, 170, 5, 170, 5, 170}, 0},
      {"turns of exactly 90 count as +90", {0, 90, 0, 90, 0, 90, 0, 90, 0}, 720},
      {"a block without direction", {10, 20, -1, 40, 50, 60, 70, 80, 10}, 0},
      {"start without direction", {-1, 20, 30, 40, 50, 60, 70, 80, -1}, 0},
  };
  for (const Walk& w : walks) EXPECT_EQ(OvModuleExtract::poincareSum(w.angles), w.sum) << w.name;
}

TEST(SingularPoints, SortIsByRingQualityAndKeepsTies) {
  int x[] = {1, 2, 3, 4, 5}, y[] = {10, 20, 30, 40, 50}, q[] = {5, 9, 3, 9, 5};
  OvModuleExtract::sortSingularPoints(x, y, q, 5);
  EXPECT_EQ(std::vector<int>(x, x + 5), (std::vector<int>{2, 4, 1, 5, 3}));
  EXPECT_EQ(std::vector<int>(y, y + 5), (std::vector<int>{20, 40, 10, 50, 30}));
  EXPECT_EQ(std::vector<int>(q, q + 5), (std::vector<int>{9, 9, 5, 5, 3}));
}

}  // namespace
