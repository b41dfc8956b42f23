// Traced ridges: simplification into vertices, queries, side links, labels,
// editing, drawing, and the side linker.
#include "templates/TemplateRidge.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "templates/RidgeSideLinks.h"

namespace {

using Position = std::pair<int, int>;

RidgePoint at(int x, int y, int direction = 0) {
  RidgePoint p;
  p.x = static_cast<int16_t>(x);
  p.y = static_cast<int16_t>(y);
  p.direction = static_cast<int16_t>(direction);
  return p;
}

// A ridge of n points; `place` gives the positions of the listed indices,
// every other point lies at a distinct spot that simplify() never visits.
TemplateRidge ridge_of(int n, const std::map<int, Position>& place, int id = 1) {
  TemplateRidge r;
  r.ridgeId = static_cast<int16_t>(id);
  for (int i = 0; i < n; ++i) {
    const auto found = place.find(i);
    const Position p = found != place.end() ? found->second : Position{1000 + i, 1000};
    EXPECT_TRUE(r.addPoint(at(p.first, p.second)));
  }
  return r;
}

// A straight ridge along a column or a row, one pixel per point.
TemplateRidge line_ridge(int n, int x0, int y0, int dx, int dy, int id = 1, int direction = 90) {
  TemplateRidge r;
  r.ridgeId = static_cast<int16_t>(id);
  for (int i = 0; i < n; ++i) r.addPoint(at(x0 + i * dx, y0 + i * dy, direction));
  return r;
}

std::vector<Position> positions(const std::vector<RidgeVertex>& v) {
  std::vector<Position> out;
  for (const RidgeVertex& p : v) out.emplace_back(p.x, p.y);
  return out;
}

std::vector<Position> positions(const TemplateRidge& r) {
  std::vector<Position> out;
  for (int i = 0; i < r.pointCount(); ++i) out.emplace_back(r.pointAt(i)->x, r.pointAt(i)->y);
  return out;
}

std::vector<int> indices(const TemplateRidge& r) {
  std::vector<int> out;
  for (int i = 0; i < r.pointCount(); ++i) out.push_back(r.pointAt(i)->pointIndex);
  return out;
}

}  // namespace

