// Ridge lines: segment drawing, polylines, the point cap and the link
// operations; the template's polylines and ridge lines built from traced
// ridges.
#include "templates/RidgeLine.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "support/SyntheticFinger.h"
#include "templates/OvTemplate.h"

namespace {

using Position = std::pair<int, int>;

RidgeLinePoint at(int x, int y) {
  RidgeLinePoint p;
  p.x = static_cast<int16_t>(x);
  p.y = static_cast<int16_t>(y);
  return p;
}

std::vector<Position> positions(const RidgeLine& line) {
  std::vector<Position> out;
  for (int i = 0; i < line.count(); ++i) out.emplace_back(line.point(i).x, line.point(i).y);
  return out;
}

RidgePoint ridge_point(int x, int y) {
  RidgePoint p;
  p.x = static_cast<int16_t>(x);
  p.y = static_cast<int16_t>(y);
  p.direction = 90;
  return p;
}

// A traced ridge of n points down column x from row y0.
TemplateRidge column_ridge(int id, int x, int y0, int n) {
  TemplateRidge r;
  r.ridgeId = static_cast<int16_t>(id);
  for (int i = 0; i < n; ++i) r.addPoint(ridge_point(x, y0 + i));
  return r;
}

// 31 points whose visited indices zigzag, so simplify() gives 4 vertices:
// 0, 20, 30 and 30 again as the last point.
TemplateRidge four_vertex_ridge(int id) {
  TemplateRidge r;
  r.ridgeId = static_cast<int16_t>(id);
  const int x = 10 * (id % 50), y = 40 * (id / 50);
  for (int i = 0; i < 31; ++i) {
    const int dx = i == 20 || i == 30 ? 5 : 0;
    r.addPoint(ridge_point(x + dx + (i % 10 != 0 ? 1 : 0), y + i));
  }
  return r;
}

}  // namespace

TEST(RidgeLineDrawing, SegmentsFollowTheAngleForm) {
  struct Case {
    Position from, to;
    std::vector<Position> pixels;
  };
  const Case cases[] = {
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      // The end point was reached by the last step: its own add is refused.
      {{0, 0}, {3, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      // 5 sin(atan2(4, 3)) is 3.9999...: the fifth pixel is (3, 3), which a
      // dx / L form would not give.
      {{0, 0}, {4, 3}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {3, 3}, {4, 3}}},
      {{3, 3}, {0, 0}, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
      // Truncation is toward zero on either side of it.
      {{1, 0}, {-2, 0}, {{1, 0}, {0, 0}, {-1, 0}, {-2, 0}}},
      {{0, 0}, {1, 4}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 4}}},
      {{5, 5}, {5, 5}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.first << "," << c.from.second << " to " << c.to.first << ","
                                    << c.to.second);
    RidgeLine line;
    line.id = 6;
    line.drawSegment(at(c.from.first, c.from.second), at(c.to.first, c.to.second));
    EXPECT_EQ(positions(line), c.pixels);
    for (int i = 0; i < line.count(); ++i) {
      EXPECT_EQ(line.point(i).pointIndex, i);
      EXPECT_EQ(line.point(i).lineId, 6);
    }
  }
}

TEST(RidgeLineDrawing, PolylinesShareJointsAndStopAtTheCap) {
  const PolylinePoint vertices[] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}};
  RidgeLine line;
  line.drawPolyline(vertices, 0, 4);
  EXPECT_EQ(positions(line),
            (std::vector<Position>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}));
  RidgeLine single;
  single.drawPolyline(vertices, 2, 2);
  EXPECT_EQ(single.count(), 0);

  // Back and forth over the same row: every pixel once, then the cap.
  std::vector<PolylinePoint> zigzag;
  for (int k = 0; k < 400; ++k) zigzag.push_back({static_cast<int16_t>(k % 2 == 0 ? 0 : 600), 0});
  zigzag.push_back({0, 1});
  zigzag.push_back({600, 1});
  RidgeLine capped;
  capped.drawPolyline(zigzag.data(), 0, static_cast<int>(zigzag.size()) - 1);
  ASSERT_EQ(capped.count(), RidgeLine::kCapacity);
  EXPECT_EQ(positions(capped)[600], (Position{600, 0}));
  EXPECT_EQ(positions(capped)[601], (Position{0, 1}));
  EXPECT_EQ(positions(capped)[999], (Position{398, 1}));
}

