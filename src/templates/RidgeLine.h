#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "templates/Polyline.h"

// A pixel of a ridge line, with optional links to the neighbouring ridge lines
// on its two sides and to the point it matched in another template.
struct RidgeLinePoint {
  int16_t x = -1;
  int16_t y = -1;
  int16_t lineId = -1;
  int16_t pointIndex = -1;
  int16_t sideALine = -1;
  int16_t sideAPoint = -1;
  int16_t sideBLine = -1;
  int16_t sideBPoint = -1;
  uint8_t sideASet = 0;
  uint8_t sideBSet = 0;
  int16_t label = -1;  // lineId of the matched point; -1 none, -10 a marker
  int16_t link = -1;   // pointIndex of the matched point; -1 none

  bool isLinked() const { return label != -1 && link != -1; }
};

// Distance between two points in single precision, as the ridge refinement
// measures it.
inline float ridgePointDistance(const RidgeLinePoint& a, const RidgeLinePoint& b) {
  const float dx = static_cast<float>(a.x - b.x), dy = static_cast<float>(a.y - b.y);
  return std::sqrt(dx * dx + dy * dy);
}

// A polyline rasterised into a chain of at most 1000 distinct pixels, which
// the matcher's ridge refinement walks. Its side links are filled by the
// refinement's preparation, its labels and links by its comparison.
//
// The points are held in a list that grows as they are added, up to the
// capacity; a line costs what it holds, not the whole capacity.
class RidgeLine {
 public:
  static constexpr int kCapacity = 1000;

  // Stores a copy stamped with this line's id (low 16 bits) and the next
  // index, every other field as given; refused when the line is full or
  // already holds the position.
  bool addPoint(const RidgeLinePoint& p);

  // Adds `from`, each new pixel of the segment from `from` to `to`
  // (for_each_segment_pixel), then `to`. Nothing when both share a position. Pixels already held are refused, so
  // consecutive segments share their joint once; drawing stops when the line
  // is full.
  void drawSegment(const RidgeLinePoint& from, const RidgeLinePoint& to);
  // Draws the segments between the vertices first..last of `vertices`,
  // which must hold them, until the line holds `pointLimit` points (at most
  // the capacity); a single vertex adds nothing.
  void drawPolyline(const PolylinePoint* vertices, int first, int last, int pointLimit = kCapacity);

  // label and link become -1 on every point.
  void clearLinks();
  // label and link become -1 on every point whose label equals value.
  void clearLabel(int value);
  // Exchanges side A (line, point, flag) with side B on every point.
  void swapSides();
  // True when i lies within `margin` points of either end (false only when
  // i - margin > 0 and i + margin < count()).
  bool nearEnd(int i, int margin) const;
  // Points whose label and link are both set.
  int countLinked() const;
  // Empties `ids`, then inserts the line named by every set side.
  void collectNeighbourIds(std::set<int>& ids) const;
  // Empties `labels`, then inserts every label other than -1 and -10; the
  // list form holds each once, ascending.
  void collectLabels(std::set<int>& labels) const;
  void collectLabels(std::vector<int>& labels) const;
  // Clears label and link on the points of every label (other than -1 and
  // -10) that at most `threshold` points carry. The second form counts into
  // the caller's list, which allocates nothing once it has room.
  void dropRareLabels(int threshold);
  void dropRareLabels(int threshold, std::vector<std::pair<int, int>>& carriers);

  int count() const { return static_cast<int>(points_.size()); }
  int capacity() const { return kCapacity; }
  RidgeLinePoint& point(int i) { return points_[static_cast<size_t>(i)]; }
  const RidgeLinePoint& point(int i) const { return points_[static_cast<size_t>(i)]; }

  int32_t id = 0;

 private:
  class PositionIndex;

  void append(const RidgeLinePoint& p);
  bool addIndexed(const RidgeLinePoint& p, PositionIndex& held, int limit);
  void drawIndexed(const RidgeLinePoint& from, const RidgeLinePoint& to, PositionIndex& held, int limit);

  std::vector<RidgeLinePoint> points_;
};