TEST(TemplateRidgeSimplify, VerticesWhereTheTenPointDirectionTurns) {
  struct Case {
    const char* name;
    int n;
    std::map<int, Position> place;
    std::vector<Position> vertices;
  };
  const Case cases[] = {
      {"empty", 0, {}, {}},
      {"one point gives it twice", 1, {{0, {5, 5}}}, {{5, 5}, {5, 5}}},
      {"ten points", 10, {{0, {0, 0}}, {9, {0, 9}}}, {{0, 0}, {0, 9}}},
      {"eleven points", 11, {{0, {0, 0}}, {10, {0, 10}}}, {{0, 0}, {0, 10}}},
      {"25 straight", 25, {{0, {0, 0}}, {10, {0, 10}}, {20, {0, 20}}, {24, {0, 24}}}, {{0, 0}, {0, 24}}},
      {"25 turning at 20", 25, {{0, {0, 0}}, {10, {0, 10}}, {20, {1, 20}}, {24, {1, 24}}},
       {{0, 0}, {1, 20}, {1, 24}}},
      // atan(3 / 100) = 0.0300 stays below pi / 100 = 0.0314; atan(4 / 100) does not.
      {"turn just below pi/100", 25, {{0, {0, 0}}, {10, {0, 100}}, {20, {3, 200}}, {24, {3, 240}}},
       {{0, 0}, {3, 240}}},
      {"turn just above pi/100", 25, {{0, {0, 0}}, {10, {0, 100}}, {20, {4, 200}}, {24, {4, 240}}},
       {{0, 0}, {4, 200}, {4, 240}}},
      // The turn is measured from the last vertex: two small turns add up.
      {"small turns add up", 31,
       {{0, {0, 0}}, {10, {0, 100}}, {20, {2, 200}}, {30, {6, 300}}},
       {{0, 0}, {6, 300}, {6, 300}}},
      // A vertex at the last visited index is appended again as the last point.
      {"21 turning at 20", 21, {{0, {0, 0}}, {10, {0, 10}}, {20, {5, 20}}}, {{0, 0}, {5, 20}, {5, 20}}},
      // Along a row the direction is +pi/2 (or -pi/2 going left): no middle vertex.
      {"along a row", 31, {{0, {0, 7}}, {10, {10, 7}}, {20, {20, 7}}, {30, {30, 7}}}, {{0, 7}, {30, 7}}},
      {"along a row leftwards", 31, {{0, {30, 7}}, {10, {20, 7}}, {20, {10, 7}}, {30, {0, 7}}},
       {{30, 7}, {0, 7}}},
      // Steps of opposite vertical sense have the same direction.
      {"up then down", 25, {{0, {0, 20}}, {10, {0, 10}}, {20, {0, 30}}, {24, {0, 34}}}, {{0, 20}, {0, 34}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(positions(ridge_of(c.n, c.place).simplify()), c.vertices);
  }
}

TEST(TemplateRidgeQueries, IndicesPositionsAndSizes) {
  const TemplateRidge r = line_ridge(10, 0, 0, 0, 1);
  struct NearEnd {
    int i, margin;
    bool near;
  };
  for (const NearEnd& c : {NearEnd{2, 2, true}, NearEnd{3, 2, false}, NearEnd{7, 2, false}, NearEnd{8, 2, true},
                           NearEnd{0, 0, true}, NearEnd{5, 0, false}, NearEnd{10, 0, true}})
    EXPECT_EQ(r.nearEnd(c.i, c.margin), c.near) << c.i << " " << c.margin;
  EXPECT_TRUE(r.isValidIndex(0));
  EXPECT_TRUE(r.isValidIndex(9));
  EXPECT_FALSE(r.isValidIndex(10));
  EXPECT_FALSE(r.isValidIndex(-1));
  EXPECT_EQ(r.indexOf(0, 4), 4);
  EXPECT_EQ(r.indexOf(1, 4), -1);
  EXPECT_TRUE(r.contains(0, 9));
  EXPECT_FALSE(r.contains(0, 10));
  EXPECT_EQ(r.serializedSize(), 9 + 34 * 10);
  EXPECT_EQ(TemplateRidge().serializedSize(), 9);
  EXPECT_EQ(RidgePoint::serializedSize(), 34);

  double degrees = -5;
  EXPECT_TRUE(r.directionBetween(9, 0, &degrees));
  EXPECT_DOUBLE_EQ(degrees, 90.0);  // towards row 0 is up
  EXPECT_FALSE(r.directionBetween(0, 10, &degrees));
  EXPECT_FALSE(r.directionBetween(-1, 0, &degrees));
  EXPECT_DOUBLE_EQ(degrees, 90.0);
}

TEST(TemplateRidgeQueries, DirectionDegreesCountCounterClockwiseWithYUp) {
  struct Case {
    int x2, y2;
    double degrees;
  };
  const Case cases[] = {{1, 0, 0}, {1, -1, 45}, {0, -1, 90}, {-1, -1, 135}, {-1, 0, 180},
                        {-1, 1, 225}, {0, 1, 270}, {1, 1, 315}, {0, 0, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ridgeDirectionDegrees(0, 0, c.x2, c.y2), c.degrees) << c.x2 << "," << c.y2;
  EXPECT_DOUBLE_EQ(ridgeDirectionDegrees(10, 10, 13, 10), 0.0);
}

TEST(TemplateRidgeLabels, ClearCountCollectAndDropRare) {
  TemplateRidge r = line_ridge(7, 0, 0, 1, 0);
  // label, link per point: 5 twice, 6 once, the marker -10, a label without
  // link, and two unset points.
  const int16_t labels[] = {5, 5, 6, -10, 8, -1, -1};
  const int16_t links[] = {1, 2, 3, 4, -1, 7, -1};
  for (int i = 0; i < 7; ++i) {
    r.pointAt(i)->label = labels[i];
    r.pointAt(i)->link = links[i];
  }
  EXPECT_EQ(r.countLinked(), 4);  // the marker counts as linked
  std::set<int> found = {99};
  r.collectLabels(found);
  EXPECT_EQ(found, (std::set<int>{5, 6, 8}));

  TemplateRidge dropped = r;
  dropped.dropRareLabels(1);
  const std::vector<int16_t> afterDrop = {5, 5, -1, -10, -1, -1, -1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(dropped.pointAt(i)->label, afterDrop[i]) << i;
  EXPECT_EQ(dropped.pointAt(2)->link, -1);
  EXPECT_EQ(dropped.pointAt(3)->link, 4);  // the marker is never dropped

  TemplateRidge one = r;
  one.clearLabel(5);
  EXPECT_EQ(one.pointAt(0)->label, -1);
  EXPECT_EQ(one.pointAt(1)->link, -1);
  EXPECT_EQ(one.pointAt(2)->label, 6);
  one.clearLinks();
  EXPECT_EQ(one.countLinked(), 0);
  EXPECT_EQ(one.pointAt(3)->label, -1);
}

TEST(TemplateRidgeSides, SwapCollectAndCount) {
  TemplateRidge r = line_ridge(4, 0, 0, 0, 1);
  const RidgePoint left = at(-8, 0), right = at(8, 0);
  RidgePoint leftOther = at(-8, 2);
  leftOther.ridgeId = 3;
  RidgePoint leftFirst = left;
  leftFirst.ridgeId = 2;
  RidgePoint rightRidge = right;
  rightRidge.ridgeId = 4;
  r.pointAt(0)->setSide(leftFirst, true);
  r.pointAt(1)->setSide(leftOther, true);
  r.pointAt(1)->setSide(rightRidge, false);
  r.pointAt(2)->setSide(rightRidge, false);
  EXPECT_EQ(r.pointAt(1)->sideA.x, -8);
  EXPECT_EQ(r.pointAt(1)->sideA.y, 2);

  std::set<int> ids = {77};
  r.collectNeighbourIds(ids);
  EXPECT_EQ(ids, (std::set<int>{2, 3, 4}));
  EXPECT_EQ(r.sideRidgeCount(), 1);  // two on side A, one on side B, less 2
  EXPECT_EQ(line_ridge(4, 0, 0, 0, 1).sideRidgeCount(), 0);

  r.swapSides();
  EXPECT_EQ(r.pointAt(0)->sideASet, 0);
  EXPECT_EQ(r.pointAt(0)->sideBSet, 1);
  EXPECT_EQ(r.pointAt(0)->sideB.ridgeId, 2);
  EXPECT_EQ(r.pointAt(2)->sideA.ridgeId, 4);
  EXPECT_EQ(r.pointAt(3)->sideASet + r.pointAt(3)->sideBSet, 0);
}

TEST(TemplateRidgeSides, RemapFollowsPointsThatMovedToAnotherRidge) {
  // r held (10, 0..9); its points 6.. moved to s.
  TemplateRidge r = line_ridge(6, 10, 0, 0, 1, 2);
  TemplateRidge s = line_ridge(4, 10, 6, 0, 1, 3);
  TemplateRidge ridge = line_ridge(4, 0, 0, 0, 1, 1);
  auto side_at = [](int x, int y, int id, int index) {
    RidgePoint p = at(x, y);
    p.ridgeId = static_cast<int16_t>(id);
    p.pointIndex = static_cast<int16_t>(index);
    return p;
  };
  ridge.pointAt(0)->setSide(side_at(10, 4, 2, 9), true);   // still on r, stale index
  ridge.pointAt(1)->setSide(side_at(10, 7, 2, 7), true);   // now on s at index 1
  ridge.pointAt(2)->setSide(side_at(10, 40, 2, 40), true); // on neither
  ridge.pointAt(3)->setSide(side_at(10, 7, 5, 7), false);  // names another ridge
  ridge.remapSides(r, s);
  EXPECT_EQ(ridge.pointAt(0)->sideA.ridgeId, 2);
  EXPECT_EQ(ridge.pointAt(0)->sideA.pointIndex, 4);
  EXPECT_EQ(ridge.pointAt(1)->sideA.ridgeId, 3);
  EXPECT_EQ(ridge.pointAt(1)->sideA.pointIndex, 1);
  EXPECT_EQ(ridge.pointAt(2)->sideASet, 0);
  EXPECT_EQ(ridge.pointAt(2)->sideA.ridgeId, -1);
  EXPECT_EQ(ridge.pointAt(2)->sideA.pointIndex, -1);
  EXPECT_EQ(ridge.pointAt(3)->sideB.ridgeId, 5);
  EXPECT_EQ(ridge.pointAt(3)->sideB.pointIndex, 7);
}

TEST(TemplateRidgeEditing, RemoveInsertAndReverseKeepIndicesInOrder) {
  TemplateRidge r = line_ridge(5, 0, 0, 1, 0, 4);
  r.removePointAt(1);
  r.removePointAt(7);
  r.removePointAt(-1);
  EXPECT_EQ(positions(r), (std::vector<Position>{{0, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(indices(r), (std::vector<int>{0, 1, 2, 3}));

  RidgePoint p = at(1, 1, -1);
  r.pointAt(1)->direction = 33;
  EXPECT_TRUE(r.insertPointBefore(p, 1));
  EXPECT_EQ(positions(r), (std::vector<Position>{{0, 0}, {1, 1}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(indices(r), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(r.pointAt(1)->direction, 33);  // taken from the point it precedes
  EXPECT_EQ(r.pointAt(1)->ridgeId, 4);
  EXPECT_FALSE(r.insertPointBefore(at(3, 0), 0));  // held already
  EXPECT_FALSE(r.insertPointBefore(at(9, 9), 5));  // no point 5 to precede
  EXPECT_FALSE(r.insertPointBefore(at(9, 9), -1));
  EXPECT_EQ(r.pointCount(), 5);

  r.reverse();
  EXPECT_EQ(positions(r), (std::vector<Position>{{4, 0}, {3, 0}, {2, 0}, {1, 1}, {0, 0}}));
  EXPECT_EQ(indices(r), (std::vector<int>{0, 1, 2, 3, 4}));
  r.clearPoints();
  EXPECT_EQ(r.pointCount(), 0);
}

TEST(TemplateRidgeEditing, SplitMovesTheTailAndDropsTheGap) {
  struct Case {
    int i, gap;
    int kept;
    std::vector<Position> rest;
  };
  const Case cases[] = {
      {5, 1, 4, {{6, 0}, {7, 0}, {8, 0}, {9, 0}}},
      {5, 0, 5, {{5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
      {1, 3, 0, {{4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
      {8, 3, 5, {}},
      {10, 1, 10, {}},  // out of range: nothing happens
      {5, -1, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "i " << c.i << " gap " << c.gap);
    TemplateRidge r = line_ridge(10, 0, 0, 1, 0, 1);
    TemplateRidge rest;
    rest.ridgeId = 2;
    r.splitAt(c.i, c.gap, rest);
    EXPECT_EQ(r.pointCount(), c.kept);
    EXPECT_EQ(positions(rest), c.rest);
    if (rest.pointCount() > 0) {
      EXPECT_EQ(rest.pointAt(0)->pointIndex, 0);
      EXPECT_EQ(rest.pointAt(0)->ridgeId, 2);
    }
  }
}

TEST(TemplateRidgeEditing, CopyTakesPointsIdAndFirstFlagOnly) {
  TemplateRidge source = line_ridge(3, 0, 0, 1, 0, 8);
  source.firstFlag = true;
  source.secondFlag = true;
  source.addNeighbour(4);
  TemplateRidge copy = line_ridge(5, 9, 9, 0, 1, 2);
  copy.addNeighbour(6);
  copy.copyFrom(source);
  EXPECT_EQ(positions(copy), positions(source));
  EXPECT_EQ(copy.ridgeId, 8);
  EXPECT_TRUE(copy.firstFlag);
  EXPECT_FALSE(copy.secondFlag);
  EXPECT_TRUE(copy.hasNeighbour(6));
  EXPECT_FALSE(copy.hasNeighbour(4));
  EXPECT_EQ(copy.neighbourCount(), 1);
  copy.copyFrom(copy);
  EXPECT_EQ(copy.pointCount(), 3);
}

TEST(TemplateRidgeEditing, AppendOrientsTheSidesOfTheJoinedRidge) {
  // Both ridges run down column 0 with their side A 8 pixels away; r's side
  // A lies on the left or on the right of it.
  auto with_sides = [](TemplateRidge r, int sideDx) {
    for (int i = 0; i < r.pointCount(); ++i) {
      RidgePoint* p = r.pointAt(i);
      p->setSide(at(p->x + sideDx, p->y), true);
      p->setSide(at(p->x - sideDx, p->y), false);
    }
    return r;
  };
  const TemplateRidge ours = with_sides(line_ridge(10, 0, 0, 0, 1, 1), -8);
  struct Case {
    const char* name;
    TemplateRidge theirs;
    bool orient;
    int sideADx;  // side A of the first appended point, relative to it
  };
  const Case cases[] = {
      {"same side", with_sides(line_ridge(10, 0, 10, 0, 1, 2), -8), true, -8},
      {"other side", with_sides(line_ridge(10, 0, 10, 0, 1, 2), 8), true, -8},
      {"other side, not oriented", with_sides(line_ridge(10, 0, 10, 0, 1, 2), 8), false, 8},
      {"too short to orient", with_sides(line_ridge(6, 0, 10, 0, 1, 2), 8), true, 8},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    TemplateRidge joined = ours;
    joined.append(c.theirs, c.orient);
    ASSERT_EQ(joined.pointCount(), 10 + c.theirs.pointCount());
    const RidgePoint* first = joined.pointAt(10);
    EXPECT_EQ(first->pointIndex, 10);
    EXPECT_EQ(first->ridgeId, 1);
    EXPECT_EQ(first->sideA.x - first->x, c.sideADx);
  }
  // Appending a ridge to itself adds nothing.
  TemplateRidge self = ours;
  self.append(self, true);
  EXPECT_EQ(self.pointCount(), 10);
}

TEST(TemplateRidgeDrawing, SegmentsGetTheirDirectionInSteps) {
  struct Case {
    Position from, to;
    std::vector<Position> pixels;
    int direction;
  };
  const Case cases[] = {
      {{0, 0}, {0, 3}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, 16},  // along y: 0, raised to 180
      {{0, 3}, {0, 0}, {{0, 3}, {0, 2}, {0, 1}, {0, 0}}, 16},
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 4},
      {{0, 0}, {3, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 8},
      {{0, 0}, {-3, 3}, {{0, 0}, {-1, 1}, {-2, 2}, {-3, 3}}, 12},
      {{0, 0}, {4, 3}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {3, 3}, {4, 3}}, 4},  // 53.1 degrees
      {{2, 2}, {2, 2}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to.first << "," << c.to.second);
    TemplateRidge r;
    r.ridgeId = 3;
    r.drawSegment(at(c.from.first, c.from.second, -1), at(c.to.first, c.to.second, -1));
    EXPECT_EQ(positions(r), c.pixels);
    for (int i = 0; i < r.pointCount(); ++i) EXPECT_EQ(r.pointAt(i)->direction, c.direction);
  }
}

TEST(TemplateRidgeDrawing, PolylineReplacesThePoints) {
  TemplateRidge r = line_ridge(3, 50, 50, 1, 0);
  const PolylinePoint vertices[] = {{9, 9}, {0, 0}, {2, 0}, {2, 2}};
  r.drawPolyline(vertices, 1, 3);
  EXPECT_EQ(positions(r), (std::vector<Position>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}));
  EXPECT_EQ(indices(r), (std::vector<int>{0, 1, 2, 3, 4}));
  r.drawPolyline(vertices, 2, 2);
  EXPECT_EQ(r.pointCount(), 0);
}

TEST(RidgeSideLinkerTest, LinksNeighboursOnBothSidesAndDropsLongLinks) {
  // Vertical ridges (direction 90): the middle one at x = 20, rows 100..160.
  // On its left a ridge at x = 12 covers rows 100..150 and one at x = 2 the
  // rest; on its right a ridge at x = 28 covers all rows. Far on the right,
  // two ridges 18 pixels apart only ever see each other.
  std::vector<TemplateRidge> ridges = {
      line_ridge(61, 20, 100, 0, 1, 1), line_ridge(51, 12, 100, 0, 1, 2), line_ridge(10, 2, 151, 0, 1, 3),
      line_ridge(61, 28, 100, 0, 1, 4), line_ridge(30, 300, 100, 0, 1, 5), line_ridge(30, 318, 100, 0, 1, 6),
      // Outside the grid: neither entered nor linked.
      line_ridge(30, -40, 100, 0, 1, 7), line_ridge(30, 100, 700, 1, 0, 8)};
  RidgeSideLinker linker;
  linker.linkRidgeSides(ridges);

  const TemplateRidge& middle = ridges[0];
  for (int i = 0; i + 1 < middle.pointCount(); ++i) {
    const RidgePoint& p = *middle.pointAt(i);
    SCOPED_TRACE(p.y);
    // Side A is the side of -sin, +cos of the direction: the left here.
    ASSERT_TRUE(p.sideBSet);
    EXPECT_EQ(p.sideB.ridgeId, 4);
    EXPECT_EQ(p.sideB.x, 28);
    if (p.y <= 150) {
      ASSERT_TRUE(p.sideASet);
      EXPECT_EQ(p.sideA.ridgeId, 2);
      EXPECT_EQ(p.sideA.x, 12);
    } else {
      EXPECT_FALSE(p.sideASet);  // 18 pixels, far beyond the 8 around it
    }
  }
  EXPECT_FALSE(middle.pointAt(60)->sideASet || middle.pointAt(60)->sideBSet);  // the last point
  EXPECT_EQ(ridges[1].pointAt(10)->sideB.ridgeId, 1);
  EXPECT_FALSE(ridges[1].pointAt(10)->sideASet);
  // Where every link is long, none is dropped.
  EXPECT_TRUE(ridges[4].pointAt(10)->sideBSet);
  EXPECT_EQ(ridges[4].pointAt(10)->sideB.ridgeId, 6);
  EXPECT_EQ(ridges[5].pointAt(10)->sideA.ridgeId, 5);
  for (int r : {6, 7})
    for (int i = 0; i < ridges[r].pointCount(); ++i)
      EXPECT_FALSE(ridges[r].pointAt(i)->sideASet || ridges[r].pointAt(i)->sideBSet);
  EXPECT_EQ(linker.ridgePointGrid(20, 100), middle.pointAt(0));
  EXPECT_EQ(linker.ridgePointGrid(20, 160), nullptr);
  EXPECT_EQ(linker.ridgePointGrid(-1, 0), nullptr);
  EXPECT_EQ(linker.ridgePointGrid(640, 0), nullptr);
}
