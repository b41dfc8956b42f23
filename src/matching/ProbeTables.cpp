#include "matching/ProbeTables.h"

#include <algorithm>
#include <cstdlib>

#include "templates/GeometryMath.h"
#include "templates/OvTemplate.h"

namespace {

// clamp that tolerates lo > hi (custom records), as a min over a max.
int clamp_tolerance(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

ProbeTables::ProbeTables(int columns, int lengths)
    : columns_(std::max(1, columns)),
      lengths_(std::max(1, lengths)),
      stride_(columns_),
      intervals_(lengths_, Interval{0, -1}),
      lastAtMost_(lengths_ + 1, -1),
      directions_(columns_, -1),
      direct_(static_cast<size_t>(kDirections) * columns_, kEmpty),
      inverted_(static_cast<size_t>(kDirections) * columns_, kEmpty),
      ridge_(static_cast<size_t>(kRidgeRows) * columns_, 0),
      firstEnd_(static_cast<size_t>(kEndRows) * columns_, 0),
      secondEnd_(static_cast<size_t>(kEndRows) * columns_, 0) {}

void ProbeTables::prepare(const OvTemplate& probe, int maxRotation, bool verification,
                          const ParametrosComparacao& params, int minutiaSlots) {
  used_ = std::min(probe.edgeCount(), columns_);
  stride_ = std::max(used_, 1);
  prepareIntervals(probe, verification, params);
  std::fill(ridge_.begin(), ridge_.begin() + static_cast<size_t>(kRidgeRows) * stride_, 0);
  std::fill(firstEnd_.begin(), firstEnd_.begin() + static_cast<size_t>(kEndRows) * stride_, 0);
  std::fill(secondEnd_.begin(), secondEnd_.begin() + static_cast<size_t>(kEndRows) * stride_, 0);
  const int a = std::clamp(maxRotation, 0, 180);
  const int endTolerance = std::clamp(params.endDirectionTolerance(), 0, 179);
  const int minutiae = std::min(probe.minutiaCount(), minutiaSlots);
  for (int i = 0; i < used_; ++i) {
    const TemplateEdge& e = probe.edge(i);
    const bool pairs =
        e.a < minutiae && e.b < minutiae && e.a != e.b && e.angle >= 0 && e.angle < kDirections;
    directions_[i] = pairs ? e.angle : -1;
    if (pairs) prepareColumn(probe, i, endTolerance);
  }
  prepareRotations(a);
}

void ProbeTables::prepareRotations(int a) {
  // Row by row, so that each table is written in order. For reference
  // direction k and probe direction u: directly u - k within a; with the ends
  // swapped u - 180 - k for k <= u + a - 180, then u + 180 - k for
  // k >= u - a + 180, the latter winning where both apply (180 at k = u and
  // a = 180, never -180).
  for (int k = 0; k < kDirections; ++k) {
    int16_t* direct = &direct_[index(k, 0)];
    int16_t* inverted = &inverted_[index(k, 0)];
    for (int i = 0; i < used_; ++i) {
      const int u = directions_[i];
      direct[i] = u >= 0 && std::abs(u - k) <= a ? static_cast<int16_t>(u - k) : kEmpty;
      int16_t swapped = kEmpty;
      if (u >= 0 && u + a > 180 && k <= u + a - 180) swapped = static_cast<int16_t>(u - 180 - k);
      if (u >= 0 && u < a && k >= u - a + 180) swapped = static_cast<int16_t>(u + 180 - k);
      inverted[i] = swapped;
    }
  }
}

void ProbeTables::prepareIntervals(const OvTemplate& probe, bool verification,
                                   const ParametrosComparacao& params) {
  const TemplateEdge* edges = probe.edges();
  const int n = used_;
  // lastAtMost_[h]: the last segment whose length is at most h, -1 when none;
  // what a backward scan from the last segment finds, in one pass.
  std::fill(lastAtMost_.begin(), lastAtMost_.end(), -1);
  for (int j = 0; j < n; ++j) {
    const int length = std::max(0, static_cast<int>(edges[j].length));
    if (length <= lengths_) lastAtMost_[length] = j;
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
    // Segments arrive sorted by length: the first one long enough...
    int first = 0, last = n;
    while (first < last) {
      const int mid = (first + last) / 2;
      if (edges[mid].length < lo)
        first = mid + 1;
      else
        last = mid;
    }
    // ...and the last one short enough.
    intervals_[L] = first == n ? Interval{0, -1} : Interval{first, hi < 0 ? -1 : lastAtMost_[hi]};
  }
}

void ProbeTables::prepareColumn(const OvTemplate& probe, int i, int endTolerance) {
  const TemplateEdge& e = probe.edge(i);
  const int u = e.angle;

  const int flag = ridgeRowOf(e.flag);
  const int lo = flag == kRidgeRows - 1 ? 0 : std::max(0, flag - 3);
  const int hi = flag == kRidgeRows - 1 ? kRidgeRows - 2 : std::min(kRidgeRows - 2, flag + 3);
  for (int r = lo; r <= hi; ++r) ridge_[index(r, i)] = 1;
  ridge_[index(kRidgeRows - 1, i)] = 1;

  const int a1 = positive_modulo(probe.minutia(e.a).angle - u, 360);
  const int a2 = positive_modulo(probe.minutia(e.b).angle - u - 180, 360);
  markWindow(firstEnd_, a1, endTolerance, i);
  markWindow(secondEnd_, a2, endTolerance, i);
}

void ProbeTables::markWindow(std::vector<uint8_t>& table, int centre, int tolerance, int column) {
  int row = positive_modulo(centre - tolerance, kEndRows);
  for (int d = -tolerance; d <= tolerance; ++d) {
    table[index(row, column)] = 1;
    if (++row == kEndRows) row = 0;
  }
}
