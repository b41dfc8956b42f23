// The ridge tracer: centres along lines, the direction map, the chain start
// rule, neighbour and guided steps, chains on drawn images, and the ties of
// minutiae to ridge ends.
#include "extraction/ridges/OvRidgeTracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "DetectorFixtures.h"
#include "acquisition/BitmapCodec.h"
#include "extraction/LfsMinutiaeDetector.h"
#include "extraction/OvModuleExtract.h"
#include "support/synthetic_print.h"
#include "support/test_data.h"

namespace {

using dactyra::test::binary_from_rows;
using Position = std::pair<int, int>;

std::vector<unsigned char> line_of(const std::string& text) { return binary_from_rows({text}); }

std::vector<int> centres_of(const std::vector<unsigned char>& values) {
  std::vector<int> found = {-7};
  OvRidgeTracer::findLineCentres(values.data(), static_cast<int>(values.size()), 1, found);
  return found;
}

// A centre grid drawn from rows of text: 'o' a free centre, any other
// character no centre.
OvIntMatrix grid_from_rows(const std::vector<std::string>& rows) {
  OvIntMatrix grid(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), OvRidgeTracer::kNoCentre);
  for (int y = 0; y < grid.height(); ++y)
    for (int x = 0; x < grid.width(); ++x)
      if (rows[y][x] == 'o') grid.at(x, y) = OvRidgeTracer::kFreeCentre;
  return grid;
}

std::vector<Position> positions(const TemplateRidge& r) {
  std::vector<Position> out;
  for (int i = 0; i < r.pointCount(); ++i) out.emplace_back(r.pointAt(i)->x, r.pointAt(i)->y);
  return out;
}

TemplateRidge straight_ridge(int id, int x0, int y0, int dx, int dy, int n) {
  TemplateRidge r;
  r.ridgeId = static_cast<int16_t>(id);
  for (int i = 0; i < n; ++i) {
    RidgePoint p;
    p.x = static_cast<int16_t>(x0 + i * dx);
    p.y = static_cast<int16_t>(y0 + i * dy);
    p.direction = 0;
    r.addPoint(p);
  }
  return r;
}

// Traces a drawn binary image whose blocks all have direction d.
std::vector<TemplateRidge> trace_rows(const std::vector<std::string>& rows, int d) {
  const int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
  const int mapWidth = (width + 7) / 8, mapHeight = (height + 7) / 8;
  const std::vector<int> map(static_cast<size_t>(mapWidth) * mapHeight, d);
  const std::vector<unsigned char> binary = binary_from_rows(rows);
  std::vector<TemplateRidge> ridges;
  OvRidgeTracer tracer(width, height, ridges);
  EXPECT_EQ(tracer.trace(binary.data(), map.data(), width, height, mapWidth, mapHeight), 1);
  return ridges;
}

// Vertical stripes `stripe` pixels wide every `period` pixels, from column
// `first` on.
std::vector<std::string> stripes(int width, int height, int first, int stripe, int period) {
  std::string row(static_cast<size_t>(width), '.');
  for (int x = first; x + stripe <= width; x += period)
    for (int k = 0; k < stripe; ++k) row[static_cast<size_t>(x + k)] = '#';
  return std::vector<std::string>(static_cast<size_t>(height), row);
}

}  // namespace