TEST(RidgeLineLinks, NearEndLabelsAndSides) {
  RidgeLine line;
  line.id = 2;
  for (int i = 0; i < 10; ++i) line.addPoint(at(i, 0));
  struct NearEnd {
    int i, margin;
    bool near;
  };
  for (const NearEnd& c : {NearEnd{2, 2, true}, NearEnd{3, 2, false}, NearEnd{5, 2, false}, NearEnd{7, 2, false},
                           NearEnd{8, 2, true}, NearEnd{0, 0, true}, NearEnd{9, 0, false}, NearEnd{10, 0, true}})
    EXPECT_EQ(line.nearEnd(c.i, c.margin), c.near) << c.i << " " << c.margin;

  // label, link per point: 4 twice, 7 once, the marker -10, a label without
  // link; and side links on three points.
  const int16_t labels[] = {4, 4, 7, -10, 9, -1, -1, -1, -1, -1};
  const int16_t links[] = {0, 1, 2, 3, -1, 5, -1, -1, -1, -1};
  for (int i = 0; i < 10; ++i) {
    line.point(i).label = labels[i];
    line.point(i).link = links[i];
  }
  line.point(0).sideALine = 3;
  line.point(0).sideAPoint = 11;
  line.point(0).sideASet = 1;
  line.point(1).sideBLine = 5;
  line.point(1).sideBPoint = 12;
  line.point(1).sideBSet = 1;
  line.point(2).sideALine = 8;  // not set: not collected

  EXPECT_EQ(line.countLinked(), 4);
  std::set<int> found = {42};
  line.collectLabels(found);
  EXPECT_EQ(found, (std::set<int>{4, 7, 9}));
  RidgeLine returning = line;
  returning.point(5).label = 4;  // 4 again after other labels
  std::vector<int> listed = {42};
  returning.collectLabels(listed);
  EXPECT_EQ(listed, (std::vector<int>{4, 7, 9}));
  line.collectNeighbourIds(found);
  EXPECT_EQ(found, (std::set<int>{3, 5}));

  RidgeLine rare = line;
  rare.dropRareLabels(1);
  const std::vector<int16_t> kept = {4, 4, -1, -10, -1, -1, -1, -1, -1, -1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(rare.point(i).label, kept[i]) << i;
  EXPECT_EQ(rare.point(2).link, -1);
  RidgeLine reused = line;
  std::vector<std::pair<int, int>> carriers = {{7, 100}};  // a stale count is not read
  reused.dropRareLabels(1, carriers);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(reused.point(i).label, kept[i]) << i;
  RidgeLine dropAll = line;
  dropAll.dropRareLabels(2);
  EXPECT_EQ(dropAll.point(0).label, -1);
  EXPECT_EQ(dropAll.point(3).label, -10);

  RidgeLine cleared = line;
  cleared.clearLabel(4);
  EXPECT_EQ(cleared.point(1).label, -1);
  EXPECT_EQ(cleared.point(1).link, -1);
  EXPECT_EQ(cleared.point(2).label, 7);
  cleared.clearLinks();
  EXPECT_EQ(cleared.countLinked(), 0);

  line.swapSides();
  EXPECT_EQ(line.point(0).sideBLine, 3);
  EXPECT_EQ(line.point(0).sideBPoint, 11);
  EXPECT_EQ(line.point(0).sideBSet, 1);
  EXPECT_EQ(line.point(0).sideASet, 0);
  EXPECT_EQ(line.point(1).sideALine, 5);
  EXPECT_EQ(line.point(1).sideAPoint, 12);
  EXPECT_EQ(line.point(2).sideBLine, 8);
  EXPECT_EQ(line.point(2).sideALine, -1);
}

TEST(TemplatePolylines, OnePolylinePerTracedRidge) {
  OvTemplate t(nullptr);
  t.addTracedRidge(column_ridge(1, 5, 0, 25));
  t.addTracedRidge(TemplateRidge());  // no vertices
  t.addTracedRidge(four_vertex_ridge(3));
  t.buildPolylines();
  ASSERT_EQ(t.polylineCount(), 3);
  ASSERT_EQ(t.polylinePointCount(), 6);
  EXPECT_EQ(t.polylineRanges()[0].first, 0);
  EXPECT_EQ(t.polylineRanges()[0].last, 1);
  EXPECT_EQ(t.polylineRanges()[1].first, 2);
  EXPECT_EQ(t.polylineRanges()[1].last, 1);
  EXPECT_EQ(t.polylineRanges()[2].first, 2);
  EXPECT_EQ(t.polylineRanges()[2].last, 5);
  EXPECT_EQ(t.polylinePoints()[1].y, 24);
  EXPECT_EQ(t.polylinePoints()[3].x, 35);

  // Rebuilt from scratch each time.
  t.tracedRidges()->clear();
  t.buildPolylines();
  EXPECT_EQ(t.polylineCount(), 0);
  EXPECT_EQ(t.polylinePointCount(), 0);
}

TEST(TemplatePolylines, StopAtTheStoreCapacities) {
  // 8192 ridges of 4 vertices need 32768 points: the last ridge keeps 3.
  OvTemplate points(nullptr);
  for (int id = 1; id <= 8192; ++id) points.addTracedRidge(four_vertex_ridge(id));
  points.addTracedRidge(column_ridge(8193, 0, 0, 5));
  points.buildPolylines();
  EXPECT_EQ(points.polylinePointCount(), OvTemplate::kPolylinePointCapacity);
  ASSERT_EQ(points.polylineCount(), 8192);
  EXPECT_EQ(points.polylineRanges()[8191].first, 32764);
  EXPECT_EQ(points.polylineRanges()[8191].last, 32766);

  OvTemplate lines(nullptr);
  for (int id = 1; id <= 10001; ++id) lines.addTracedRidge(column_ridge(id, id % 500, 0, 3));
  lines.buildPolylines();
  EXPECT_EQ(lines.polylineCount(), OvTemplate::kPolylineCapacity);
  EXPECT_EQ(lines.polylinePointCount(), 20000);
}

TEST(TemplateRidgeLines, BuiltOnceFromThePolylines) {
  OvTemplate t(nullptr);
  const PolylinePoint points[] = {{10, 10}, {10, 21}, {30, 30}, {33, 30}, {7, 7}};
  const PolylineRange ranges[] = {{0, 1}, {2, 3}, {4, 4}, {5, 4}};
  ASSERT_TRUE(t.setPolylines(points, 5, ranges, 4));
  TemplateMinutia m;
  const int16_t ridgeLines[] = {1, 1, 0, 2, 5, 3};
  const int16_t flags[] = {7, 0, 7, 1, 9, 4};
  for (int i = 0; i < 6; ++i) {
    m.x = static_cast<int16_t>(20 * i);
    m.ridgeLine = ridgeLines[i];
    m.ridgeFlag = flags[i];
    t.addUniqueMinutia(m);
  }
  t.setRidgeLinesPrepared(1);
  t.buildRidgeLines();

  ASSERT_EQ(t.ridgeLineCount(), 4);
  const int counts[] = {12, 4, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t.ridgeLine(i).id, i + 1);
    EXPECT_EQ(t.ridgeLine(i).count(), counts[i]) << i;
  }
  EXPECT_EQ(t.ridgeLine(0).point(11).y, 21);
  // A flagged minutia on a line sits at its last point; a flag of 0 names
  // the first point, a line of 0 or beyond the lines none.
  const int16_t expected[] = {11, 0, 7, 3, 9, -1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.minutia(i).ridgeFlag, expected[i]) << i;
  EXPECT_EQ(t.ridgeLinesPrepared(), 0);

  // Lines that exist stay, even when the polylines have changed since.
  t.setRidgeLinesPrepared(1);
  ASSERT_TRUE(t.setPolylines(points, 2, ranges, 1));
  t.buildRidgeLines();
  EXPECT_EQ(t.ridgeLineCount(), 4);
  EXPECT_EQ(t.ridgeLinesPrepared(), 1);
  // Clearing drops them, so the next build draws the new polylines.
  t.clear();
  ASSERT_TRUE(t.setPolylines(points, 2, ranges, 1));
  t.buildRidgeLines();
  EXPECT_EQ(t.ridgeLineCount(), 1);
  EXPECT_EQ(t.ridgeLinesPrepared(), 0);
}

