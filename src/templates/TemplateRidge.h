#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "templates/RidgePoint.h"

// A traced ridge: the chain of ridge-centre pixels the ridge tracer follows,
// in tracing order. It never holds the same pixel twice.
class TemplateRidge {
 public:
  static constexpr int kReservedPoints = 30000;

  TemplateRidge() { points_.reserve(kReservedPoints); }

  // Appends a copy of p stamped with this ridge's id and its index; a point
  // without a direction (-1) takes the last point's. False, with nothing
  // changed, when a held point has p's position.
  bool addPoint(const RidgePoint& p);

  // The point at index i, or null when i is out of range.
  RidgePoint* pointAt(int i);
  const RidgePoint* pointAt(int i) const;

  int pointCount() const { return static_cast<int>(points_.size()); }

  int16_t ridgeId = -1;
  bool firstFlag = false;
  bool secondFlag = false;
  std::set<int32_t> neighbourRidges;

 private:
  std::vector<RidgePoint> points_;
};
