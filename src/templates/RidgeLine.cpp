#include "templates/RidgeLine.h"

bool RidgeLine::addPoint(const RidgeLinePoint& p) {
  if (count_ >= capacity()) return false;
  for (int i = 0; i < count_; ++i) {
    if (points_[i].x == p.x && points_[i].y == p.y) return false;
  }
  RidgeLinePoint& stored = points_[count_];
  stored = p;
  stored.lineId = static_cast<int16_t>(id);
  stored.pointIndex = static_cast<int16_t>(count_);
  ++count_;
  return true;
}