TEST(RidgeTracerScan, CentresOfOneLine) {
  struct Case {
    const char* name;
    std::vector<unsigned char> values;
    std::vector<int> centres;
  };
  const Case cases[] = {
      {"background only", line_of("................"), {}},
      {"ridge only", line_of("################"), {}},
      {"run of 4 at 10..13", line_of("..........####.."), {11}},
      {"run of 1", line_of(".....#.........."), {5}},
      {"run of 2: the left one", line_of(".....##........."), {5}},
      {"two runs", line_of("..###...#####..."), {3, 10}},
      {"touching the start", line_of("###......#......"), {9}},
      {"touching the end", line_of("...#........####"), {3}},
      // Grey lines: a bottom needs more than 30 against both tops.
      {"contrast 30", {200, 170, 200}, {}},
      {"contrast 31", {200, 169, 200}, {1}},
      {"one side too shallow", {200, 100, 120}, {}},
      {"slopes and a flat bottom", {250, 200, 150, 100, 100, 100, 150, 250}, {4}},
      {"a plateau on the way up", {250, 100, 100, 180, 180, 250, 100, 250}, {1, 6}},
      {"too short", {200}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(centres_of(c.values), c.centres) << c.name;

  // A column, read with the row length as stride.
  const std::vector<unsigned char> grid = binary_from_rows({"..", "..", ".#", ".#", "..", ".."});
  std::vector<int> found;
  OvRidgeTracer::findLineCentres(grid.data() + 1, 6, 2, found);
  EXPECT_EQ(found, (std::vector<int>{2}));
}

TEST(RidgeTracerScan, DirectionMapExpandsInBlocksOfEightPixels) {
  // 20 pixels over 3 blocks: pixel 7 is still in block 0 (ceil(20 / 3) = 7
  // would put it in block 1).
  const std::vector<int> map = {3, 17, -1, 0x1F05, 28, 40};
  const OvMatrix d = OvRidgeTracer::expandDirectionMap(map.data(), 3, 2, 20, 20);
  EXPECT_EQ(d.at(0, 0), 3);
  EXPECT_EQ(d.at(7, 7), 3);
  EXPECT_EQ(d.at(8, 0), 17);
  EXPECT_EQ(d.at(16, 0), 255);  // no direction
  EXPECT_EQ(d.at(0, 8), 5);     // the low byte
  EXPECT_EQ(d.at(19, 15), 40);
  EXPECT_EQ(d.at(0, 16), 255);  // beyond the map
  EXPECT_EQ(d.at(19, 19), 255);
}

TEST(RidgeTracerScan, RowsKeepSteepCentresAndColumnsFlatOnes) {
  // A single ridge pixel is a centre of its row and of its column.
  const std::vector<unsigned char> dot = binary_from_rows({".....", ".....", "..#..", ".....", "....."});
  struct Case {
    int direction;
    bool row, column;
  };
  const Case cases[] = {{0, true, false},  {7, true, false},  {8, false, true},  {16, false, true},
                        {24, false, true}, {25, true, false}, {31, true, false}, {255, false, false}};
  for (const Case& c : cases) {
    const std::vector<int> map = {c.direction};
    const OvMatrix directions = OvRidgeTracer::expandDirectionMap(map.data(), 1, 1, 5, 5);
    for (auto mode : {OvRidgeTracer::ScanMode::kRows, OvRidgeTracer::ScanMode::kColumns}) {
      OvIntMatrix centres(5, 5, OvRidgeTracer::kNoCentre);
      OvRidgeTracer::scanRidgeCentres(dot.data(), directions, centres, mode);
      const bool expected = mode == OvRidgeTracer::ScanMode::kRows ? c.row : c.column;
      EXPECT_EQ(centres.at(2, 2) == OvRidgeTracer::kFreeCentre, expected) << c.direction;
    }
  }
}

TEST(RidgeTracerChain, StartRuleAndNeighbourOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    bool starts;  // at the centre cell (1, 1)
  };
  const Case cases[] = {
      {"alone", {"...", ".o.", "..."}, true},
      {"left only", {"...", "oo.", "..."}, true},
      {"right only", {"...", ".oo", "..."}, true},
      {"left and right", {"...", "ooo", "..."}, false},
      {"below counts as left", {"..o", ".o.", ".o."}, false},
      {"lower left and lower right", {"...", ".o.", "o.o"}, false},
      {"upper left and upper right", {"o.o", ".o.", "..."}, false},
      {"above counts on neither side", {".o.", ".o.", ".o."}, true},
  };
  for (const Case& c : cases) {
    const OvIntMatrix grid = grid_from_rows(c.rows);
    EXPECT_EQ(!OvRidgeTracer::hasCentresOnBothSides(grid, 1, 1), c.starts) << c.name;
  }
  // Cells outside the grid count as no centre.
  EXPECT_FALSE(OvRidgeTracer::hasCentresOnBothSides(grid_from_rows({"oo"}), 0, 0));
  EXPECT_TRUE(OvRidgeTracer::hasCentresOnBothSides(grid_from_rows({"oo", "oo"}), 0, 0));

  // With every neighbour free, the search takes them in its order.
  OvIntMatrix grid = grid_from_rows({"ooo", "ooo", "ooo"});
  grid.at(1, 1) = 1;
  std::vector<Position> order;
  int x = 0, y = 0;
  while (OvRidgeTracer::findNeighbourCentre(grid, 1, 1, &x, &y)) {
    order.emplace_back(x, y);
    grid.at(x, y) = 1;
  }
  EXPECT_EQ(order, (std::vector<Position>{{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}, {2, 2}, {1, 0}, {1, 2}}));
  EXPECT_FALSE(OvRidgeTracer::findNeighbourCentre(grid_from_rows({"o"}), 0, 0, &x, &y));
}

TEST(RidgeTracerChain, GuidedStepFollowsTheRidgeAxisInTheSenseOfTheHeading) {
  // The chain has come to (10, 10) along the heading (hx, hy); free centres
  // wait one step on either way along the axis of direction d.
  struct Case {
    const char* name;
    int d, hx, hy;
    Position expected;
  };
  const Case cases[] = {
      {"steep, heading down", 0, 0, 1, {10, 11}},
      {"steep, heading up", 0, 0, -1, {10, 9}},
      {"steep, heading east: up", 30, 1, 0, {10, 9}},
      {"flat, heading east", 16, 1, 0, {11, 10}},
      {"flat, heading west", 16, -1, 0, {9, 10}},
      {"flat, heading west-north-west", 16, -2, -1, {9, 10}},
      {"flat, heading east-south-east", 16, 2, 1, {11, 10}},
      {"flat, heading west-south-west", 16, -2, 1, {9, 10}},
      {"'/', heading north-east", 8, 1, -1, {11, 9}},
      {"'/', heading south-west", 8, -1, 1, {9, 11}},
      {"'/', heading west-north-west", 8, -2, -1, {9, 11}},
      {"'/', heading north", 8, 0, -1, {11, 9}},
      {"'\\', heading south-east", 24, 1, 1, {11, 11}},
      {"'\\', heading north-west", 24, -1, -1, {9, 9}},
      {"'\\', heading west-south-west", 24, -2, 1, {9, 9}},
      {"'\\', heading east", 24, 1, 0, {11, 11}},
  };
  const int steps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the two cells one step either way along the axis are free, so a
    // wrong axis finds nothing and a wrong sense the other cell.
    const int axis = c.d <= 3 || c.d >= 28 ? 6 : c.d <= 11 ? 7 : c.d <= 19 ? 0 : 1;
    OvIntMatrix centres(21, 21, OvRidgeTracer::kNoCentre);
    for (int sense : {1, -1})
      centres.at(10 + sense * steps[axis][0], 10 + sense * steps[axis][1]) = OvRidgeTracer::kFreeCentre;
    const std::vector<int> map(9, c.d);
    const OvMatrix directions = OvRidgeTracer::expandDirectionMap(map.data(), 3, 3, 21, 21);
    const TemplateRidge ridge = straight_ridge(1, 10 - 2 * c.hx, 10 - 2 * c.hy, c.hx, c.hy, 3);
    std::vector<TemplateRidge> none;
    OvRidgeTracer tracer(21, 21, none);
    int x = -1, y = -1;
    ASSERT_TRUE(tracer.findGuidedCentre(centres, directions, 10, 10, 1, ridge, &x, &y));
    EXPECT_EQ((Position{x, y}), c.expected);
  }
}

