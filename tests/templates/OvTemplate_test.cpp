// The template model: construction limits, growth, minutia and edge editing,
// edge geometry, clone and the ridge records it owns.
#include <gtest/gtest.h>

#include "TemplateFixtures.h"
#include "templates/OvTemplate.h"

using fixtures::make;
using fixtures::minutia;

// Without arguments there is no room for minutiae or edges and the traced ridge list is null,
// whereas a null limits pointer gives 255, 1500 and an empty list. The 640 frame and the 500 image
// size are separate settings.
TEST(OvTemplateConstruction, DefaultHasNoArraysAndUnsetValues) {
  OvTemplate t;
  EXPECT_EQ(t.limits().maxWidth, 640);
  EXPECT_EQ(t.limits().maxHeight, 640);
  EXPECT_EQ(t.limits().maxMinutiae, 0);
  EXPECT_EQ(t.limits().maxEdges, 0);
  EXPECT_EQ(t.quality(), 255);
  EXPECT_EQ(t.patternClass(), 14);
  EXPECT_EQ(t.imageWidth(), 500);
  EXPECT_EQ(t.imageHeight(), 500);
  EXPECT_EQ(t.tracedRidges(), nullptr);
  EXPECT_FALSE(t.hasRidgeLines());
}

// Sizes above 4000 by 8000 are cut to that, and a count of zero or less becomes 255 minutiae or
// 1500 edges. The constructor taking two counts treats zeros the same way.
TEST(OvTemplateConstruction, LimitsAreClamped) {
  struct Case {
    TemplateLimits in;
    TemplateLimits out;
  };
  const Case cases[] = {
      {{5000, 9000, 0, -1}, {4000, 8000, 255, 1500}},
      {{500, 500, 100, 1000}, {500, 500, 100, 1000}},
      // A frame of no size would crop every minutia: it becomes 640.
      {{-3, 0, 10, 10}, {640, 640, 10, 10}},
  };
  for (const Case& c : cases) {
    OvTemplate t(&c.in);
    EXPECT_EQ(t.limits().maxWidth, c.out.maxWidth);
    EXPECT_EQ(t.limits().maxHeight, c.out.maxHeight);
    EXPECT_EQ(t.limits().maxMinutiae, c.out.maxMinutiae);
    EXPECT_EQ(t.limits().maxEdges, c.out.maxEdges);
  }
  OvTemplate fromNull(nullptr);
  EXPECT_EQ(fromNull.limits().maxMinutiae, 255);
  EXPECT_EQ(fromNull.limits().maxEdges, 1500);
  ASSERT_NE(fromNull.tracedRidges(), nullptr);
  EXPECT_TRUE(fromNull.tracedRidges()->empty());
  OvTemplate counts(0, 0);
  EXPECT_EQ(counts.limits().maxMinutiae, 255);
  EXPECT_EQ(counts.limits().maxEdges, 1500);
}

// Room grows by 20 minutiae or 50 edges at a time, and the limits report the room now held: the
// 21st minutia takes 20 to 40. Radius 0 and distinct positions keep the additions from merging.
TEST(OvTemplateGrowth, ArraysGrowInStepsAndLimitsFollow) {
  OvTemplate t;
  t.addMinutia(minutia(1, 1), 0);
  EXPECT_EQ(t.limits().maxMinutiae, 20);
  t.appendEdge(TemplateEdge{});
  EXPECT_EQ(t.limits().maxEdges, 50);
  for (int i = 1; i < 21; ++i) t.addMinutia(minutia(10 * i, 0), 0);
  EXPECT_EQ(t.minutiaCount(), 21);
  EXPECT_EQ(t.limits().maxMinutiae, 40);
  EXPECT_EQ(t.minutia(20).x, 200);
}

// The radius is tested on each axis by itself: (103,97) is 4.2 pixels away yet merges at 3. A
// merge ignores type and angle and leaves the held minutia as it was, or (100,100,1,0) would not
// be found at 0 below. addUniqueMinutia also compares the angle, so angle 1 makes a new entry.
TEST(OvTemplateMinutiae, AddMinutiaMergesWithinRadius) {
  OvTemplate t;
  EXPECT_EQ(t.addMinutia(minutia(100, 100), 3), 0);
  EXPECT_EQ(t.addMinutia(minutia(103, 97, 2, 180), 3), 0);  // 3 px on both axes
  EXPECT_EQ(t.addMinutia(minutia(104, 100), 3), 1);         // 4 px on x
  EXPECT_EQ(t.addMinutia(minutia(100, 96), 3), 2);          // 4 px on y
  EXPECT_EQ(t.minutiaCount(), 3);
  EXPECT_EQ(t.addUniqueMinutia(minutia(100, 100, 1, 0)), 0);
  EXPECT_EQ(t.addUniqueMinutia(minutia(100, 100, 1, 1)), 3);
}

