#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "templates/Polyline.h"
#include "templates/RidgePoint.h"

// A vertex of a simplified traced ridge.
struct RidgeVertex {
  int32_t x = 0;
  int32_t y = 0;
};

// Direction in degrees, 0 up to 360, of the vector from (x1, y1) to (x2, y2),
// counter-clockwise from the x axis with y counted upwards (so on the image,
// whose rows grow downwards, 90 points up); 0 when the points coincide. The
// ridge comparer measures its line directions with it too.
double ridgeDirectionDegrees(int x1, int y1, int x2, int y2);

// A traced ridge: the chain of ridge-centre pixels the ridge tracer follows,
// in tracing order. It never holds the same pixel twice.
//
// The tracer and the template use construction, addPoint, pointAt and
// simplify. The other operations serve linking each point to the
// neighbouring ridges on its two sides and to corresponding points in another
// template (side links, labels); the library's paths do not call them.
class TemplateRidge {
 public:
  // A working ridge never reallocates while it grows to this many points.
  static constexpr int kReservedPoints = 30000;
  // Sizes of the stored form of ridges: a header, then each point.
  static constexpr int kSerializedHeader = 9;

  TemplateRidge() { points_.reserve(kReservedPoints); }

  // Appends a copy of p stamped with this ridge's id and its index; a point
  // without a direction (-1) takes the last point's. False, with nothing
  // changed, when a held point has p's position.
  bool addPoint(const RidgePoint& p);

  // The point at index i, or null when i is out of range.
  RidgePoint* pointAt(int i);
  const RidgePoint* pointAt(int i) const;

  int pointCount() const { return static_cast<int>(points_.size()); }

  // The ridge reduced to polyline vertices: the first point, every tenth
  // point where the ten-point direction has turned by at least pi / 100 from
  // the direction at the last vertex, and the last point. An empty ridge
  // gives no vertex; a ridge of one point gives it twice.
  std::vector<RidgeVertex> simplify() const;

  // Queries.
  // True when i lies within `margin` points of either end (i - margin <= 0
  // or i + margin >= the point count).
  bool nearEnd(int i, int margin) const;
  bool isValidIndex(int i) const { return i >= 0 && i < pointCount(); }
  bool contains(int x, int y) const { return indexOf(x, y) >= 0; }
  // Index of the first point at (x, y), or -1.
  int indexOf(int x, int y) const;
  int serializedSize() const { return kSerializedHeader + RidgePoint::kSerializedSize * pointCount(); }
  // ridgeDirectionDegrees from point i to point j into *degrees; false, with
  // *degrees unchanged, when either index is out of range.
  bool directionBetween(int i, int j, double* degrees) const;

  // Side links.
  // Exchanges side A with side B, flags included, on every point.
  void swapSides();
  // For every side naming r's ridge: the side's position is looked up in r
  // and, when absent there, in s. Found in r, the side takes the index found;
  // found in s, it names s and the index found there; found in neither, the
  // side is cleared (flag off, ridge and index -1). For use after points of
  // r have moved to s, as splitAt does.
  void remapSides(const TemplateRidge& r, const TemplateRidge& s);
  // Empties `ids`, then inserts the ridge named by every set side.
  void collectNeighbourIds(std::set<int>& ids) const;
  // Distinct ridges on side A plus distinct ridges on side B, less 2 (one
  // neighbour on each side is the plain case), never below 0. Only set sides
  // count.
  int sideRidgeCount() const;
  int neighbourCount() const { return static_cast<int>(neighbourRidges.size()); }
  bool hasNeighbour(int id) const { return neighbourRidges.count(id) != 0; }
  void addNeighbour(int id) { neighbourRidges.insert(id); }

  // Correspondence labels.
  // label and link become -1 on every point whose label equals key.
  void clearLabel(int key);
  // label and link become -1 on every point.
  void clearLinks();
  // Points whose label and link are both set.
  int countLinked() const;
  // Empties `labels`, then inserts every label other than -1 and -10.
  void collectLabels(std::set<int>& labels) const;
  // Clears every label (other than -1 and -10) carried by at most
  // `threshold` points.
  void dropRareLabels(int threshold);

  // Editing. Indices are renumbered so pointIndex stays a point's position.
  // Removes point i; nothing when i is out of range.
  void removePointAt(int i);
  // Removes every point; the reservation stays.
  void clearPoints() { points_.clear(); }
  // Inserts p before the point at index `before` (0 up to the point count
  // less one), with that point's index (and its direction when p has none)
  // and this ridge's id. False, with nothing changed, when the index is out
  // of range or a held point has p's position.
  bool insertPointBefore(const RidgePoint& p, int before);
  // Rebuilds the ridge in reverse order through addPoint.
  void reverse();
  // Replaces the points with copies of other's and takes its ridgeId and
  // first flag (the second flag and the neighbour set stay).
  void copyFrom(const TemplateRidge& other);
  void assign(const TemplateRidge& other) { copyFrom(other); }
  // Appends the points from index i + gap on to `rest` (through addPoint),
  // then removes the points from index i - gap (or 0) on. Nothing when i is
  // out of range or gap is negative.
  void splitAt(int i, int gap, TemplateRidge& rest);
  // Appends r's points through addPoint. With `orient` set, r's sides are
  // first swapped when its side A lies on the other side of the joined ridge
  // than this ridge's side A (see the .cpp); r is left unchanged when either
  // ridge is too short or has no point with side A set.
  void append(TemplateRidge& r, bool orient);

  // Drawing. Points get the segment's direction in units of 11.25 degrees
  // (0..16): the angle from the y axis, raised by 180 when not positive,
  // divided by 11.25 and truncated.
  // Adds p, each new pixel of the segment from p to q in one-pixel steps
  // (for_each_segment_pixel), then q; nothing when p and q share a position.
  void drawSegment(const RidgePoint& p, const RidgePoint& q);
  // Removes every point, then draws the segments between the vertices
  // first..last of `vertices`, which must hold them.
  void drawPolyline(const PolylinePoint* vertices, int first, int last);

  int16_t ridgeId = -1;
  bool firstFlag = false;
  bool secondFlag = false;
  std::set<int32_t> neighbourRidges;

 private:
  void renumberFrom(int i);

  std::vector<RidgePoint> points_;
};
