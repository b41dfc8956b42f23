/*
 * Links the minutiae of a template with edges, from a Delaunay triangulation, from the k nearest
 * neighbours, or from both. Both passes go through addGraphEdge, which alone decides whether a
 * pair may be joined and appends the edge. They share a table of pair marks, so a pair marked by
 * an earlier step is refused later and keeps its first mark. Cores and deltas take no part.
 */
#include "templates/MinutiaeGraphBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "templates/GeometryMath.h"
#include "templates/NearestList.h"
#include "templates/OvTemplate.h"

namespace {

// An exclusive bound: squared distances from 250000 up are refused.
constexpr int64_t kMaxEdgeLengthSquared = 500 * 500;

int64_t squared_distance(const TemplateMinutia& p, const TemplateMinutia& q) {
  // Coordinates are 16-bit, so a difference can reach 65535, whose square does not fit 32 bits.
  const int64_t dx = p.x - q.x;
  const int64_t dy = p.y - q.y;
  return dx * dx + dy * dy;
}

}  // namespace

int edgeDirection(int x1, int y1, int x2, int y2) {
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  if (dy == 0) return 0;
  if (dx == 0) return 90;
  const int h = roundHalfAwayFromZero(std::atan2(static_cast<float>(dy), static_cast<float>(dx)) *
                                      kEdgeDegreesPerRadian);
  // Folds the angle of a vector into that of an undirected line with y pointing down. The offset
  // (10, 10) gives h = 45 and so 135; the same line taken backwards, (-10, -10), gives h = -135
  // and also 135.
  const int direction = h > 0 ? 180 - h : std::abs(h);
  // A nearly flat line can round to -180, which is the same line as 0. The result stays in 0..179.
  return direction == 180 ? 0 : direction;
}

// Finds the corner of triangle a, b, c that d, e, f does not have: (4, 7, 9) against (7, 9, 12)
// gives 4. The last corner is returned untested, so the caller must still check for -1 and for
// equal results.
int oppositeCorner(int a, int b, int c, int d, int e, int f) {
  auto shared = [d, e, f](int v) { return v == -1 || v == d || v == e || v == f; };
  if (!shared(a)) return a;
  if (!shared(b)) return b;
  return c;
}

bool addGraphEdge(OvTemplate& tpl, PairMarks& marks, int i, int j, uint8_t markValue,
                  int minDistanceSquared) {
  const TemplateMinutia& p = tpl.minutia(i);
  const TemplateMinutia& q = tpl.minutia(j);
  if (p.isSingularPoint() || q.isSingularPoint() || marks.at(i, j) != 0) return false;
  const int64_t d2 = squared_distance(p, q);
  if (d2 < minDistanceSquared || d2 >= kMaxEdgeLengthSquared) return false;
  TemplateEdge e;
  e.a = static_cast<uint16_t>(i);
  e.b = static_cast<uint16_t>(j);
  // Adding a half before the cast rounds to nearest: a squared distance of 57 gives 8. The largest
  // accepted distance gives 500.
  e.length = static_cast<int16_t>(std::sqrt(static_cast<double>(d2)) + 0.5);
  e.angle = static_cast<int16_t>(edgeDirection(p.x, p.y, q.x, q.y));
  e.flag = kEdgeFlagBuilt;
  tpl.appendEdge(e);
  marks.mark(i, j, markValue);
  return true;
}

Triangulation triangulateMinutiae(const OvTemplate& tpl) {
  // Cores and deltas may stand anywhere in a record, so corners are mapped
  // back through this table.
  std::vector<int> minutiaOf;
  std::vector<TriPoint> points;
  for (int i = 0; i < tpl.minutiaCount(); ++i) {
    if (tpl.minutia(i).isSingularPoint()) continue;
    minutiaOf.push_back(i);
    points.push_back({tpl.minutia(i).x, tpl.minutia(i).y});
  }
  Triangulation t = DelaunayTriangulator::triangulate(points);
  // With a core at index 0, point 0 of the triangulation is minutia 1. The neighbours are left as
  // they are, because they number triangles and not points.
  for (int& corner : t.corners) corner = minutiaOf[corner];
  for (int& point : t.chain) point = minutiaOf[point];
  return t;
}

