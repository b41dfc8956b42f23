#include "matching/ProbeTables.h"

#include <algorithm>
#include <cstdlib>

#include "templates/GeometryMath.h"
#include "templates/OvTemplate.h"

namespace {

// clamp that tolerates lo > hi (custom records), as a min over a max.
int clamp_tolerance(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

int words_for(int columns) {
  return std::max(1, (columns + ProbeTables::kWordBits - 1) / ProbeTables::kWordBits);
}

}  // namespace

ProbeTables::ProbeTables(int columns, int lengths)
    : columns_(std::max(1, columns)),
      lengths_(std::max(1, lengths)),
      words_(words_for(columns_)),
      intervals_(lengths_, Interval{0, -1}),
      lastAtMost_(lengths_ + 1, -1),
      directions_(columns_, -1),
      ridge_(static_cast<size_t>(kRidgeRows) * words_, 0),
      firstEnd_(static_cast<size_t>(kEndRows) * words_, 0),
      secondEnd_(static_cast<size_t>(kEndRows) * words_, 0) {}

void ProbeTables::prepare(const OvTemplate& probe, int maxRotation, bool verification,
                          const ParametrosComparacao& params, int minutiaSlots) {
  used_ = std::min(probe.edgeCount(), columns_);
  words_ = words_for(used_);
  maxRotation_ = std::clamp(maxRotation, 0, 180);
  prepareIntervals(probe, verification, params);
  std::fill(ridge_.begin(), ridge_.begin() + rowStart(kRidgeRows), 0);
  std::fill(firstEnd_.begin(), firstEnd_.begin() + rowStart(kEndRows), 0);
  std::fill(secondEnd_.begin(), secondEnd_.begin() + rowStart(kEndRows), 0);
  const int endTolerance = std::clamp(params.endDirectionTolerance(), 0, 179);
  const int minutiae = std::min(probe.minutiaCount(), minutiaSlots);
  for (int i = 0; i < used_; ++i) {
    const TemplateEdge& e = probe.edge(i);
    const bool pairs =
        e.a < minutiae && e.b < minutiae && e.a != e.b && e.angle >= 0 && e.angle < kDirections;
    directions_[i] = pairs ? e.angle : -1;
    if (pairs) markColumn(probe, i, endTolerance);
  }
  // Each window is marked by toggling its column's bit where it starts and
  // where it ends: a running exclusive or down the rows fills it in.
  fillWindows(ridge_, kRidgeRows - 1);
  fillWindows(firstEnd_, kEndRows);
  fillWindows(secondEnd_, kEndRows);
  // The missing count accepts every segment that can pair.
  Word* missing = &ridge_[rowStart(kRidgeRows - 1)];
  std::fill(missing, missing + words_, 0);
  for (int i = 0; i < used_; ++i)
    if (directions_[i] >= 0) missing[i / kWordBits] |= Word{1} << (i % kWordBits);
}

void ProbeTables::prepareIntervals(const OvTemplate& probe, bool verification,
                                   const ParametrosComparacao& params) {
  const TemplateEdge* edges = probe.edges();
  const int n = used_;
  // lastAtMost_[h]: the last segment whose length is at most h, -1 when none;
  // what a backward scan from the last segment finds, in one pass.
  std::fill(lastAtMost_.begin(), lastAtMost_.end(), -1);
  bool sorted = true;
  int negative = 0;  // a hostile record's negative lengths sort first
  for (int j = 0; j < n; ++j) {
    const int length = std::max(0, static_cast<int>(edges[j].length));
    if (length <= lengths_) lastAtMost_[length] = j;
    if (j > 0 && edges[j].length < edges[j - 1].length) sorted = false;
    if (edges[j].length < 0) ++negative;
  }
  for (int h = 1; h <= lengths_; ++h) lastAtMost_[h] = std::max(lastAtMost_[h], lastAtMost_[h - 1]);

  for (int L = 0; L < lengths_; ++L) {
    const int c =
        verification
            ? clamp_tolerance(static_cast<int>(0.15 * L), params.lengthToleranceMinimum() + 2,
                              params.lengthToleranceMaximum() + 10)
            : clamp_tolerance(static_cast<int>(0.1 * L), params.lengthToleranceMinimum(),
                              params.lengthToleranceMaximum());
    const int lo = std::max(0, L - c);
    const int hi = std::min(lengths_, L + c);
    // Segments arrive sorted by length: the first one long enough follows
    // the last one shorter (a binary search where they are not)...
    const int first = !sorted  ? firstAtLeast(edges, n, lo)
                      : lo > 0 ? lastAtMost_[lo - 1] + 1
                               : negative;
    // ...and the last one short enough.
    intervals_[L] = first == n ? Interval{0, -1} : Interval{first, hi < 0 ? -1 : lastAtMost_[hi]};
  }
}

int ProbeTables::firstAtLeast(const TemplateEdge* edges, int n, int length) {
  int first = 0, last = n;
  while (first < last) {
    const int mid = (first + last) / 2;
    if (edges[mid].length < length)
      first = mid + 1;
    else
      last = mid;
  }
  return first;
}

void ProbeTables::markColumn(const OvTemplate& probe, int i, int endTolerance) {
  const TemplateEdge& e = probe.edge(i);
  const int u = e.angle;

  // Counts within 3 of the segment's, rows 0..62; the missing count (63)
  // takes all of them.
  const int flag = ridgeRowOf(e.flag);
  const int lo = flag == kRidgeRows - 1 ? 0 : std::max(0, flag - 3);
  const int hi = flag == kRidgeRows - 1 ? kRidgeRows - 2 : std::min(kRidgeRows - 2, flag + 3);
  toggleWindow(ridge_, kRidgeRows - 1, lo, hi - lo + 1, i);

  const int a1 = positive_modulo(probe.minutia(e.a).angle - u, 360);
  const int a2 = positive_modulo(probe.minutia(e.b).angle - u - 180, 360);
  const int width = 2 * endTolerance + 1;
  toggleWindow(firstEnd_, kEndRows, positive_modulo(a1 - endTolerance, kEndRows), width, i);
  toggleWindow(secondEnd_, kEndRows, positive_modulo(a2 - endTolerance, kEndRows), width, i);
}

void ProbeTables::toggleWindow(std::vector<Word>& table, int rows, int start, int width,
                               int column) {
  const Word bit = Word{1} << (column % kWordBits);
  const size_t word = static_cast<size_t>(column / kWordBits);
  auto toggle = [&](int row) { table[rowStart(row) + word] ^= bit; };
  toggle(start);
  const int end = start + width;  // the first row past the window
  if (end < rows) {
    toggle(end);
  } else if (end > rows) {  // wraps: rows 0 .. end - rows - 1 as well
    toggle(0);
    toggle(end - rows);
  }
}

void ProbeTables::fillWindows(std::vector<Word>& table, int rows) {
  for (int r = 1; r < rows; ++r) {
    const Word* above = &table[rowStart(r - 1)];
    Word* row = &table[rowStart(r)];
    for (int w = 0; w < words_; ++w) row[w] ^= above[w];
  }
}