TEST(RidgeTracerChain, GuidedStepNeedsThreePointsADirectionAndAgreement) {
  std::vector<TemplateRidge> none;
  OvRidgeTracer tracer(21, 21, none);
  OvIntMatrix centres(21, 21, OvRidgeTracer::kNoCentre);
  centres.at(10, 14) = OvRidgeTracer::kFreeCentre;  // in the window three steps down
  auto directions = [](int d) {
    const std::vector<int> map(9, d);
    return OvRidgeTracer::expandDirectionMap(map.data(), 3, 3, 21, 21);
  };
  const TemplateRidge down = straight_ridge(1, 10, 8, 0, 1, 3);
  int x = 0, y = 0;
  EXPECT_FALSE(tracer.findGuidedCentre(centres, directions(0), 10, 10, 1, down, &x, &y));
  EXPECT_FALSE(tracer.findGuidedCentre(centres, directions(0), 10, 10, 2, down, &x, &y));
  EXPECT_TRUE(tracer.findGuidedCentre(centres, directions(0), 10, 10, 3, down, &x, &y));
  EXPECT_EQ((Position{x, y}), (Position{10, 14}));
  EXPECT_FALSE(tracer.findGuidedCentre(centres, directions(0), 10, 10, 3, straight_ridge(1, 10, 9, 0, 1, 2), &x, &y));

  // The found centre's direction must lie within 8 steps of the current
  // one, either way round the 32; without a direction here nothing is found.
  struct Case {
    int here, there;
    bool found;
  };
  for (const Case& c : {Case{0, 7, true}, Case{0, 8, false}, Case{1, 30, true}, Case{3, 27, false},
                        Case{2, 27, true}, Case{28, 3, true}, Case{255, 0, false}}) {
    OvMatrix d = directions(c.here);
    d.at(10, 14) = static_cast<uint8_t>(c.there);
    EXPECT_EQ(tracer.findGuidedCentre(centres, d, 10, 10, 3, down, &x, &y), c.found) << c.here << " " << c.there;
  }
}

