/*
 * Tabulates a probe's segments so that a reference segment can be compared by lookup. prepara caps
 * the segment count, finds for each reference length the run of probe segments of similar length,
 * clears the tables and then fills them one segment, or column, at a time. prepareColumn enters
 * the rotations, ridge counts and end directions that its segment accepts. A column it leaves
 * untouched accepts nothing.
 */
#include "matching/TabelasSonda.h"

#include <algorithm>
#include <cstdlib>

#include "matching/AngleMath.h"
#include "templates/OvTemplate.h"

namespace {

// clamp that tolerates lo > hi (custom records), as a min over a max.
int clamp_tolerance(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

// Members initialize in declaration order, so columns_ and lengths_ must stay declared ahead of
// the vectors sized from them.
TabelasSonda::TabelasSonda(int columns, int lengths)
    : columns_(std::max(1, columns)),
      lengths_(std::max(1, lengths)),
      intervals_(lengths_, Interval{0, -1}),
      direct_(static_cast<size_t>(kDirections) * columns_, kEmpty),
      inverted_(static_cast<size_t>(kDirections) * columns_, kEmpty),
      ridge_(static_cast<size_t>(kRidgeRows) * columns_, 0),
      firstEnd_(static_cast<size_t>(kEndRows) * columns_, 0),
      secondEnd_(static_cast<size_t>(kEndRows) * columns_, 0) {}

void TabelasSonda::prepara(const OvTemplate& probe, int maxRotation, bool verification,
                           const ParametrosComparacao& params, int minutiaSlots) {
  used_ = std::min(probe.edgeCount(), columns_);
  // Reads used_ as the number of segments to search, so it has to follow the line above.
  prepareIntervals(probe, verification, params);
  // prepareColumn writes only the entries that apply, so what an earlier probe left must be
  // cleared first.
  std::fill(direct_.begin(), direct_.end(), kEmpty);
  std::fill(inverted_.begin(), inverted_.end(), kEmpty);
  std::fill(ridge_.begin(), ridge_.end(), 0);
  std::fill(firstEnd_.begin(), firstEnd_.end(), 0);
  std::fill(secondEnd_.begin(), secondEnd_.end(), 0);
  const int a = std::clamp(maxRotation, 0, 180);
  const int endTolerance = std::clamp(params.p11, 0, 179);
  const int minutiae = std::min(probe.minutiaCount(), minutiaSlots);
  for (int i = 0; i < used_; ++i) prepareColumn(probe, i, a, endTolerance, minutiae);
}

void TabelasSonda::prepareIntervals(const OvTemplate& probe, bool verification,
                                    const ParametrosComparacao& params) {
  const TemplateEdge* edges = probe.edges();
  const int n = used_;
  for (int L = 0; L < lengths_; ++L) {
    // For L = 100 the tolerance is 15 in verification and 10 otherwise, before the parameters
    // bound it; 10 gives lengths 90 to 110.
    const int c = verification
                      ? clamp_tolerance(static_cast<int>(0.15 * L), params.p13 + 2, params.p14 + 10)
                      : clamp_tolerance(static_cast<int>(0.1 * L), params.p13, params.p14);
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
    if (first == n) {
      intervals_[L] = {0, -1};
      continue;
    }
    // ...and the last one short enough.
    int end = n - 1;
    while (end >= 0 && edges[end].length > hi) --end;
    // When no segment falls inside, end stops below first, as in {3, 2}, which reads as empty.
    intervals_[L] = {first, end};
  }
}

void TabelasSonda::prepareColumn(const OvTemplate& probe, int i, int a, int endTolerance,
                                 int minutiae) {
  const TemplateEdge& e = probe.edge(i);
  if (e.a >= minutiae || e.b >= minutiae || e.a == e.b) return;
  if (e.angle < 0 || e.angle >= kDirections) return;
  const int u = e.angle;

  // With a = 20, u = 10 pairs directly with k = 0 to 30 and, ends swapped, with k = 170 to 179: k
  // = 175 gives 15. For u = 170, k = 5 gives -15.
  for (int k = 0; k < kDirections; ++k) {
    if (std::abs(u - k) <= a) direct_[index(k, i)] = static_cast<int16_t>(u - k);
    if (u + a > 180 && k <= u + a - 180) inverted_[index(k, i)] = static_cast<int16_t>(u - 180 - k);
    // Where both inverted forms apply (k = u at a = 180) this one, 180, wins.
    if (u < a && k >= u - a + 180) inverted_[index(k, i)] = static_cast<int16_t>(u + 180 - k);
  }

  const int flag = ridgeRowOf(e.flag);
  // A count of 5 accepts rows 2 to 8; a missing count accepts them all. The last row, a reference
  // without a count, is set for every segment that gets here.
  const int lo = flag == kRidgeRows - 1 ? 0 : std::max(0, flag - 3);
  const int hi = flag == kRidgeRows - 1 ? kRidgeRows - 2 : std::min(kRidgeRows - 2, flag + 3);
  for (int r = lo; r <= hi; ++r) ridge_[index(r, i)] = 1;
  ridge_[index(kRidgeRows - 1, i)] = 1;

  // End angles are taken relative to the segment, so they survive rotation. For u = 30 and both
  // minutiae at 20, a1 is 350 and a2 is 170; a tolerance of 15 then wraps a1's window over 335 to
  // 359 and 0 to 5.
  const int a1 = positive_modulo(probe.minutia(e.a).angle - u, 360);
  const int a2 = positive_modulo(probe.minutia(e.b).angle - u - 180, 360);
  for (int d = -endTolerance; d <= endTolerance; ++d) {
    firstEnd_[index(positive_modulo(a1 + d, 360), i)] = 1;
    secondEnd_[index(positive_modulo(a2 + d, 360), i)] = 1;
  }
}
