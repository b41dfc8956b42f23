// The minutiae graph: Delaunay sides, flip diagonals, nearest neighbours, and
// the guard that keeps degenerate input away from the triangulation library.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <utility>
#include <vector>

#include "TemplateFixtures.h"
#include "templates/DelaunayTriangulator.h"
#include "templates/MinutiaeGraphBuilder.h"
#include "templates/NearestList.h"

using fixtures::make;
using fixtures::minutia;

namespace {

std::set<std::pair<int, int>> pairs_of(const OvTemplate& t) {
  std::set<std::pair<int, int>> out;
  for (int e = 0; e < t.edgeCount(); ++e)
    out.insert({std::min(t.edge(e).a, t.edge(e).b), std::max(t.edge(e).a, t.edge(e).b)});
  return out;
}

std::unique_ptr<OvTemplate> from_points(const std::vector<std::pair<int, int>>& points) {
  std::vector<TemplateMinutia> ms;
  for (auto [x, y] : points) ms.push_back(minutia(x, y));
  auto t = std::make_unique<OvTemplate>(nullptr);
  t->setFromArrays(ms.data(), nullptr, static_cast<int>(ms.size()), 0);
  return t;
}

}  // namespace

TEST(EdgeDirection, Table) {
  EXPECT_EQ(edgeDirection(0, 0, 10, 10), 135);
  EXPECT_EQ(edgeDirection(0, 0, 10, -10), 45);
  EXPECT_EQ(edgeDirection(0, 0, -10, 0), 0);
  EXPECT_EQ(edgeDirection(5, 0, 5, 7), 90);
  EXPECT_EQ(edgeDirection(0, 0, -10, -1), 174);
}

TEST(OppositeCorner, FirstCornerNotShared) {
  EXPECT_EQ(oppositeCorner(1, 2, 3, 2, 3, 4), 1);
  EXPECT_EQ(oppositeCorner(2, 1, 3, 2, 3, 4), 1);
  EXPECT_EQ(oppositeCorner(2, 3, 5, 2, 3, 4), 5);
  EXPECT_EQ(oppositeCorner(-1, 2, 7, 2, 3, 4), 7);
}

TEST(NearestListTest, KeepsTheNearestFarthestFirst) {
  NearestList list(3);
  for (auto [index, key] : std::vector<std::pair<int, int>>{{0, 50}, {1, 10}, {2, 30}, {3, 20},
                                                            {4, 20}, {5, 60}})
    list.insert(index, key);
  const auto& e = list.entries();
  ASSERT_EQ(e.size(), 3u);
  // 20 (index 3) replaced 50, then 20 (index 4) replaced 30 and stopped in
  // front of the equal key.
  EXPECT_EQ(e[0].index, 4);
  EXPECT_EQ(e[1].index, 3);
  EXPECT_EQ(e[2].index, 1);
  list.insert(6, 20);  // not nearer than the farthest: the one met first stays
  EXPECT_EQ(list.entries()[0].index, 4);
}

TEST(GraphBuilder, TriangleGivesItsThreeSides) {
  auto t = from_points({{0, 0}, {10, 0}, {0, 10}});  // sides 10, 10, 14
  buildMinutiaeGraph(*t, true, true, 8, 4);
  EXPECT_EQ(pairs_of(*t), (std::set<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 2}}));
  for (int e = 0; e < t->edgeCount(); ++e) EXPECT_EQ(t->edge(e).flag, 255);
}

