#pragma once
#include <cstdint>

#include "enrolment/MinutiaeSet.h"
#include "templates/DelaunayTriangulator.h"
#include "templates/MinutiaeGraphBuilder.h"

namespace enrol {

struct GeoTables;

// Links are never as long as this squared (600 pixels).
constexpr int64_t kMaxLinkLengthSquared = 600 * 600;
// Room the link builder gives per minutia; links beyond it are dropped.
constexpr uint32_t kLinksPerMinutia = 20;

// Kinds of link the builder records in its pair matrix (PairMarks).
enum LinkKind : uint8_t {
  kDelaunaySide = 1,
  kDiagonal = 2,      // across the side two triangles share
  kNearestNeighbour = 3,
};

// Whether both ends of the link name one of the record's minutiae. Operations
// that read a link's ends pass over links that do not.
inline bool link_ends_within(const MinutiaeSet& set, const MinutiaLink& link) {
  return link.a < set.minutiaCount && link.b < set.minutiaCount;
}

// Appends a copy of the link; false when the links are full.
bool mset_add_link(MinutiaeSet& set, const MinutiaLink& link);

// Index of the first link joining i and j (either way round), -1 for none.
int mset_find_link(const MinutiaeSet& set, int i, int j);

// Length and direction of every link from its ends' positions through the
// tables (a displacement of 100 pixels or more on an axis is computed):
// dx = x(b) - x(a), dy = y(a) - y(b). Sets linkGeometryReady.
void mset_link_geometry(MinutiaeSet& set, const GeoTables& tables);

// angleA and angleB of every link, once: true at once when they are ready,
// false without link geometry. Angles are taken mod 360, so they stay within
// 0..359 whatever the directions hold.
bool mset_link_angles(MinutiaeSet& set);

// Sort order of links by ascending length.
bool mset_link_compare(const MinutiaLink& first, const MinutiaLink& second);

// Offers (i, j) as a link of the given kind. Refused when either end is a
// core or delta, the pair is already marked, or the squared distance is
// below minLengthSquared or 600^2 or more. Otherwise the link (a = the end
// with the larger y, i on equal y; length rounded from the float distance;
// direction by geo_line_angle) is appended, or dropped when the links are
// full, and the pair marked with the kind: true.
bool mset_offer_link(MinutiaeSet& set, PairMarks& kinds, int i, int j, uint8_t kind,
                     int64_t minLengthSquared);

// Delaunay triangulation of the first m minutiae, m being the number of
// ordinary minutiae (cores and deltas come last). Corners are minutia
// indices; degenerate sets give no triangles.
Triangulation mset_delaunay(const MinutiaeSet& set);

// Whether two minutiae of a record may be joined by a link of the given kind
// (LinkKind).
using LinkAdmission = bool (*)(const Minutia& first, const Minutia& second, uint8_t kind);

// Rebuilds the links: Delaunay sides (useDelaunay, at least 3 ordinary
// minutiae), then the diagonal across each side two triangles share
// (useDiagonals), then each ordinary minutia's k nearest ordinary minutiae at
// least minLength away, farthest first. Room for 20 links per minutia; the
// links are sorted by length. Clears every link flag first, sets
// linkGeometryReady and linksBuilt at the end. False, with no links, for
// fewer than 2 or more than kMaxGraphMinutiae minutiae (the pair matrix is
// n x n bytes). When `kinds` is given it receives the pair matrix
// (what kind made each link). When `admits` is given, a pair it refuses is
// not offered as that kind and stays open to the later kinds. The library
// builds with (true, true, 8, 4).
bool mset_build_links(MinutiaeSet& set, bool useDelaunay, bool useDiagonals, int k, int minLength,
                      PairMarks* kinds = nullptr, LinkAdmission admits = nullptr);

}  // namespace enrol