// Edges touching the removed minutia go, and higher indices in the rest come down by one: without
// 1, (2,3) becomes (1,2) and (0,3) becomes (0,2), in their old order.
TEST(OvTemplateMinutiae, RemoveMinutiaDropsItsEdgesAndRenumbers) {
  // Edges: (0,1) (1,2) (2,3) (0,3) (1,3)
  auto t = make({{0, 0, 1, 0}, {10, 0, 1, 0}, {20, 0, 1, 0}, {30, 0, 1, 0}},
                {{0, 1}, {1, 2}, {2, 3}, {0, 3}, {1, 3}});
  t->removeMinutia(4);  // equal to the count: nothing
  EXPECT_EQ(t->minutiaCount(), 4);
  EXPECT_EQ(t->edgeCount(), 5);

  t->removeMinutia(1);
  ASSERT_EQ(t->minutiaCount(), 3);
  ASSERT_EQ(t->edgeCount(), 2);
  EXPECT_EQ(t->edge(0).a, 1);  // was (2,3)
  EXPECT_EQ(t->edge(0).b, 2);
  EXPECT_EQ(t->edge(1).a, 0);  // was (0,3)
  EXPECT_EQ(t->edge(1).b, 2);
  EXPECT_EQ(t->minutia(1).x, 20);

  t->removeMinutia(2);  // the last: only the edges touching it go
  EXPECT_EQ(t->edgeCount(), 0);
  EXPECT_EQ(t->minutiaCount(), 2);
}

// The number is held to what is there: dropping 10 of the 2 left gives 0. Edges to a dropped
// minutia go with it.
TEST(OvTemplateMinutiae, DropLastMinutiaeNeverGoesNegative) {
  auto t = make({{0, 0, 1, 0}, {10, 0, 1, 0}, {20, 0, 1, 0}}, {{0, 1}, {1, 2}});
  t->dropLastMinutiae(1);
  EXPECT_EQ(t->minutiaCount(), 2);
  EXPECT_EQ(t->edgeCount(), 1);
  t->dropLastMinutiae(10);
  EXPECT_EQ(t->minutiaCount(), 0);
  EXPECT_EQ(t->edgeCount(), 0);
}

// With dx and dy of one sign the angle is 180 - h, where h = atan(|dy| / |dx|) in whole degrees:
// atan(20/50) is 22 and gives 158. Lengths match Newton steps from |dx| + |dy|: for (2,4) these go
// from 6 to 5 and stop, though the true root is 4.47.
TEST(OvTemplateEdges, GeometryTable) {
  struct Case {
    int ax, ay, bx, by, length, angle;
  };
  const Case cases[] = {
      {10, 10, 13, 14, 5, 127},   // h = 53 -> 180 - 53
      {10, 10, 10, 40, 30, 90},   // dx = 0
      {10, 50, 10, 0, 50, 90},    // dx = 0, other sign
      {10, 10, 40, 10, 30, 0},    // dy = 0
      {100, 200, 150, 220, 54, 158},
      {0, 0, 2, 4, 5, 117},       // the Newton root is one above the rounded root
  };
  for (const Case& c : cases) {
    auto t = make({{c.ax, c.ay, 1, 0}, {c.bx, c.by, 1, 0}}, {{0, 1}});
    EXPECT_EQ(t->edge(0).length, c.length) << c.bx << "," << c.by;
    EXPECT_EQ(t->edge(0).angle, c.angle) << c.bx << "," << c.by;
  }
  EXPECT_EQ(isqrtNewton(2, 4), 5);
  EXPECT_EQ(isqrtNewton(0, 0), 0);
  EXPECT_EQ(isqrtNewton(3, 4), 5);
  EXPECT_EQ(isqrtNewton(0, 7), 7);
}