void addTriangulationEdges(OvTemplate& tpl, PairMarks& marks, const Triangulation& triangulation,
                           bool useFlips, int minDistanceSquared) {
  for (size_t i = 1; i < triangulation.chain.size(); ++i)
    addGraphEdge(tpl, marks, triangulation.chain[i - 1], triangulation.chain[i], 1,
                 minDistanceSquared);

  const std::vector<int>& c = triangulation.corners;
  const std::vector<int>& nb = triangulation.neighbours;
  // Taking the smaller count keeps both the corner and the neighbour lookups below inside their
  // arrays.
  const int count = std::min(triangulation.triangleCount(),
                             static_cast<int>(triangulation.neighbours.size() / 3));
  const int n = tpl.minutiaCount();
  auto outside = [n](int corner) { return corner < 0 || corner >= n; };
  for (int t = 0; t < count; ++t) {
    const int p0 = c[3 * t], p1 = c[3 * t + 1], p2 = c[3 * t + 2];
    if (outside(p0) || outside(p1) || outside(p2)) continue;
    addGraphEdge(tpl, marks, p0, p1, 1, minDistanceSquared);
    addGraphEdge(tpl, marks, p0, p2, 1, minDistanceSquared);
    addGraphEdge(tpl, marks, p1, p2, 1, minDistanceSquared);
    if (!useFlips) continue;
    // For each neighbouring triangle, also joins the two corners that face each other across the
    // common side, which is the other diagonal of the quadrilateral.
    for (int s = 0; s < 3; ++s) {
      const int u = nb[3 * t + s];
      if (u < 0 || u >= count) continue;
      // Only the first two neighbour entries of u are looked at.
      if (nb[3 * u] != t && nb[3 * u + 1] != t) continue;
      const int q0 = c[3 * u], q1 = c[3 * u + 1], q2 = c[3 * u + 2];
      if (outside(q0) || outside(q1) || outside(q2)) continue;
      const int from = oppositeCorner(p0, p1, p2, q0, q1, q2);
      const int to = oppositeCorner(q0, q1, q2, p0, p1, p2);
      if (from != -1 && to != -1 && from != to)
        addGraphEdge(tpl, marks, from, to, 2, minDistanceSquared);
    }
  }
}

int buildMinutiaeGraph(OvTemplate& tpl, bool useDelaunay, bool useFlips, int k, int minDistance) {
  // Cleared before the size check, so a template with too few or too many minutiae ends up without
  // edges. The return value is 0 on every path.
  tpl.setEdgeCount(0);
  const int n = tpl.minutiaCount();
  if (n <= 1 || n > kMaxGraphMinutiae) return 0;
  PairMarks marks(n);
  const int minDistanceSquared = minDistance * minDistance;

  int ordinary = 0;
  for (int i = 0; i < n; ++i) ordinary += tpl.minutia(i).isSingularPoint() ? 0 : 1;
  // Fewer than three ordinary minutiae cannot form a triangle.
  if (useDelaunay && ordinary >= 3)
    addTriangulationEdges(tpl, marks, triangulateMinutiae(tpl), useFlips, minDistanceSquared);

  if (k > 0) {
    NearestList nearest(k);
    for (int i = 0; i < n; ++i) {
      if (tpl.minutia(i).isSingularPoint()) continue;
      nearest.clear();
      for (int j = 0; j < n; ++j) {
        if (j == i || tpl.minutia(j).isSingularPoint()) continue;
        const int64_t d2 = squared_distance(tpl.minutia(i), tpl.minutia(j));
        // Neighbours that are too close are kept out here, so they do not take a place in the list
        // that a usable one could have. Those too far away are refused by addGraphEdge.
        if (d2 >= minDistanceSquared) nearest.insert(j, static_cast<int>(d2));
      }
      // A neighbour already joined to i is not replaced by a farther one, so this pass may add
      // fewer than k edges for a minutia.
      for (const NearestList::Entry& entry : nearest.entries())
        addGraphEdge(tpl, marks, i, entry.index, 3, minDistanceSquared);
    }
  }
  return 0;
}