TEST(RidgeTracerChain, ChainsOnDrawnImages) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int d;
    std::vector<std::vector<Position>> ridges;
  };
  auto column = [](int x, int y0, int y1) {
    std::vector<Position> out;
    for (int y = y0; y <= y1; ++y) out.emplace_back(x, y);
    return out;
  };
  auto join = [](std::vector<Position> a, const std::vector<Position>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  auto with_gap = [](int rows, int from, int gap) {
    std::vector<std::string> out(static_cast<size_t>(rows), "....###....");
    for (int k = 0; k < gap; ++k) out[static_cast<size_t>(from + k)] = "...........";
    return out;
  };
  const Case cases[] = {
      {"no bounded run", {"###........", "###........", "###........"}, 0, {}},
      {"a run too short to chain", {"...........", "....###....", "..........."}, 0, {}},
      {"two rows: dropped", {"....###....", "....###....", "..........."}, 0, {}},
      {"one stripe", with_gap(12, 0, 0), 0, {column(5, 0, 11)}},
      // Flat ridges are scanned along columns only.
      {"a flat stripe seen by its columns", {"......", "######", "......", "......"}, 16,
       {{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}}},
      {"steep stripe with flat directions", with_gap(12, 0, 0), 16, {}},
      // A gap of one row is bridged through its middle pixel, two and three
      // rows by a longer step; four end the chain.
      {"gap of 1", with_gap(20, 10, 1), 0, {column(5, 0, 19)}},
      {"gap of 2", with_gap(20, 10, 2), 0, {join(column(5, 0, 9), column(5, 12, 19))}},
      {"gap of 3", with_gap(20, 10, 3), 0, {join(column(5, 0, 9), column(5, 13, 19))}},
      {"gap of 4", with_gap(20, 6, 4), 0, {column(5, 0, 5), column(5, 10, 19)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TemplateRidge> ridges = trace_rows(c.rows, c.d);
    ASSERT_EQ(ridges.size(), c.ridges.size());
    for (size_t r = 0; r < ridges.size(); ++r) {
      EXPECT_EQ(positions(ridges[r]), c.ridges[r]);
      EXPECT_EQ(ridges[r].ridgeId, static_cast<int>(r) + 1);
    }
  }
}

TEST(RidgeTracerChain, AShortChainIsDroppedAndItsCellsStayTaken) {
  std::vector<TemplateRidge> ridges;
  OvRidgeTracer tracer(8, 8, ridges);
  OvIntMatrix centres = grid_from_rows({"........", ".o......", "..o.....", "........", "....o...", "....o...",
                                         "....o...", "........"});
  const std::vector<int> map(1, 0);
  const OvMatrix directions = OvRidgeTracer::expandDirectionMap(map.data(), 1, 1, 8, 8);
  tracer.chainRidges(centres, directions);
  EXPECT_EQ(centres.at(1, 1), OvRidgeTracer::kNoCentre);
  EXPECT_EQ(centres.at(2, 2), 1);
  ASSERT_EQ(ridges.size(), 1u);
  EXPECT_EQ(ridges[0].ridgeId, 1);  // the dropped chain's number is used again
  EXPECT_EQ(positions(ridges[0]), (std::vector<Position>{{4, 4}, {4, 5}, {4, 6}}));
  EXPECT_EQ(centres.at(4, 6), 1);
  // Point directions in whole degrees from the x axis: block direction 0
  // (vertical) is 90.
  EXPECT_EQ(ridges[0].pointAt(0)->direction, 90);
}

TEST(RidgeTracerChain, VerticalStripesGiveOneRidgePerStripeAtConstantX) {
  const std::vector<TemplateRidge> ridges = trace_rows(stripes(64, 48, 3, 3, 8), 0);
  ASSERT_EQ(ridges.size(), 8u);  // stripes at 3, 11, .., 59
  for (size_t r = 0; r < ridges.size(); ++r) {
    ASSERT_EQ(ridges[r].pointCount(), 48);
    for (int i = 0; i < 48; ++i) {
      EXPECT_EQ(ridges[r].pointAt(i)->x, 4 + 8 * static_cast<int>(r));
      EXPECT_EQ(ridges[r].pointAt(i)->y, i);
    }
  }
}

TEST(RidgeTracerLinks, MinutiaeTakeTheRidgeWhoseEndIsNear) {
  std::vector<TemplateRidge> ridges = {straight_ridge(1, 100, 100, 0, 1, 12), straight_ridge(2, 200, 100, 0, 1, 9),
                                       straight_ridge(3, 300, 100, 0, 1, 12)};
  OvRidgeTracer tracer(500, 500, ridges);
  OvTemplate t(nullptr);
  struct Case {
    int x, y;
    int ridgeLine, ridgeFlag;
  };
  const Case cases[] = {
      {104, 96, 1, 0},   // within 4 of the first point of ridge 1
      {105, 100, 0, 0},  // 5 away: no
      {100, 115, 1, 11}, // within 4 of its last point
      {200, 100, 0, 0},  // ridge 2 has only 9 points
      {300, 105, 0, 0},  // beside the ridge, away from its ends
  };
  for (const Case& c : cases) {
    TemplateMinutia m;
    m.x = static_cast<int16_t>(c.x);
    m.y = static_cast<int16_t>(c.y);
    m.ridgeLine = 9;
    t.addUniqueMinutia(m);
  }
  tracer.linkMinutiae(t);
  for (int i = 0; i < t.minutiaCount(); ++i) {
    EXPECT_EQ(t.minutia(i).ridgeLine, cases[i].ridgeLine) << i;
    EXPECT_EQ(t.minutia(i).ridgeFlag, cases[i].ridgeFlag) << i;
  }
}

TEST(RidgeTracerLinks, AtThreeEndsTheInnerPointOfOneOfTheClosestBranchesIsTaken) {
  // A fork at (100, 100): the stem runs left, the branches up and down to
  // the right. The inner points of the branches lie closest together; the
  // branch whose end lies farther from the stem's end is taken, the first
  // of the two in list order on a tie. The lower branch is stored from its
  // far end, so its inner point is count - 8.
  const TemplateRidge stem = straight_ridge(0, 98, 100, -1, 0, 12);
  const TemplateRidge upper = straight_ridge(0, 102, 98, 1, -1, 12);
  const TemplateRidge lowerFar = straight_ridge(0, 103 + 11, 102 + 11, -1, -1, 12);  // end at (103, 102)
  const TemplateRidge lowerTie = straight_ridge(0, 102 + 11, 102 + 11, -1, -1, 12);  // end at (102, 102)
  struct Case {
    const char* name;
    std::vector<TemplateRidge> order;
    int expectedRidge;  // 1-based list position
    int expectedIndex;
  };
  const Case cases[] = {
      {"stem first", {stem, upper, lowerFar}, 3, 4},
      {"stem second", {upper, stem, lowerFar}, 3, 4},
      {"stem last", {upper, lowerFar, stem}, 2, 4},
      {"tie, upper first", {stem, upper, lowerTie}, 2, 8},
      {"tie, lower first", {lowerTie, upper, stem}, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TemplateRidge> ridges;
    for (size_t k = 0; k < c.order.size(); ++k) {
      TemplateRidge r;
      r.ridgeId = static_cast<int16_t>(k + 1);
      for (int i = 0; i < c.order[k].pointCount(); ++i) r.addPoint(*c.order[k].pointAt(i));
      ridges.push_back(r);
    }
    OvRidgeTracer tracer(500, 500, ridges);
    OvTemplate t(nullptr);
    TemplateMinutia m;
    m.x = 100;
    m.y = 100;
    t.addUniqueMinutia(m);
    tracer.linkMinutiae(t);
    EXPECT_EQ(t.minutia(0).ridgeLine, c.expectedRidge);
    EXPECT_EQ(t.minutia(0).ridgeFlag, c.expectedIndex);
  }
}

TEST(RidgeTracerPrints, GratingsGiveOneStraightRidgePerStripe) {
  // Ridges every 9 pixels through the detector's own binary image and
  // direction map; the stripe at the image's edge has no background beyond.
  for (const double angle : {0.0, 90.0}) {
    SCOPED_TRACE(angle);
    dactyra::test::SyntheticPrint print = dactyra::test::make_grating(256, 256, angle);
    LfsMinutiaeDetector detector;
    DetectorOutputs out;
    ASSERT_EQ(detector.detect(print.data(), 256, 256, lfsparms_dactyra, out), 0);
    std::vector<TemplateRidge> ridges;
    OvRidgeTracer tracer(256, 256, ridges);
    tracer.trace(out.binaryImage.get(), out.directionMap.get(), 256, 256, out.mapWidth, out.mapHeight);
    ASSERT_GE(ridges.size(), 27u);
    ASSERT_LE(ridges.size(), 28u);
    const bool vertical = angle == 0.0;
    int previous = 0;
    for (const TemplateRidge& r : ridges) {
      ASSERT_EQ(r.pointCount(), 256);
      const int across = vertical ? r.pointAt(0)->x : r.pointAt(0)->y;
      for (int i = 0; i < r.pointCount(); ++i) {
        EXPECT_EQ(vertical ? r.pointAt(i)->x : r.pointAt(i)->y, across);
        EXPECT_EQ(vertical ? r.pointAt(i)->y : r.pointAt(i)->x, i);
        EXPECT_EQ(r.pointAt(i)->direction, vertical ? 90 : 0);
      }
      EXPECT_NEAR(across - previous, 9, 1);
      previous = across;
    }
  }
}

TEST(RidgeTracerPrints, RealPrintsChainTheirRidgesAndTieTheirMinutiae) {
  ExtractParams params;
  params.minQuality = 2;
  params.reliabilityFilter = 1;
  params.limits = {500, 500, 100, 1000};
  params.traceRidges = 1;
  OvModuleExtract module(&params, nullptr);
  for (const char* name : {"fvc2002_db1_b/101_1.bmp", "fvc2002_db1_b/106_1.bmp", "fvc2002_db1_b/109_2.bmp"}) {
    SCOPED_TRACE(name);
    DACTYRA_REQUIRE_DATA(path, name);
    std::ifstream in(path, std::ios::binary);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    float dpiX = 0, dpiY = 0;
    ASSERT_EQ(bmp_load_grey(in, &pixels, &width, &height, &dpiX, &dpiY), 0);
    const int result = module.extract(RawImage{pixels, width, height, 500, 500});
    bmp_free(pixels);
    ASSERT_EQ(result, 1);

    const std::vector<TemplateRidge>& ridges = *module.tracedRidges();
    EXPECT_GE(ridges.size(), 30u);
    EXPECT_EQ(module.polylineCount(), static_cast<int>(ridges.size()));
    for (size_t r = 0; r < ridges.size(); ++r) {
      const TemplateRidge& ridge = ridges[r];
      ASSERT_GE(ridge.pointCount(), 3);
      EXPECT_EQ(ridge.ridgeId, static_cast<int>(r) + 1);
      for (int i = 0; i < ridge.pointCount(); ++i) {
        const RidgePoint& p = *ridge.pointAt(i);
        ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < width && p.y < height);
        ASSERT_TRUE(p.direction >= 0 && p.direction < 180);
        // A chain steps to a neighbour or at most three steps on, within
        // the window around the target.
        if (i > 0) {
          const RidgePoint& q = *ridge.pointAt(i - 1);
          ASSERT_LE(std::max(std::abs(p.x - q.x), std::abs(p.y - q.y)), 4);
        }
      }
    }
    // Chains end where ridges end or fork: nearly every minutia lies at the
    // end of a traced ridge.
    int tied = 0;
    for (int i = 0; i < module.minutiaCount(); ++i) tied += module.minutia(i).ridgeLine != 0 ? 1 : 0;
    EXPECT_GE(tied, module.minutiaCount() * 8 / 10);
  }
}

TEST(RidgeTracerSides, LinePointsFollowBresenham) {
  struct Case {
    Position from, to;
    std::vector<Position> pixels;
  };
  const Case cases[] = {
      // Walked from the first end; a half-way error moves both axes.
      {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {{4, 2}, {0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {{0, 0}, {0, -3}, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}},
      {{2, 2}, {-1, 5}, {{2, 2}, {1, 3}, {0, 4}, {-1, 5}}},
      {{3, 3}, {3, 3}, {{3, 3}}},
  };
  for (const Case& c : cases) {
    std::vector<Position> pixels;
    for (PackedPos p : OvRidgeTracer::linePoints(c.from.first, c.from.second, c.to.first, c.to.second))
      pixels.emplace_back(packed_x(p), packed_y(p));
    EXPECT_EQ(pixels, c.pixels) << c.to.first << "," << c.to.second;
  }
}

TEST(RidgeTracerSides, NeighbourRidgesAcrossEachPerpendicular) {
  // Three ridges down columns 20, 28 and 36, and a short one at 44 that
  // takes no sides of its own; a ridge beside the line's walk is found
  // within its column or row.
  std::vector<TemplateRidge> ridges = {straight_ridge(1, 20, 10, 0, 1, 30), straight_ridge(2, 28, 10, 0, 1, 30),
                                       straight_ridge(3, 36, 10, 0, 1, 30), straight_ridge(4, 44, 10, 0, 1, 10)};
  OvRidgeTracer tracer(64, 64, ridges);
  tracer.findNeighbourRidges();
  for (int i : {0, 15, 29}) {
    SCOPED_TRACE(i);
    // Walking down, the first perpendicular (-ty, tx) points to the left.
    const RidgePoint& middle = *ridges[1].pointAt(i);
    ASSERT_TRUE(middle.sideASet && middle.sideBSet);
    EXPECT_EQ(middle.sideA.ridgeId, 1);
    EXPECT_EQ(middle.sideB.ridgeId, 3);
    EXPECT_EQ(middle.sideA.y, middle.y);
    EXPECT_EQ(middle.sideB.pointIndex, i);
    const RidgePoint& left = *ridges[0].pointAt(i);
    EXPECT_FALSE(left.sideASet);
    EXPECT_EQ(left.sideB.ridgeId, 2);
    EXPECT_EQ(ridges[2].pointAt(i)->sideB.ridgeId, i < 10 ? 4 : -1);
  }
  EXPECT_FALSE(ridges[3].pointAt(5)->sideASet || ridges[3].pointAt(5)->sideBSet);

  // A side already set stays.
  RidgePoint p;
  p.sideASet = 1;
  p.sideA.ridgeId = 9;
  OvRidgeTracer::setPointSide(p, *ridges[0].pointAt(0), true);
  EXPECT_EQ(p.sideA.ridgeId, 9);
  OvRidgeTracer::setPointSide(p, *ridges[0].pointAt(0), false);
  EXPECT_EQ(p.sideB.ridgeId, 1);
}