TEST(GraphBuilder, SquareGetsBothDiagonals) {
  auto t = from_points({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  buildMinutiaeGraph(*t, true, true, 0, 4);  // no nearest pass: Delaunay and flip only
  EXPECT_EQ(t->edgeCount(), 6);
  buildMinutiaeGraph(*t, true, false, 0, 4);
  EXPECT_EQ(t->edgeCount(), 5);  // four sides and one diagonal
}

TEST(GraphBuilder, DistanceLimits) {
  struct Case {
    int dx, edges;
  };
  for (Case c : {Case{3, 0}, Case{4, 1}, Case{499, 1}, Case{500, 0}}) {
    auto t = from_points({{0, 100}, {c.dx, 100}});
    buildMinutiaeGraph(*t, true, true, 8, 4);
    EXPECT_EQ(t->edgeCount(), c.edges) << c.dx;
  }
}

TEST(GraphBuilder, CoresAndDeltasTakeNoPart) {
  auto t = make({{0, 0, 1, 0}, {20, 0, 2, 0}, {10, 10, 10, 0}, {10, -10, 11, 0}});
  buildMinutiaeGraph(*t, true, true, 8, 4);
  EXPECT_EQ(pairs_of(*t), (std::set<std::pair<int, int>>{{0, 1}}));
}

TEST(GraphBuilder, NearestPassOffersFarthestFirstAndOnlyK) {
  // Minutia 0 with others at 5..13 pixels; k = 8 keeps 5..12.
  std::vector<std::pair<int, int>> points{{0, 0}};
  for (int d = 5; d <= 13; ++d) points.push_back({0, d * (d % 2 ? 1 : -1)});
  auto t = from_points(points);
  buildMinutiaeGraph(*t, false, false, 8, 4);
  std::vector<int> fromFirst;
  for (int e = 0; e < t->edgeCount() && t->edge(e).a == 0; ++e) fromFirst.push_back(t->edge(e).length);
  EXPECT_EQ(fromFirst, (std::vector<int>{12, 11, 10, 9, 8, 7, 6, 5}));
}

TEST(GraphBuilder, FlipNeedsTheFirstOrSecondNeighbourEntry) {
  auto t = from_points({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // Triangles (3,0,1) and (1,2,3) share the side 1-3.
  Triangulation shared;
  shared.corners = {3, 0, 1, 1, 2, 3};
  shared.neighbours = {-1, 1, -1, -1, 0, -1};
  PairMarks marks(4);
  addTriangulationEdges(*t, marks, shared, true, 16);
  EXPECT_EQ(t->edgeCount(), 6);
  EXPECT_EQ(marks.at(0, 2), 2);

  // The same pair where t is only the third neighbour entry of u: no flip.
  t->setEdgeCount(0);
  Triangulation third = shared;
  third.neighbours = {-1, 1, -1, -1, -1, 0};
  PairMarks fresh(4);
  addTriangulationEdges(*t, fresh, third, true, 16);
  EXPECT_EQ(fresh.at(0, 2), 2);  // found from triangle 0's side only
  t->setEdgeCount(0);
  Triangulation neither = shared;
  neither.neighbours = {-1, 1, -1, -1, -1, -1};
  PairMarks none(4);
  addTriangulationEdges(*t, none, neither, true, 16);
  EXPECT_EQ(none.at(0, 2), 0);
  EXPECT_EQ(t->edgeCount(), 5);
}

// Degenerate inputs: the guarded build returns with the edges along the line
// and the nearest-pass edges; run in a child so a missing guard fails cleanly.
TEST(GraphBuilderGuard, DegenerateInputsReturn) {
  const std::vector<std::vector<std::pair<int, int>>> inputs = {
      {{0, 0}, {10, 10}, {20, 20}},
      {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}},
      {{5, 5}, {5, 5}, {40, 5}},
      {{7, 7}, {7, 7}, {7, 7}},
  };
  for (const auto& points : inputs) {
    EXPECT_EXIT(
        {
          auto t = from_points(points);
          buildMinutiaeGraph(*t, true, true, 8, 4);
          std::_Exit(t->edgeCount() < 100 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
  auto line = from_points({{0, 0}, {20, 0}, {10, 0}});
  buildMinutiaeGraph(*line, true, true, 0, 4);  // Delaunay pass alone
  EXPECT_EQ(pairs_of(*line), (std::set<std::pair<int, int>>{{0, 2}, {1, 2}}));
  auto same = from_points({{7, 7}, {7, 7}, {7, 7}});
  buildMinutiaeGraph(*same, true, true, 8, 4);
  EXPECT_EQ(same->edgeCount(), 0);
}

TEST(GraphBuilderGuard, UnguardedLibraryCallCrashesOnCollinearPoints) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        DelaunayTriangulator::callLibrary({{0, 0}, {10, 10}, {20, 20}});
        std::_Exit(0);  // not reached on the affected library
      },
      "");
}

TEST(GraphBuilderGuard, DuplicatesBesideATriangleAreDroppedAndNumberingKept) {
  auto t = from_points({{0, 0}, {0, 0}, {10, 0}, {0, 10}});
  const Triangulation tri = triangulateMinutiae(*t);
  ASSERT_EQ(tri.triangleCount(), 1);
  std::set<int> corners(tri.corners.begin(), tri.corners.end());
  EXPECT_EQ(corners, (std::set<int>{0, 2, 3}));
}
