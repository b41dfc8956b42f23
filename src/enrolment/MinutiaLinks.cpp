/*
 * Builds and measures the undirected links between a record's minutiae. mset_build_links empties
 * the links, then lets the triangulation and the nearest-neighbour search offer pairs through
 * mset_offer_link, which tests a pair, fills in its length and direction and marks it in the pair
 * matrix. The first accepted offer decides a pair's kind. The result is sorted by length, and
 * mset_link_angles can then add the end angles, which need the link geometry. The first linkCount
 * entries of set.links are the live ones.
 */
#include "enrolment/MinutiaLinks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "enrolment/GeoTables.h"
#include "templates/GeometryMath.h"
#include "templates/NearestList.h"

namespace enrol {

namespace {

// Coordinates are 16-bit, so an axis difference can reach 65535 and its square overflows a signed
// 32-bit integer; hence the 64-bit sum.
int64_t squared_distance(const Minutia& p, const Minutia& q) {
  const int64_t dx = p.x - q.x;
  const int64_t dy = p.y - q.y;
  return dx * dx + dy * dy;
}

uint32_t ordinary_count(const MinutiaeSet& set) {
  uint32_t m = 0;
  for (uint32_t i = 0; i < set.minutiaCount; ++i) m += set.minutiae[i].isSingularPoint() ? 0 : 1;
  return m;
}

bool lists_as_neighbour(const Triangulation& t, int triangle, int neighbour) {
  for (int s = 0; s < 3; ++s)
    if (t.neighbours[3 * triangle + s] == neighbour) return true;
  return false;
}

// Offers (i, j) as mset_offer_link does, once `admits` (when given) lets it.
bool offer_admitted(MinutiaeSet& set, PairMarks& kinds, int i, int j, uint8_t kind, int64_t minLengthSquared,
                    LinkAdmission admits) {
  // The refusal comes before any marking, which is what leaves the pair free for another kind.
  if (admits != nullptr && !admits(set.minutiae[i], set.minutiae[j], kind)) return false;
  return mset_offer_link(set, kinds, i, j, kind, minLengthSquared);
}

void add_triangulation_links(MinutiaeSet& set, PairMarks& kinds, const Triangulation& t,
                             bool useDiagonals, int64_t minLengthSquared, LinkAdmission admits) {
  // Limits the walk to triangles that have all three neighbour entries, so the reads at 3 * tri +
  // s stay in range.
  const int count = std::min(t.triangleCount(), static_cast<int>(t.neighbours.size() / 3));
  for (int tri = 0; tri < count; ++tri) {
    const int p0 = t.corners[3 * tri], p1 = t.corners[3 * tri + 1], p2 = t.corners[3 * tri + 2];
    offer_admitted(set, kinds, p0, p1, kDelaunaySide, minLengthSquared, admits);
    offer_admitted(set, kinds, p0, p2, kDelaunaySide, minLengthSquared, admits);
    offer_admitted(set, kinds, p1, p2, kDelaunaySide, minLengthSquared, admits);
    if (!useDiagonals) continue;
    for (int s = 0; s < 3; ++s) {
      const int u = t.neighbours[3 * tri + s];
      // A negative entry has no triangle to cross to. The neighbour must also name this triangle
      // in return before the two count as sharing a side.
      if (u < 0 || u >= count || !lists_as_neighbour(t, u, tri)) continue;
      const int q0 = t.corners[3 * u], q1 = t.corners[3 * u + 1], q2 = t.corners[3 * u + 2];
      // Triangles 0, 1, 2 and 1, 2, 3 share side 1-2, so the pair offered is 0-3. These offers
      // come before the sides of later triangles.
      const int from = oppositeCorner(p0, p1, p2, q0, q1, q2);
      const int to = oppositeCorner(q0, q1, q2, p0, p1, p2);
      if (from != -1 && to != -1 && from != to)
        offer_admitted(set, kinds, from, to, kDiagonal, minLengthSquared, admits);
    }
  }
}

void add_nearest_links(MinutiaeSet& set, PairMarks& kinds, int k, int64_t minLengthSquared, LinkAdmission admits) {
  NearestList nearest(k);
  const int n = static_cast<int>(set.minutiaCount);
  for (int i = 0; i < n; ++i) {
    if (set.minutiae[i].isSingularPoint()) continue;
    nearest.clear();
    for (int j = 0; j < n; ++j) {
      if (j == i || set.minutiae[j].isSingularPoint()) continue;
      // Points that are too near are left out before the insertion, so they do not use up any of
      // the k places.
      const int64_t d2 = squared_distance(set.minutiae[i], set.minutiae[j]);
      // Keys beyond int are far past the longest link and keep their order
      // against every key that can link.
      if (d2 >= minLengthSquared) nearest.insert(j, static_cast<int>(std::min<int64_t>(d2, INT_MAX)));
    }
    for (const NearestList::Entry& entry : nearest.entries())
      offer_admitted(set, kinds, i, entry.index, kNearestNeighbour, minLengthSquared, admits);
  }
}

}  // namespace

// Capacity is the size of the links vector, which is not grown here; the link overwrites the first
// unused entry.
bool mset_add_link(MinutiaeSet& set, const MinutiaLink& link) {
  if (set.linkCount >= set.linkCapacity()) return false;
  set.links[set.linkCount++] = link;
  return true;
}

int mset_find_link(const MinutiaeSet& set, int i, int j) {
  for (uint32_t l = 0; l < set.linkCount; ++l) {
    const MinutiaLink& k = set.links[l];
    // Both orders are tried because a and b are placed by height on the image, not by index.
    if ((k.a == i && k.b == j) || (k.a == j && k.b == i)) return static_cast<int>(l);
  }
  return -1;
}

void mset_link_geometry(MinutiaeSet& set, const GeoTables& tables) {
  for (uint32_t l = 0; l < set.linkCount; ++l) {
    MinutiaLink& k = set.links[l];
    if (!link_ends_within(set, k)) continue;
    const Minutia& a = set.minutiae[k.a];
    const Minutia& b = set.minutiae[k.b];
    const int dx = b.x - a.x;
    // y grows downwards, so this difference is reversed to make dy positive upwards: a = (10, 50)
    // and b = (13, 46) give dx = 3, dy = 4, up and to the right.
    const int dy = a.y - b.y;
    k.length = static_cast<uint16_t>(geo_lut_distance(std::abs(dx), std::abs(dy), tables));
    k.direction = static_cast<uint16_t>(geo_lut_angle(dx, dy, tables));
  }
  set.linkGeometryReady = 1;
}

// The ready flag makes this a cache: a direction changed afterwards has no effect on the angles
// until the flag is cleared, as mset_build_links does.
bool mset_link_angles(MinutiaeSet& set) {
  if (set.linkAnglesReady) return true;
  if (!set.linkGeometryReady) return false;
  for (uint32_t l = 0; l < set.linkCount; ++l) {
    MinutiaLink& k = set.links[l];
    if (!link_ends_within(set, k)) continue;
    // Differences can be negative: a minutia direction of 30 on a link of direction 100 gives -70,
    // stored as 290.
    k.angleA = static_cast<uint16_t>(positive_modulo(set.minutiae[k.a].direction - k.direction, 360));
    // End b is measured against the reversed link: 200 - 100 - 180 = -80, stored as 280.
    k.angleB = static_cast<uint16_t>(positive_modulo(set.minutiae[k.b].direction - k.direction - 180, 360));
  }
  set.linkAnglesReady = 1;
  return true;
}

bool mset_link_compare(const MinutiaLink& first, const MinutiaLink& second) {
  // The strict comparison is what the sort requires. Lengths are compared as signed 16-bit values,
  // which changes nothing for the builder's links, as those are at most 600.
  return static_cast<int16_t>(first.length) < static_cast<int16_t>(second.length);
}

bool mset_offer_link(MinutiaeSet& set, PairMarks& kinds, int i, int j, uint8_t kind,
                     int64_t minLengthSquared) {
  const Minutia& p = set.minutiae[i];
  const Minutia& q = set.minutiae[j];
  if (p.isSingularPoint() || q.isSingularPoint() || kinds.at(i, j) != 0) return false;
  const int64_t d2 = squared_distance(p, q);
  // The lower bound is inclusive and the upper one exclusive, so a stored length rounds to 600 at
  // most.
  if (d2 < minLengthSquared || d2 >= kMaxLinkLengthSquared) return false;
  MinutiaLink link;
  const bool jLower = q.y > p.y;
  link.a = static_cast<uint16_t>(jLower ? j : i);
  link.b = static_cast<uint16_t>(jLower ? i : j);
  // Adding 0.5 before truncating rounds to nearest: a squared distance of 57 gives 7.55, stored as
  // 8.
  link.length = static_cast<uint16_t>(std::sqrt(static_cast<double>(d2)) + 0.5);
  link.direction = static_cast<uint16_t>(geo_line_angle(p.x, p.y, q.x, q.y));
  link.ridgeCount = 255;
  mset_add_link(set, link);
  // Marked even when the links were full, so true means the pair was accepted, not that it was
  // stored.
  kinds.mark(i, j, kind);
  return true;
}

Triangulation mset_delaunay(const MinutiaeSet& set) {
  const uint32_t m = ordinary_count(set);
  std::vector<TriPoint> points(m);
  // Points keep the minutiae's own numbering, which works only while cores and deltas stand last:
  // with 12 minutiae, 2 of them cores, points 0..9 are minutiae 0..9.
  for (uint32_t i = 0; i < m; ++i) points[i] = {set.minutiae[i].x, set.minutiae[i].y};
  return DelaunayTriangulator::triangulate(points);
}

bool mset_build_links(MinutiaeSet& set, bool useDelaunay, bool useDiagonals, int k, int minLength,
                      PairMarks* kinds, LinkAdmission admits) {
  set.linkCount = 0;
  // Cleared before the size test, so a refused call leaves an empty record of links rather than
  // flags describing the old ones.
  set.linkAnglesReady = set.linkGeometryReady = set.linksBuilt = set.ridgeCountsValid = 0;
  const uint32_t n = set.minutiaCount;
  if (n < 2 || n > kMaxGraphMinutiae) return false;
  // Replaces whatever room the record had: 50 minutiae get 1000 entries.
  set.links.assign(static_cast<size_t>(kLinksPerMinutia) * n, MinutiaLink{});
  PairMarks marks(static_cast<int>(n));
  const int64_t minLengthSquared = static_cast<int64_t>(minLength) * minLength;

  if (useDelaunay && ordinary_count(set) >= 3)
    add_triangulation_links(set, marks, mset_delaunay(set), useDiagonals, minLengthSquared, admits);
  // Runs second, so pairs already linked keep their earlier kind. Such neighbours still take up
  // places among the k, so a minutia may gain fewer than k links here.
  if (k > 0) add_nearest_links(set, marks, k, minLengthSquared, admits);

  // Only the live entries are sorted, and equal lengths keep the order in which they were offered.
  // The pair matrix goes by minutia index, so reordering links does not disturb it.
  std::stable_sort(set.links.begin(), set.links.begin() + set.linkCount, mset_link_compare);
  // Each offer already filled in length and direction, so mset_link_angles can run without a call
  // to mset_link_geometry.
  set.linkGeometryReady = set.linksBuilt = 1;
  if (kinds != nullptr) *kinds = std::move(marks);
  return true;
}

}  // namespace enrol
