#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "matching/ParametrosComparacao.h"
#include "templates/TemplateEdge.h"

class OvTemplate;

// Everything the matcher needs of a probe, tabulated once so that comparing a
// candidate is a walk over tables: for each reference length the interval of
// probe segments of similar length, and for each reference ridge count and
// end direction the set of probe segments (columns) that accept it, one bit
// per column. Rotations follow from the probe segment's direction, which the
// tables keep, and the reference direction.
class ProbeTables {
 public:
  static constexpr int kSentinel = 16843009;  // an empty rotation entry
  static constexpr int kRidgeRows = 64;
  static constexpr int kDirections = 180;
  static constexpr int kEndRows = 360;

  // One word of a row holds the bits of 64 consecutive columns, the lowest
  // column in the lowest bit.
  using Word = uint64_t;
  static constexpr int kWordBits = 64;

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

  // The rotation of pairing a probe segment of direction u with a reference
  // segment of direction k (both 0..179) under the maximum rotation a
  // (0..180), or kEmpty. Directly u - k within a; with the ends swapped
  // u - 180 - k for k <= u + a - 180, then u + 180 - k for k >= u - a + 180,
  // the latter winning where both apply (180 at k = u and a = 180, never
  // -180).
  static int16_t directRotationOf(int u, int k, int a) {
    return u >= 0 && (u - k <= a && k - u <= a) ? static_cast<int16_t>(u - k) : kEmpty;
  }
  static int16_t invertedRotationOf(int u, int k, int a) {
    if (u < 0) return kEmpty;
    if (u < a && k >= u - a + 180) return static_cast<int16_t>(u + 180 - k);
    if (u + a > 180 && k <= u + a - 180) return static_cast<int16_t>(u - 180 - k);
    return kEmpty;
  }
  // The prepared probe segment's direction, -1 when it cannot pair.
  int direction(int column) const { return directions_[column]; }
  int maxRotation() const { return maxRotation_; }

  // Rotations in -180..180, or kSentinel.
  int directRotation(int direction, int column) const {
    return rotationValue(directRotationOf(directions_[column], direction, maxRotation_));
  }
  int invertedRotation(int direction, int column) const {
    return rotationValue(invertedRotationOf(directions_[column], direction, maxRotation_));
  }

  // Rows of one reference ridge count or end direction, wordsPerRow() words
  // each: the bit of a column is set when that probe segment accepts it.
  const Word* ridgeRow(int ridgeCount) const { return &ridge_[rowStart(ridgeCount)]; }
  const Word* firstEndRow(int direction) const { return &firstEnd_[rowStart(direction)]; }
  const Word* secondEndRow(int direction) const { return &secondEnd_[rowStart(direction)]; }
  int wordsPerRow() const { return words_; }
  static bool accepts(const Word* row, int column) {
    return (row[column / kWordBits] >> (column % kWordBits)) & 1;
  }

  // Stored form of an empty rotation entry.
  static constexpr int16_t kEmpty = INT16_MIN;

  // Ridge-count bytes above 63 (the graph builder's 255, for one) carry no
  // count: they read as 63, the missing count.
  static int ridgeRowOf(int flag) { return flag >= 0 && flag < kRidgeRows ? flag : kRidgeRows - 1; }

 private:
  // Rows are as long as the prepared probe's segment count needs, so a small
  // probe fills and walks only the start of each table.
  size_t rowStart(int row) const { return static_cast<size_t>(row) * words_; }
  static int rotationValue(int16_t v) { return v == kEmpty ? kSentinel : v; }
  void prepareIntervals(const OvTemplate& probe, bool verification,
                        const ParametrosComparacao& params);
  // The first of n segments whose length is at least `length`, by binary
  // search (segments sorted by length).
  static int firstAtLeast(const TemplateEdge* edges, int n, int length);
  // Toggles the column's bit at the ends of its ridge-count and end-direction
  // windows (a segment that can pair).
  void markColumn(const OvTemplate& probe, int column, int endTolerance);
  // Toggles the column's bit where the window of `width` rows from `start`
  // begins and where it ends, wrapping around `rows` rows (width < rows).
  void toggleWindow(std::vector<Word>& table, int rows, int start, int width, int column);
  // A running exclusive or down the first `rows` rows, turning toggles into
  // windows.
  void fillWindows(std::vector<Word>& table, int rows);

  int columns_;
  int lengths_;
  int used_ = 0;
  int words_;
  int maxRotation_ = 0;
  std::vector<Interval> intervals_;
  std::vector<int32_t> lastAtMost_;
  std::vector<int16_t> directions_;  // of the prepared segments, -1 when one cannot pair
  std::vector<Word> ridge_;
  std::vector<Word> firstEnd_;
  std::vector<Word> secondEnd_;
};