TEST(TemplateRidgeLines, AHostileRecordDrawsNoMoreThanTheBudget) {
  // 10,000 polylines, each one straight run of `length` pixels, read from a
  // format 3 record: drawn in full they would hold up to 10 million points
  // (220 MB). The budget ends the drawing, possibly inside a line; every
  // polyline keeps its ridge line and id.
  for (int length : {1000, 700}) {
    SCOPED_TRACE(length);
    std::vector<std::vector<PolylinePoint>> polylines(
        OvTemplate::kPolylineCapacity, {{0, 0}, {static_cast<int16_t>(length - 1), 0}});
    std::vector<TemplateMinutia> minutiae(3);
    for (int i = 0; i < 3; ++i) minutiae[i].x = static_cast<int16_t>(100 * i + 50);
    const std::vector<uint8_t> record = dactyra::test::format_three_record(minutiae, polylines);
    OvTemplate t(nullptr);
    ASSERT_TRUE(dactyra::test::read_record(record, t));
    ASSERT_EQ(t.polylineCount(), OvTemplate::kPolylineCapacity);

    t.buildRidgeLines();
    ASSERT_EQ(t.ridgeLineCount(), OvTemplate::kPolylineCapacity);
    const int full = OvTemplate::kRidgeLinePointBudget / length;
    int total = 0;
    for (int i = 0; i < t.ridgeLineCount(); ++i) {
      const int expected = i < full ? length : i == full ? OvTemplate::kRidgeLinePointBudget % length : 0;
      ASSERT_EQ(t.ridgeLine(i).count(), expected) << i;
      ASSERT_EQ(t.ridgeLine(i).id, i + 1);
      total += t.ridgeLine(i).count();
    }
    EXPECT_EQ(total, OvTemplate::kRidgeLinePointBudget);
  }
}
