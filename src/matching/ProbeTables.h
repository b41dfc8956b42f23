#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "matching/ParametrosComparacao.h"

class OvTemplate;

// Everything the matcher needs of a probe, tabulated once so that comparing a
// candidate is a walk over tables: for each reference length the interval of
// probe segments of similar length, and for each probe segment (a column) the
// rotations a pairing implies and the reference ridge counts and end
// directions it accepts.
class ProbeTables {
 public:
  static constexpr int kSentinel = 16843009;  // an empty rotation entry
  static constexpr int kRidgeRows = 64;
  static constexpr int kDirections = 180;
  static constexpr int kEndRows = 360;

  struct Interval {
    int32_t start;
    int32_t end;  // inclusive; empty when start > end
  };

  // columns: the most probe segments tabulated; lengths: the reference
  // lengths the intervals cover (the frame's diagonal).
  ProbeTables(int columns, int lengths);

  // Probe segments beyond `columns` are left out; segments whose ends name no
  // minutia below min(minutiaCount, minutiaSlots), or whose direction is
  // outside 0..179, never pair.
  void prepare(const OvTemplate& probe, int maxRotation, bool verification,
               const ParametrosComparacao& params, int minutiaSlots);

  int columns() const { return columns_; }
  int lengths() const { return lengths_; }
  int usedColumns() const { return used_; }
  const Interval& interval(int length) const { return intervals_[length]; }

  // Rotations in -180..180, or kSentinel.
  int directRotation(int direction, int column) const {
    return rotationValue(direct_[index(direction, column)]);
  }
  int invertedRotation(int direction, int column) const {
    return rotationValue(inverted_[index(direction, column)]);
  }
  // Rows of one reference direction, ridge count or end direction.
  const int16_t* directRow(int direction) const { return &direct_[index(direction, 0)]; }
  const int16_t* invertedRow(int direction) const { return &inverted_[index(direction, 0)]; }
  const uint8_t* ridgeRow(int ridgeCount) const { return &ridge_[index(ridgeCount, 0)]; }
  const uint8_t* firstEndRow(int direction) const { return &firstEnd_[index(direction, 0)]; }
  const uint8_t* secondEndRow(int direction) const { return &secondEnd_[index(direction, 0)]; }

  // Stored form of an empty rotation entry.
  static constexpr int16_t kEmpty = INT16_MIN;

  // Ridge-count bytes above 63 (the graph builder's 255, for one) carry no
  // count: they read as 63, the missing count.
  static int ridgeRowOf(int flag) { return flag >= 0 && flag < kRidgeRows ? flag : kRidgeRows - 1; }

 private:
  // Rows are as long as the prepared probe's segment count, so a small probe
  // fills and walks only the start of each table.
  size_t index(int row, int column) const { return static_cast<size_t>(row) * stride_ + column; }
  static int rotationValue(int16_t v) { return v == kEmpty ? kSentinel : v; }
  void prepareIntervals(const OvTemplate& probe, bool verification,
                        const ParametrosComparacao& params);
  // Ridge-count and end-direction windows of a segment that can pair.
  void prepareColumn(const OvTemplate& probe, int column, int endTolerance);
  void prepareRotations(int maxRotation);
  // Sets rows centre - tolerance .. centre + tolerance (around the circle).
  void markWindow(std::vector<uint8_t>& table, int centre, int tolerance, int column);

  int columns_;
  int lengths_;
  int used_ = 0;
  int stride_;
  std::vector<Interval> intervals_;
  std::vector<int32_t> lastAtMost_;
  std::vector<int16_t> directions_;  // of the prepared segments, -1 when one cannot pair
  std::vector<int16_t> direct_;
  std::vector<int16_t> inverted_;
  std::vector<uint8_t> ridge_;
  std::vector<uint8_t> firstEnd_;
  std::vector<uint8_t> secondEnd_;
};
