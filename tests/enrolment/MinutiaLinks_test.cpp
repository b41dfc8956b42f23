/*
 * Checks how links between minutiae are chosen, measured and stored. Small hand-placed point sets
 * go through the builder, which adds Delaunay sides, then diagonals, then nearest neighbours, and
 * the resulting index pairs are compared with lists worked out in advance. A larger synthetic
 * finger is linked both here and by the templates' graph builder, and the two results must agree.
 * The remaining tests cover link geometry, which has to be computed before the end angles, and the
 * lookup and adding of single links.
 */
#include "enrolment/MinutiaLinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "KitRecords.h"
#include "enrolment/GeoTables.h"
#include "templates/OvTemplate.h"

namespace dactyra::test {
namespace {

using enrol::MinutiaeSet;

struct Point {
  int x, y;
  uint8_t type = kRidgeEnding;
};

// The order of the points becomes the index order that the expected links refer to.
std::unique_ptr<MinutiaeSet> set_of(const std::vector<Point>& points) {
  auto set = enrol::mset_new(static_cast<uint32_t>(points.size()), 0);
  for (const Point& p : points) {
    enrol::Minutia& m = set->minutiae[set->minutiaCount++];
    m.x = static_cast<int16_t>(p.x);
    m.y = static_cast<int16_t>(p.y);
    m.type = p.type;
  }
  enrol::mset_bounds(*set);
  return set;
}

using Link = std::tuple<int, int, int>;  // a, b, kind

// Being a set, the result ignores link order and would hide a link stored twice, so tests that
// care compare linkCount as well.
std::set<Link> links_with_kinds(const MinutiaeSet& set, const PairMarks& kinds) {
  std::set<Link> out;
  for (uint32_t l = 0; l < set.linkCount; ++l)
    out.emplace(set.links[l].a, set.links[l].b, kinds.at(set.links[l].a, set.links[l].b));
  return out;
}

// Six points in general position (no four on a circle): five triangles.
const std::vector<Point> kSix = {{100, 100}, {220, 90}, {160, 180}, {60, 230}, {250, 240}, {420, 130}};

// Six points have 15 pairs and all of them end up linked. The triangles are 012, 023, 124, 145 and
// 234, with 10 sides. Their five inner sides yield three distinct diagonals, since 0-4 and 1-3
// each lie across two of them. With room for 8 neighbours, the two pairs left over, 0-5 and 3-5,
// follow as nearest neighbours.
TEST(MinutiaLinks, SixPointsGetSidesThenDiagonalsThenNearestNeighbours) {
  auto set = set_of(kSix);
  PairMarks kinds(1);
  ASSERT_TRUE(enrol::mset_build_links(*set, true, true, 8, 4, &kinds));
  EXPECT_EQ(enrol::mset_delaunay(*set).triangleCount(), 5);
  // End a is the one lower on the image (larger y).
  const std::set<Link> expected = {
      {0, 1, 1}, {2, 0, 1}, {3, 0, 1}, {2, 1, 1}, {4, 1, 1}, {5, 1, 1}, {3, 2, 1}, {4, 2, 1}, {4, 3, 1}, {4, 5, 1},
      {4, 0, 2}, {3, 1, 2}, {2, 5, 2},
      {5, 0, 3}, {3, 5, 3}};
  EXPECT_EQ(links_with_kinds(*set, kinds), expected);
  // A pair stored twice would raise this count above the size of the set.
  EXPECT_EQ(set->linkCount, expected.size());
  EXPECT_EQ(set->linkCapacity(), 20u * 6);
  EXPECT_TRUE(std::is_sorted(set->links.begin(), set->links.begin() + set->linkCount, enrol::mset_link_compare));
  EXPECT_EQ(set->linkGeometryReady, 1);
  EXPECT_EQ(set->linksBuilt, 1);
  EXPECT_EQ(set->ridgeCountsValid, 0);
}

TEST(MinutiaLinks, APairRefusedAsOneKindStaysOpenToTheLaterKinds) {
  // No diagonal at point 5 (420, 130), no nearest-neighbour link at point 3
  // (60, 230): the diagonal 2-5 comes back as nearest neighbours, 3-5 goes.
  const enrol::LinkAdmission admits = [](const enrol::Minutia& p, const enrol::Minutia& q, uint8_t kind) {
    // The callback sees minutiae and not indices; the x values of the six points all differ, so x
    // identifies a point.
    const auto touches = [&](int x) { return p.x == x || q.x == x; };
    if (kind == enrol::kDiagonal) return !touches(420);
    // Delaunay sides pass here whatever they touch.
    return kind != enrol::kNearestNeighbour || !touches(60);
  };
  auto set = set_of(kSix);
  PairMarks kinds(1);
  ASSERT_TRUE(enrol::mset_build_links(*set, true, true, 8, 4, &kinds, admits));
  const std::set<Link> expected = {
      {0, 1, 1}, {2, 0, 1}, {3, 0, 1}, {2, 1, 1}, {4, 1, 1}, {5, 1, 1}, {3, 2, 1}, {4, 2, 1}, {4, 3, 1}, {4, 5, 1},
      {4, 0, 2}, {3, 1, 2},
      {5, 0, 3}, {2, 5, 3}};
  EXPECT_EQ(links_with_kinds(*set, kinds), expected);
}

TEST(MinutiaLinks, NearestNeighboursAloneKeepTheFirstOfEqualDistances) {
  // Point 2 has 1 and 4 at the same distance: with room for two, 1 (met
  // first) stays and 4 goes.
  auto set = set_of(kSix);
  PairMarks kinds(1);
  ASSERT_TRUE(enrol::mset_build_links(*set, false, false, 2, 4, &kinds));
  // The result joins the lists of both ends. Points 1 and 4 are both at squared distance 11700
  // from point 2, and link 4-2 is present although 2 has no room for it, because 4 has 2 among its
  // own two nearest.
  const std::set<Link> expected = {{2, 0, 3}, {0, 1, 3}, {2, 1, 3}, {3, 2, 3}, {3, 0, 3},
                                   {4, 2, 3}, {4, 1, 3}, {4, 5, 3}, {5, 1, 3}};
  EXPECT_EQ(links_with_kinds(*set, kinds), expected);
}

// Without a triangle there are no sides or diagonals. With room for 8, all pairs are linked except
// those of identical position, whose length 0 is below the minimum: two positions used twice have
// 6 pairs, of which 4 remain.
TEST(MinutiaLinks, DegenerateSetsAreLinkedByNearestNeighboursOnly) {
  const struct {
    const char* what;
    std::vector<Point> points;
    size_t links;
  } cases[] = {
      {"three collinear", {{10, 10}, {50, 30}, {90, 50}}, 3},
      {"five collinear", {{0, 100}, {40, 100}, {80, 100}, {120, 100}, {160, 100}}, 10},
      {"three identical", {{70, 70}, {70, 70}, {70, 70}}, 0},
      {"two positions twice", {{70, 70}, {170, 70}, {70, 70}, {170, 70}}, 4},
      {"two minutiae", {{0, 0}, {30, 40}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto set = set_of(c.points);
    EXPECT_EQ(enrol::mset_delaunay(*set).triangleCount(), 0);
    PairMarks kinds(1);
    ASSERT_TRUE(enrol::mset_build_links(*set, true, true, 8, 4, &kinds));
    EXPECT_EQ(set->linkCount, c.links);
    for (const auto& [a, b, kind] : links_with_kinds(*set, kinds)) EXPECT_EQ(kind, enrol::kNearestNeighbour);
  }
}

TEST(MinutiaLinks, LinksLieInTheLengthWindowAndAvoidSingularPoints) {
  // 359,999 is no sum of two squares; 359,981 is the largest below 600^2.
  const struct {
    // The limits apply before rounding. 109, 590 has squared length 359981, which rounds to 600
    // and is still linked, while exactly 600 is refused. 3, 2 has squared length 13, which rounds
    // to 4 and is refused, while exactly 4 is linked.
    Point far;
    bool linked;
  } window[] = {{{109, 590}, true}, {{600, 0}, false}, {{3, 2}, false}, {{4, 0}, true}};  // 15 and 16 with minimum 4
  for (const auto& w : window) {
    auto set = set_of({{0, 0}, w.far});
    enrol::mset_build_links(*set, true, true, 8, 4);
    EXPECT_EQ(set->linkCount, w.linked ? 1u : 0u) << w.far.x << ", " << w.far.y;
  }

  // The core and the delta come last, as indices 4 and 5, so a link that avoids them has both ends
  // below 4.
  auto set = set_of({{100, 100}, {150, 120}, {120, 170}, {90, 160}, {130, 130, kCore}, {140, 100, kDelta}});
  enrol::mset_build_links(*set, true, true, 8, 4);
  ASSERT_GT(set->linkCount, 0u);
  for (uint32_t l = 0; l < set->linkCount; ++l) {
    EXPECT_LT(set->links[l].a, 4);
    EXPECT_LT(set->links[l].b, 4);
  }
  auto single = set_of({{5, 5}});
  EXPECT_FALSE(enrol::mset_build_links(*single, true, true, 8, 4));
  EXPECT_EQ(single->linkCount, 0u);
}

TEST(MinutiaLinks, BuiltLinksMatchTheTemplatesGraphWhereTheirRulesMeet) {
  // Both builders share Delaunay sides and nearest neighbours below 500 px;
  // the templates' builder normalises a to the larger y as well.
  const auto minutiae = make_impression(make_finger(17, 50), Impression{}, 6);
  struct Pass {
    bool delaunay;
    int k;
  };
  // One kind of link at a time, with diagonals off in both passes.
  for (const Pass pass : {Pass{true, 0}, Pass{false, 8}}) {
    const TemplateLimits frame = kit_frame();
    OvTemplate tpl(&frame);
    tpl.setFromArrays(minutiae.data(), nullptr, static_cast<int>(minutiae.size()), 0);
    buildMinutiaeGraph(tpl, pass.delaunay, false, pass.k, 4);
    tpl.normalize();
    std::multiset<std::tuple<int, int, int, int>> theirs, ours;
    for (int e = 0; e < tpl.edgeCount(); ++e)
      theirs.emplace(tpl.edge(e).a, tpl.edge(e).b, tpl.edge(e).length, tpl.edge(e).angle);
    auto set = linked_set(minutiae);
    // Replaces the links that linked_set built with those of this pass.
    enrol::mset_build_links(*set, pass.delaunay, false, pass.k, 4);
    for (uint32_t l = 0; l < set->linkCount; ++l)
      ours.emplace(set->links[l].a, set->links[l].b, set->links[l].length, set->links[l].direction);
    // Keeps the comparison from passing on two empty or nearly empty graphs.
    EXPECT_GT(ours.size(), minutiae.size());
    EXPECT_EQ(ours, theirs);
  }
}

TEST(MinutiaLinks, GeometryAndEndAnglesOfLinks) {
  const auto tables = enrol::geo_build_all_tables();
  auto set = set_of({{100, 100}, {130, 60}, {40, 100}});
  set->minutiae[0].direction = 10;
  set->minutiae[1].direction = 100;
  set->minutiae[2].direction = 300;
  // Room for three links with two in use, so that below one more can be added and the next is
  // refused.
  set->links.resize(3);
  set->links[0] = {0, 0, 1};
  set->links[1] = {2, 0, 0};
  set->linkCount = 2;
  // End angles are relative to the link's direction, so they cannot be computed before the
  // geometry.
  EXPECT_FALSE(enrol::mset_link_angles(*set));
  enrol::mset_link_geometry(*set, *tables);
  EXPECT_EQ(set->links[0].length, 50);
  EXPECT_EQ(set->links[0].direction, 53);  // 30 right, 40 up
  EXPECT_EQ(set->links[1].length, 60);
  EXPECT_EQ(set->links[1].direction, 0);
  ASSERT_TRUE(enrol::mset_link_angles(*set));
  // At end a the link's direction is subtracted from the minutia's: 10 - 53 gives 317 after
  // wrapping. At end b the link is seen from the other side, so 180 more comes off: 100 - 53 - 180
  // gives 227.
  EXPECT_EQ(set->links[0].angleA, 360 + 10 - 53);
  EXPECT_EQ(set->links[0].angleB, 100 - 53 - 180 + 360);
  EXPECT_EQ(set->links[1].angleA, 300);
  EXPECT_EQ(set->links[1].angleB, 10 - 180 + 360);

  // The order of the two ends does not matter to the search; -1 means no such link.
  EXPECT_EQ(enrol::mset_find_link(*set, 1, 0), 0);
  EXPECT_EQ(enrol::mset_find_link(*set, 0, 2), 1);
  EXPECT_EQ(enrol::mset_find_link(*set, 1, 2), -1);
  EXPECT_TRUE(enrol::mset_add_link(*set, {1, 0, 0}));
  EXPECT_FALSE(enrol::mset_add_link(*set, {1, 0, 2}));
  EXPECT_EQ(enrol::mset_find_link(*set, 0, 1), 0);  // the first of two
}

TEST(MinutiaLinks, RebuildingForgetsEndAnglesOfTheOldLinks) {
  auto set = linked_set(make_impression(make_finger(2, 30), Impression{}, 1));
  ASSERT_TRUE(enrol::mset_link_angles(*set));
  // Turning the minutiae leaves positions and link directions as they were, so end angles kept
  // from before the rebuild would be off by 90.
  for (uint32_t i = 0; i < set->minutiaCount; ++i)
    set->minutiae[i].direction = static_cast<int16_t>((set->minutiae[i].direction + 90) % 360);
  enrol::mset_build_links(*set, true, true, 8, 4);
  EXPECT_EQ(set->linkAnglesReady, 0);
  ASSERT_TRUE(enrol::mset_link_angles(*set));
  const enrol::MinutiaLink& k = set->links[0];
  EXPECT_EQ(k.angleA, (set->minutiae[k.a].direction - k.direction + 360) % 360);
}

}  // namespace
}  // namespace dactyra::test
