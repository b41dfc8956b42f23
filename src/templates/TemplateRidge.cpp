#include "templates/TemplateRidge.h"

bool TemplateRidge::addPoint(const RidgePoint& p) {
  for (const RidgePoint& held : points_) {
    if (held.x == p.x && held.y == p.y) return false;
  }
  RidgePoint stored = p;
  stored.pointIndex = static_cast<int16_t>(points_.size());
  stored.ridgeId = ridgeId;
  if (stored.direction == -1 && !points_.empty()) stored.direction = points_.back().direction;
  points_.push_back(stored);
  return true;
}

RidgePoint* TemplateRidge::pointAt(int i) {
  return i >= 0 && i < pointCount() ? &points_[static_cast<size_t>(i)] : nullptr;
}

const RidgePoint* TemplateRidge::pointAt(int i) const {
  return i >= 0 && i < pointCount() ? &points_[static_cast<size_t>(i)] : nullptr;
}
