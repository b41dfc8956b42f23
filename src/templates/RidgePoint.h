#pragma once
#include <cstdint>

// The nearest point on a neighbouring traced ridge.
struct RidgeSide {
  int16_t x = -1;
  int16_t y = -1;
  int16_t ridgeId = -1;
  int16_t pointIndex = -1;
  int16_t direction = -1;
};

// A ridge-centre pixel of a traced ridge.
struct RidgePoint {
  // Size of one point in the stored form of ridges.
  static constexpr int kSerializedSize = 34;

  int16_t x = -1;
  int16_t y = -1;
  int16_t ridgeId = -1;     // stamped when the point joins a ridge
  int16_t pointIndex = -1;  // position in the ridge, from 0
  int16_t direction = -1;   // local ridge direction, whole degrees 0..179
  RidgeSide sideA;
  RidgeSide sideB;
  uint8_t sideASet = 0;
  uint8_t sideBSet = 0;
  int16_t label = -1;  // ridge of a corresponding point; -1 none, -10 a marker
  int16_t link = -1;   // point index of the corresponding point; -1 none

  bool isLinked() const { return label != -1 && link != -1; }
  // Records `other` as this point's neighbour on side A (or B) and marks
  // that side set.
  void setSide(const RidgePoint& other, bool onSideA);
  // Marks side A (or B) unset and names no ridge point there.
  void clearSide(bool onSideA);
  // Copies every field of `other`.
  void assign(const RidgePoint& other) { *this = other; }
  static int serializedSize() { return kSerializedSize; }
};

inline void RidgePoint::setSide(const RidgePoint& other, bool onSideA) {
  RidgeSide& side = onSideA ? sideA : sideB;
  side = RidgeSide{other.x, other.y, other.ridgeId, other.pointIndex, other.direction};
  (onSideA ? sideASet : sideBSet) = 1;
}

inline void RidgePoint::clearSide(bool onSideA) {
  RidgeSide& side = onSideA ? sideA : sideB;
  side.ridgeId = -1;
  side.pointIndex = -1;
  (onSideA ? sideASet : sideBSet) = 0;
}