// findEdge takes the ends in either order, while copyEdgePairs keeps them as stored, so the second
// edge comes out as 2, 1. It writes two bytes for an edge but returns the number of edges.
TEST(OvTemplateEdges, FindCountPruneAndPairs) {
  auto t = make({{0, 0, 1, 0}, {10, 0, 1, 0}, {20, 0, 1, 0}, {30, 0, 1, 0}},
                {{0, 1}, {2, 1}, {0, 2}, {0, 3}, {1, 3}});
  EXPECT_EQ(t->findEdge(1, 2), 1);
  EXPECT_EQ(t->findEdge(2, 1), 1);
  EXPECT_EQ(t->findEdge(2, 3), -1);
  EXPECT_EQ(t->countEdgesAt(0), 3);
  uint8_t pairs[10];
  EXPECT_EQ(t->copyEdgePairs(pairs), 5);
  EXPECT_EQ(pairs[2], 2);
  EXPECT_EQ(pairs[3], 1);

  // Degrees 3,3,2,2: (0,1) has both ends above 2 and goes; the rest stay.
  t->pruneEdgesByDegree(2);
  // One end above the limit is not enough to lose an edge: (0,3) stays because minutia 3 has just
  // two. With (0,1) gone, (2,1) moves to the front.
  ASSERT_EQ(t->edgeCount(), 4);
  EXPECT_EQ(t->edge(0).a, 2);
  EXPECT_EQ(t->edge(0).b, 1);
}

// A pair naming a missing minutia does not spoil the rest: (0,7) is left out, and (0,1) gets its
// length from the positions, 3 and 4 giving 5.
TEST(OvTemplateEdges, PairsNamingNoMinutiaAreSkipped) {
  TemplateMinutia ms[] = {minutia(0, 0), minutia(3, 4)};
  const uint8_t pairs[] = {0, 1, 0, 7};
  OvTemplate t;
  t.setFromMinutiaeAndPairs(ms, pairs, 2, 2);
  ASSERT_EQ(t.edgeCount(), 1);
  EXPECT_EQ(t.edge(0).length, 5);
  EXPECT_EQ(t.edge(0).flag, 63);
}

// clear resets the counts and the quality but keeps the room for minutiae and the prepared mark,
// so code that refills a template must not expect a newly built one.
TEST(OvTemplateBulk, SizeClearAndEquality) {
  auto t = make({}, {});
  for (int i = 0; i < 10; ++i) t->addUniqueMinutia(minutia(10 * i, 0));
  for (int e = 0; e < 20; ++e) t->appendEdge(TemplateEdge{0, 1, 0, 10, 63});
  EXPECT_EQ(t->tamanhoSerializado(), 311);

  const int capacity = t->limits().maxMinutiae;
  t->setRidgeLinesPrepared(1);
  t->setQuality(80);
  t->clear();
  EXPECT_EQ(t->minutiaCount(), 0);
  EXPECT_EQ(t->edgeCount(), 0);
  EXPECT_EQ(t->quality(), 255);
  EXPECT_EQ(t->limits().maxMinutiae, capacity);
  EXPECT_EQ(t->ridgeLinesPrepared(), 1);

  auto p = make({{1, 2, 1, 3}}), q = make({{1, 2, 1, 3}});
  EXPECT_TRUE(p->templatesEqual(*q));
  q->minutia(0).angle = 4;
  EXPECT_FALSE(p->templatesEqual(*q));
}

// Writing 99 through the clone and then releasing it would reach the original if any of these
// points were shared. The prepared mark is not carried over: it is 0 in the clone although the
// original has 1.
TEST(OvTemplateClone, DeepCopyOfEverythingItOwns) {
  auto t = fixtures::golden();
  t->setImageSize(388, 374);
  t->setPatternClass(kWhorl);
  TemplateRidge ridge;
  ridge.ridgeId = 4;
  RidgePoint p;
  p.x = 5;
  p.y = 6;
  p.direction = 30;
  ridge.addPoint(p);
  t->addTracedRidge(ridge);
  std::vector<RidgeLine> lines(1);
  lines[0].id = 1;
  RidgeLinePoint lp;
  lp.x = 7;
  lp.y = 8;
  lines[0].addPoint(lp);
  t->setRidgeLines(std::move(lines));
  const PolylinePoint pts[] = {{1, 1}, {9, 9}};
  const PolylineRange ranges[] = {{0, 1}};
  ASSERT_TRUE(t->setPolylines(pts, 2, ranges, 1));
  t->setRidgeLinesPrepared(1);

  auto c = t->clone();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->templatesEqual(*t));
  EXPECT_EQ(c->quality(), 80);
  EXPECT_EQ(c->patternClass(), kWhorl);
  EXPECT_EQ(c->imageWidth(), 388);  // kept, not reset to 500
  EXPECT_EQ(c->ridgeLinesPrepared(), 0);
  EXPECT_EQ(c->polylineCount(), 1);
  EXPECT_EQ(c->polylinePoints()[1].x, 9);

  c->ridgeLine(0).point(0).x = 99;
  c->tracedRidges()->front().pointAt(0)->x = 99;
  EXPECT_EQ(t->ridgeLine(0).point(0).x, 7);
  EXPECT_EQ(t->tracedRidges()->front().pointAt(0)->x, 5);
  c.reset();  // releasing the clone leaves the original whole
  EXPECT_EQ(t->ridgeLine(0).point(0).y, 8);
}

