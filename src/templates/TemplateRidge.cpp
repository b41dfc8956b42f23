#include "templates/TemplateRidge.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "templates/RidgeLabels.h"
#include "templates/GeometryMath.h"

namespace {

// Turn of the ten-point direction that makes a vertex.
constexpr double kVertexTurn = kPi / 100;
constexpr int kVertexStride = 10;
constexpr double kDrawDirectionUnit = 11.25;
// append() compares the joined ridges over their last and first seven points.
constexpr int kJoinSpan = 6;

// Direction of the step from (px, py) to (x, y) as simplify() measures it:
// the angle from the y axis, in (-pi/2, pi/2], vertical steps of either sense
// alike.
double step_direction(int px, int py, int x, int y) {
  if (y == py) return x > px ? kPi / 2 : -kPi / 2;
  return std::atan(static_cast<double>(x - px) / static_cast<double>(y - py));
}

}  // namespace

double ridgeDirectionDegrees(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return 0.0;
  const double degrees = std::atan2(static_cast<double>(y1 - y2), static_cast<double>(x2 - x1)) / kRadiansPerDegree;
  return degrees < 0 ? degrees + 360.0 : degrees;
}

bool TemplateRidge::addPoint(const RidgePoint& p) {
  if (contains(p.x, p.y)) return false;
  RidgePoint stored = p;
  stored.pointIndex = static_cast<int16_t>(points_.size());
  stored.ridgeId = ridgeId;
  if (stored.direction == -1 && !points_.empty()) stored.direction = points_.back().direction;
  points_.push_back(stored);
  return true;
}

RidgePoint* TemplateRidge::pointAt(int i) {
  return isValidIndex(i) ? &points_[static_cast<size_t>(i)] : nullptr;
}

const RidgePoint* TemplateRidge::pointAt(int i) const {
  return isValidIndex(i) ? &points_[static_cast<size_t>(i)] : nullptr;
}

std::vector<RidgeVertex> TemplateRidge::simplify() const {
  std::vector<RidgeVertex> vertices;
  const int n = pointCount();
  if (n == 0) return vertices;
  double reference = 0.0;
  const RidgePoint* previous = nullptr;
  for (int i = 0;; i += kVertexStride) {
    const RidgePoint& p = points_[static_cast<size_t>(i)];
    if (i == 0) {
      vertices.push_back({p.x, p.y});
    } else {
      const double d = step_direction(previous->x, previous->y, p.x, p.y);
      if (i == kVertexStride) {
        reference = d;
      } else if (std::fabs(d - reference) >= kVertexTurn) {
        vertices.push_back({p.x, p.y});
        reference = d;
      }
    }
    previous = &p;
    // The last point always closes the list, even when it was just added.
    if (i + kVertexStride >= n) {
      vertices.push_back({points_.back().x, points_.back().y});
      return vertices;
    }
  }
}

bool TemplateRidge::nearEnd(int i, int margin) const { return i - margin <= 0 || i + margin >= pointCount(); }

int TemplateRidge::indexOf(int x, int y) const {
  for (size_t i = 0; i < points_.size(); ++i)
    if (points_[i].x == x && points_[i].y == y) return static_cast<int>(i);
  return -1;
}

bool TemplateRidge::directionBetween(int i, int j, double* degrees) const {
  if (!isValidIndex(i) || !isValidIndex(j)) return false;
  const RidgePoint& p = points_[static_cast<size_t>(i)];
  const RidgePoint& q = points_[static_cast<size_t>(j)];
  *degrees = ridgeDirectionDegrees(p.x, p.y, q.x, q.y);
  return true;
}

void TemplateRidge::swapSides() {
  for (RidgePoint& p : points_) {
    std::swap(p.sideA, p.sideB);
    std::swap(p.sideASet, p.sideBSet);
  }
}

void TemplateRidge::remapSides(const TemplateRidge& r, const TemplateRidge& s) {
  auto remap = [&](RidgePoint& p, bool onSideA) {
    RidgeSide& side = onSideA ? p.sideA : p.sideB;
    if (!(onSideA ? p.sideASet : p.sideBSet) || side.ridgeId != r.ridgeId) return;
    int index = r.indexOf(side.x, side.y);
    if (index >= 0) {
      side.pointIndex = static_cast<int16_t>(index);
    } else if ((index = s.indexOf(side.x, side.y)) >= 0) {
      side.ridgeId = s.ridgeId;
      side.pointIndex = static_cast<int16_t>(index);
    } else {
      p.clearSide(onSideA);
    }
  };
  for (RidgePoint& p : points_) {
    remap(p, true);
    remap(p, false);
  }
}

void TemplateRidge::collectNeighbourIds(std::set<int>& ids) const {
  ids.clear();
  for (const RidgePoint& p : points_) {
    if (p.sideASet) ids.insert(p.sideA.ridgeId);
    if (p.sideBSet) ids.insert(p.sideB.ridgeId);
  }
}

