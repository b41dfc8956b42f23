#pragma once
#include <cstdint>
#include <vector>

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

// A polyline rasterised into a chain of at most 1000 distinct pixels.
class RidgeLine {
 public:
  static constexpr int kCapacity = 1000;

  RidgeLine() : points_(kCapacity) {}

  // Stores a copy stamped with this line's id and the next index; refused
  // when the line is full or already holds the position.
  bool addPoint(const RidgeLinePoint& p);

  int count() const { return count_; }
  int capacity() const { return static_cast<int>(points_.size()); }
  RidgeLinePoint& point(int i) { return points_[i]; }
  const RidgeLinePoint& point(int i) const { return points_[i]; }

  int32_t id = 0;

 private:
  int32_t count_ = 0;
  std::vector<RidgeLinePoint> points_;
};