// Ranges include both ends, so with two points {0,1} fits and {1,2} names a point 2 that is not
// there. An empty range ends one below its start, which may equal the point count, as in {2,1}.
TEST(OvTemplatePolylines, RangesMustLieInsideThePoints) {
  OvTemplate t;
  const PolylinePoint pts[] = {{1, 1}, {2, 2}};
  const PolylineRange inside[] = {{0, 1}, {2, 1}};  // the second is an empty ridge
  EXPECT_TRUE(t.setPolylines(pts, 2, inside, 2));
  const PolylineRange past[] = {{1, 2}};
  EXPECT_FALSE(t.setPolylines(pts, 2, past, 1));
  const PolylineRange negative[] = {{-1, 0}};
  EXPECT_FALSE(t.setPolylines(pts, 2, negative, 1));
  EXPECT_EQ(t.polylineCount(), 2);  // a refusal changes nothing
}

// Unset has to be -1 because 0 is a real value: the first point of a ridge has index 0.
TEST(RidgeRecords, NewRecordsHoldNoLinks) {
  RidgePoint p;
  for (int16_t v : {p.x, p.y, p.ridgeId, p.pointIndex, p.direction, p.sideA.x, p.sideA.ridgeId,
                    p.sideB.pointIndex, p.sideB.direction, p.label, p.link})
    EXPECT_EQ(v, -1);
  EXPECT_EQ(p.sideASet, 0);
  EXPECT_EQ(p.sideBSet, 0);
  RidgeLinePoint q;
  for (int16_t v : {q.x, q.y, q.lineId, q.pointIndex, q.sideALine, q.sideAPoint, q.sideBLine,
                    q.sideBPoint, q.label, q.link})
    EXPECT_EQ(v, -1);
  EXPECT_EQ(q.sideASet + q.sideBSet, 0);
  RidgeLine line;
  EXPECT_EQ(line.count(), 0);
  EXPECT_EQ(line.capacity(), 1000);
}

TEST(RidgeRecords, RidgeLineRefusesDuplicatesAndStopsAtItsCapacity) {
  RidgeLine line;
  line.id = 3;
  RidgeLinePoint p;
  p.x = 5;
  p.y = 5;
  EXPECT_TRUE(line.addPoint(p));
  EXPECT_FALSE(line.addPoint(p));
  EXPECT_EQ(line.point(0).lineId, 3);
  // These 999 points are distinct and have y from 10 to 19, clear of (5,5), so they fill the line
  // to 1000. The point after them, (500,19), is new too, so its refusal comes from the capacity
  // and not from a duplicate.
  for (int i = 1; i < 1000; ++i) {
    p.x = static_cast<int16_t>(i % 100);
    p.y = static_cast<int16_t>(10 + i / 100);
    ASSERT_TRUE(line.addPoint(p));
  }
  p.x = 500;
  EXPECT_FALSE(line.addPoint(p));
  EXPECT_EQ(line.count(), 1000);
  EXPECT_EQ(line.point(999).pointIndex, 999);
}

// addPoint stamps the ridge id and the next index on the point it stores, so the id has to be set
// first. A direction of -1 is replaced by that of the point before, 45 here, and a refused
// duplicate uses up no index.
TEST(RidgeRecords, TracedRidgeStampsItsPoints) {
  TemplateRidge ridge;
  ridge.ridgeId = 7;
  RidgePoint p;
  p.x = 1;
  p.y = 1;
  p.direction = 45;
  EXPECT_TRUE(ridge.addPoint(p));
  EXPECT_FALSE(ridge.addPoint(p));
  p.x = 2;
  p.direction = -1;
  EXPECT_TRUE(ridge.addPoint(p));
  EXPECT_EQ(ridge.pointAt(0)->pointIndex, 0);
  EXPECT_EQ(ridge.pointAt(0)->ridgeId, 7);
  EXPECT_EQ(ridge.pointAt(1)->pointIndex, 1);
  EXPECT_EQ(ridge.pointAt(1)->direction, 45);
  EXPECT_EQ(ridge.pointAt(-1), nullptr);
  EXPECT_EQ(ridge.pointAt(2), nullptr);
}