int TemplateRidge::sideRidgeCount() const {
  std::set<int> sideA, sideB;
  for (const RidgePoint& p : points_) {
    if (p.sideASet) sideA.insert(p.sideA.ridgeId);
    if (p.sideBSet) sideB.insert(p.sideB.ridgeId);
  }
  return std::max(static_cast<int>(sideA.size() + sideB.size()) - 2, 0);
}

void TemplateRidge::clearLabel(int key) { clear_label(points_, key); }

void TemplateRidge::clearLinks() { clear_links(points_); }

int TemplateRidge::countLinked() const { return count_linked(points_); }

void TemplateRidge::collectLabels(std::set<int>& labels) const { collect_labels(points_, labels); }

void TemplateRidge::dropRareLabels(int threshold) {
  LabelCarriers carriers;
  drop_rare_labels(points_, threshold, carriers);
}

void TemplateRidge::renumberFrom(int i) {
  for (size_t k = static_cast<size_t>(i); k < points_.size(); ++k) points_[k].pointIndex = static_cast<int16_t>(k);
}

void TemplateRidge::removePointAt(int i) {
  if (!isValidIndex(i)) return;
  points_.erase(points_.begin() + i);
  renumberFrom(i);
}

bool TemplateRidge::insertPointBefore(const RidgePoint& p, int before) {
  if (!isValidIndex(before) || contains(p.x, p.y)) return false;
  const RidgePoint& next = points_[static_cast<size_t>(before)];
  RidgePoint stored = p;
  if (stored.direction == -1) stored.direction = next.direction;
  stored.ridgeId = ridgeId;
  points_.insert(points_.begin() + before, stored);
  renumberFrom(before);
  return true;
}

void TemplateRidge::reverse() {
  const std::vector<RidgePoint> old(points_.rbegin(), points_.rend());
  points_.clear();
  for (const RidgePoint& p : old) addPoint(p);
}

void TemplateRidge::copyFrom(const TemplateRidge& other) {
  if (&other == this) return;
  points_ = other.points_;
  ridgeId = other.ridgeId;
  firstFlag = other.firstFlag;
}

void TemplateRidge::splitAt(int i, int gap, TemplateRidge& rest) {
  if (!isValidIndex(i) || gap < 0 || &rest == this) return;
  for (int k = i + gap; k < pointCount(); ++k) rest.addPoint(points_[static_cast<size_t>(k)]);
  points_.resize(static_cast<size_t>(std::max(i - gap, 0)));
}

// r's side A is on the same side as this ridge's when the direction to the
// side point turns, from this ridge's end to r's start, by about as much as
// the ridges themselves turn there; a negative cosine of the difference means
// r's sides run the other way round.
void TemplateRidge::append(TemplateRidge& r, bool orient) {
  if (&r == this) return;  // every point is held already
  if (orient) {
    const int end = pointCount() - 1;
    const RidgePoint* ours = nullptr;
    for (int i = end - kJoinSpan; i >= 0 && !ours; --i)
      if (points_[static_cast<size_t>(i)].sideASet) ours = &points_[static_cast<size_t>(i)];
    const RidgePoint* theirs = nullptr;
    for (int i = 0; i < r.pointCount() && !theirs; ++i)
      if (r.points_[static_cast<size_t>(i)].sideASet) theirs = &r.points_[static_cast<size_t>(i)];
    double ourDirection = 0, theirDirection = 0;
    if (ours && theirs && directionBetween(end - kJoinSpan, end, &ourDirection) &&
        r.directionBetween(0, kJoinSpan, &theirDirection)) {
      const double turn = ridgeDirectionDegrees(ours->x, ours->y, ours->sideA.x, ours->sideA.y) -
                          ridgeDirectionDegrees(theirs->x, theirs->y, theirs->sideA.x, theirs->sideA.y) -
                          (ourDirection - theirDirection);
      if (std::cos(turn * kPi / 180.0) < 0) r.swapSides();
    }
  }
  for (const RidgePoint& p : r.points_) addPoint(p);
}

void TemplateRidge::drawSegment(const RidgePoint& p, const RidgePoint& q) {
  if (p.x == q.x && p.y == q.y) return;
  double degrees = std::atan2(q.x - p.x, q.y - p.y) * 180.0 / kPi;
  if (degrees <= 0) degrees += 180.0;
  const auto direction = static_cast<int16_t>(degrees / kDrawDirectionUnit);

  RidgePoint point = p;
  point.direction = direction;
  addPoint(point);
  for_each_segment_pixel(p.x, p.y, q.x, q.y, [&](int x, int y) {
    RidgePoint pixel;
    pixel.x = static_cast<int16_t>(x);
    pixel.y = static_cast<int16_t>(y);
    pixel.direction = direction;
    addPoint(pixel);
    return true;
  });
  point = q;
  point.direction = direction;
  addPoint(point);
}

void TemplateRidge::drawPolyline(const PolylinePoint* vertices, int first, int last) {
  points_.clear();
  auto at = [vertices](int k) {
    RidgePoint p;
    p.x = vertices[k].x;
    p.y = vertices[k].y;
    return p;
  };
  for (int k = first + 1; k <= last; ++k) drawSegment(at(k - 1), at(k));
}
