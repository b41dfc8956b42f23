/*
 * Scores how well two minutiae records match by comparing their links, each joining two minutiae
 * with a length and two angles. Links of the first record fill a table keyed by binned length and
 * angles, and links of the second look up partners there. The candidate pairs vote on rotations;
 * for each peak a copy of the list is thinned, turned into a PairGraph and scored. The best
 * positive score and its result go back to the caller. cmatch_score runs the whole chain, while
 * cmatch_run expects an index already built from the same first record.
 */
#include "enrolment/PairMatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "enrolment/FixedTurn.h"
#include "enrolment/GeoTables.h"
#include "enrolment/MinutiaLinks.h"
#include "enrolment/PairGraph.h"
#include "enrolment/PairMatcherSteps.h"
#include "enrolment/Truncation.h"

namespace enrol {

namespace {

// With bins of 6 this gives 600 / 6 = 100 length bins; a second-record link of 600 or longer finds
// no candidates.
constexpr int kMaxLinkLength = 600;
constexpr int kLengthBinWidth = 6;
constexpr int kAngleBinWidth = 10;
constexpr int kAngleBins = 36;
constexpr int kEntriesPerKey = 5;
// An index of any caller stays within links of 65,535 px and 16 entries.
constexpr int kMaxLengthBins = 65535 / kLengthBinWidth + 1;
constexpr int kMaxEntriesPerKey = 16;
constexpr int kIndexPeaks = 3;
constexpr int kIndexThreshold = 2;
constexpr int kVoteCellWidth = 10;
// A peak's pairs get a translation vote only when more remain than this.
constexpr int kVoteAbovePairs = 100;
// A grid beyond this many cells would mean coordinates far outside any
// padded frame; such a box gets no vote.
constexpr int64_t kMaxVoteCells = 1 << 20;

// The histogram's scan needs this many bins around each scanned bin.
constexpr int kWindowReach = 3;
constexpr int kHistogramBins = 360;
constexpr int kPeakConfirmDistance = 6;
// Confirmed peaks stand at least 6 bins apart: no scan finds more.
constexpr int kMaxRotationPeaks = 64;

// First index of each key in a sorted (key, index) table: the lookups that
// recover a result's link pairs in the order the linear searches would give.
class FirstIndexTable {
 public:
  void add(uint64_t key, int32_t index) { entries_.emplace_back(key, index); }
  void seal() { std::sort(entries_.begin(), entries_.end()); }
  int32_t find(uint64_t key) const {
    // Entries sort by key, then index, so searching with the smallest possible index lands on the
    // lowest index added under the key. This holds only after seal has sorted the table.
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(key, std::numeric_limits<int32_t>::min()));
    return at != entries_.end() && at->first == key ? at->second : -1;
  }

 private:
  std::vector<std::pair<uint64_t, int32_t>> entries_;
};

uint64_t ends_key(int i, int j) {
  // The smaller end goes in the high half, so a link 3-8 and a link 8-3 share one key.
  return static_cast<uint64_t>(std::min(i, j)) << 32 | static_cast<uint32_t>(std::max(i, j));
}

uint64_t pair_key(int firstLink, int secondLink) {
  // The order counts here, as the two numbers belong to different records. Going through uint32_t
  // keeps a negative index from spreading sign bits over the upper half.
  return static_cast<uint64_t>(static_cast<uint32_t>(firstLink)) << 32 | static_cast<uint32_t>(secondLink);
}

// What mset_find_link answers, for every pair of ends at once.
FirstIndexTable link_table(const MinutiaeSet& set) {
  FirstIndexTable table;
  for (uint32_t l = 0; l < set.linkCount; ++l)
    table.add(ends_key(set.links[l].a, set.links[l].b), static_cast<int32_t>(l));
  table.seal();
  return table;
}

bool has_minutiae_and_links(const MinutiaeSet& set) { return set.minutiaCount > 0 && set.linkCount > 0; }

// Whether the pair names links of the records whose ends are minutiae of them.
bool pair_within(const LinkPair& p, const MinutiaeSet& first, const MinutiaeSet& second) {
  return p.firstLink >= 0 && static_cast<uint32_t>(p.firstLink) < first.linkCount && p.secondLink >= 0 &&
         static_cast<uint32_t>(p.secondLink) < second.linkCount &&
         link_ends_within(first, first.links[p.firstLink]) && link_ends_within(second, second.links[p.secondLink]);
}

int angle_bin(int angle) { return angle / kAngleBinWidth; }

// The 2 t + 1 bins around `centre`, wrapping 35 <-> 0; every bin once when
// the span covers the circle.
template <typename Visit>
void for_angle_bins(int centre, int tolerance, Visit visit) {
  if (tolerance < 0) return;
  // At a tolerance of 18 the walk below would take 37 steps over 36 bins and visit one twice,
  // entering a link twice in the same cell.
  if (tolerance >= kAngleBins / 2) {
    for (int b = 0; b < kAngleBins; ++b) visit(b);
    return;
  }
  // Centre 35 with tolerance 1 visits 34, 35 and 0.
  for (int b = centre - tolerance; b <= centre + tolerance; ++b) visit(positive_modulo(b, kAngleBins));
}

// The integer bins a float tolerance truncates to, within what any index can use.
int truncated_bins(float tolerance) { return truncate_within(tolerance, -1000, 1000); }

int windowed(const RotationHistogram& h, int i) {
  const auto& b = h.bins;
  // A count weighs 3 in the bin itself, 2 next to it and 1 two or three bins away. The caller must
  // keep i at least 3 away from either end of the array.
  return b[i - 3] + b[i - 2] + 2 * b[i - 1] + 3 * b[i] + 2 * b[i + 1] + b[i + 2] + b[i + 3];
}

void insert_peak(std::vector<RotationPeak>& peaks, int& filled, const RotationPeak& peak) {
  const int room = static_cast<int>(peaks.size());
  if (room == 0) return;
  if (filled == room) {
    // A full list takes a new peak only if it beats the last, lowest one; lowering `filled` then
    // lets the shift below overwrite that one.
    if (peak.value <= peaks[room - 1].value) return;
    --filled;
  }
  // Peaks stay sorted by falling value, and a new one goes behind its equals: 7 added to 9, 7
  // lands third, so the peak found first ranks higher.
  int at = 0;
  while (at < filled && peaks[at].value >= peak.value) ++at;
  for (int i = filled; i > at; --i) peaks[i] = peaks[i - 1];
  peaks[at] = peak;
  ++filled;
}

// Fills a gap with the last pair and tests the same index again, so removal is cheap but changes
// the order of the list. Node order in cmatch_build_result, and with it the settling of ties,
// follows that changed order.
template <typename Drop>
void remove_pairs_if(LinkPairList& list, Drop drop) {
  size_t i = 0;
  while (i < list.items.size()) {
    if (drop(list.items[i])) {
      list.items[i] = list.items.back();
      list.items.pop_back();
    } else {
      ++i;
    }
  }
}

int16_t mean_of(const std::vector<LinkPair>& pairs, int16_t LinkPair::*field) {
  int64_t sum = 0;
  for (const LinkPair& p : pairs) sum += p.*field;
  // The list must not be empty. The quotient is cut towards zero: a sum of -5 over 2 pairs gives
  // -2.
  return static_cast<int16_t>(sum / static_cast<int64_t>(pairs.size()));
}

// The spread penalty: (50 - V) / 20 truncated, when negative.
int64_t spread_penalty(const std::vector<LinkPair>& pairs, int16_t LinkPair::*field, int16_t mean) {
  double sum = 0;
  for (const LinkPair& p : pairs) {
    const double d = p.*field - mean;
    sum += d * d;
  }
  // V is the mean squared distance from the mean. Below 70 it costs nothing, while V = 150 gives
  // (50 - 150) / 20 = -5.
  const double penalty = std::trunc((50.0 - sum / static_cast<double>(pairs.size())) / 20.0);
  return penalty < 0 ? static_cast<int64_t>(penalty) : 0;
}

}  // namespace

MatchParams& cmatch_default_params(MatchParams& params) {
  // The method is the one setting that survives the reset, so it is saved around it.
  const int32_t method = params.method;
  params = MatchParams{};
  params.method = method;
  return params;
}

MatchParams consolidation_match_params() {
  MatchParams p;
  cmatch_default_params(p);
  p.maxRotation = 60;
  p.rotationTolerance = 20;
  p.linkWeight = 2;
  // Together with the link weight this rewards dense matches: 12 link pairs over 8 minutia pairs
  // start at 24 - 16 = 8, while equal numbers start at 0.
  p.minutiaWeight = -2;
  p.angleTolerance = 1;
  // Adds no length bins; the margin of a tenth that cmatch_build_link_index applies remains.
  p.lengthTolRatio = 0.0f;
  return p;
}

LinkPairList link_pair_list_new() {
  LinkPairList list;
  list.items.reserve(64);
  return list;
}

LinkPairList link_pair_list_copy(const LinkPairList& list) { return list; }

bool link_pair_list_push(LinkPairList& list, const LinkPair& pair) {
  // Once the list is full, later pairs are turned away, so those found first stay.
  if (list.count() >= LinkPairList::capacity) return false;
  list.items.push_back(pair);
  return true;
}

int link_pair_list_find(const LinkPairList& list, int firstLink, int secondLink, LinkPair* found) {
  for (size_t i = 0; i < list.items.size(); ++i) {
    if (list.items[i].firstLink == firstLink && list.items[i].secondLink == secondLink) {
      if (found != nullptr) *found = list.items[i];
      return static_cast<int>(i);
    }
  }
  // On a miss `found` keeps what it held.
  return -1;
}

void match_result_mean_weight(PairMatchResult& result) {
  double sum = 0;
  for (const LinkPair& p : result.linkPairs) sum += p.weight;
  // An empty list gives 0 and avoids dividing by zero.
  result.meanWeight = result.linkPairs.empty() ? 0.0f : static_cast<float>(sum / static_cast<double>(result.linkPairs.size()));
}

void rotation_histogram_add(RotationHistogram& histogram, int rotation) {
  if (rotation < -179 || rotation > 180) return;
  // Bin 0 holds -179 and bin 359 holds 180. Rotations outside that range are left out of count and
  // limits alike.
  ++histogram.bins[rotation + 179];
  histogram.lowRotation = static_cast<int16_t>(std::min<int>(histogram.lowRotation, rotation));
  histogram.highRotation = static_cast<int16_t>(std::max<int>(histogram.highRotation, rotation));
  ++histogram.count;
}

bool cmatch_build_link_index(LinkIndex& index, MinutiaeSet& set, int maxLength, int angleTolerance,
                             int lengthTolerance, int entriesPerKey) {
  if (!mset_link_angles(set)) return false;
  // The clamps here and below bound the table's size and the loops whatever the caller passes; a
  // negative length or entry count gives an empty table.
  const int lengthBins = std::clamp(maxLength / kLengthBinWidth, 0, kMaxLengthBins);
  const int entries = std::clamp(entriesPerKey, 0, kMaxEntriesPerKey);
  lengthTolerance = std::clamp(lengthTolerance, -kMaxLengthBins, kMaxLengthBins);
  // With 5 entries and 100 length bins this is 5 * 100 * 36 * 36 = 648,000 cells.
  const size_t size = static_cast<size_t>(entries) * lengthBins * kAngleBins * kAngleBins;
  if (index.cells.size() == size && index.lengthBins == lengthBins && index.angleBinsA == kAngleBins &&
      index.angleBinsB == kAngleBins) {
    // A table of the same size and shape is cleared just where the last build wrote. That is why
    // each store below must also be noted in `written`: a cell missing there would keep a link of
    // the previous record.
    for (size_t at : index.written) index.cells[at] = 0;
  } else {
    index.cells.assign(size, 0);
  }
  index.written.clear();
  index.angleBinsA = index.angleBinsB = kAngleBins;
  index.lengthBins = lengthBins;
  index.entriesPerKey = entries;
  // A cell holds the link's index plus one in 16 bits, with 0 meaning empty, so links from index
  // 65,535 on cannot be entered.
  const uint32_t enterable = std::min<uint32_t>(set.linkCount, std::numeric_limits<uint16_t>::max());
  for (uint32_t i = 0; i < enterable; ++i) {
    const MinutiaLink& link = set.links[i];
    if (!link_ends_within(set, link) || link.angleA >= 360 || link.angleB >= 360) continue;
    const int len = link.length;
    // A link of length 100 covers lengths 90 to 111, which are bins 15 to 18 before the tolerance
    // widens them; the ends are cut to the table.
    const int lowBin = std::max((len - len / 10) / kLengthBinWidth - lengthTolerance, 0);
    const int highBin = std::min((len + len / 10 + 1) / kLengthBinWidth + lengthTolerance, index.lengthBins - 1);
    const auto entry = static_cast<uint16_t>(i + 1);
    for (int l = lowBin; l <= highBin; ++l) {
      for_angle_bins(angle_bin(link.angleA), angleTolerance, [&](int a) {
        for_angle_bins(angle_bin(link.angleB), angleTolerance, [&](int b) {
          // Takes the first free entry, so a cell fills from 0 without gaps. When all are taken,
          // the link is left out of this cell and the earlier ones stay.
          for (int e = 0; e < index.entriesPerKey; ++e) {
            const size_t at = index.offset(e, l, a, b);
            if (index.cells[at] == 0) {
              index.cells[at] = entry;
              index.written.push_back(at);
              break;
            }
          }
        });
      });
    }
  }
  return true;
}

bool cmatch_candidate_pairs(LinkPairList& list, const MinutiaeSet& first, const MinutiaeSet& second,
                            const LinkIndex& index) {
  // The record is const here, so its link angles must have been made beforehand, as cmatch_run
  // does with mset_link_angles.
  if (!second.linkAnglesReady) return false;
  list = link_pair_list_new();
  for (uint32_t j = 0; j < second.linkCount; ++j) {
    const MinutiaLink& link = second.links[j];
    if (!link_ends_within(second, link) || link.angleA >= 360 || link.angleB >= 360) continue;
    // The tolerances were spent when the index was filled, so one exact bin is enough: a length of
    // 110 looks in bin 18, where a first-record link of length 100 was entered too.
    const int lengthBin = link.length / kLengthBinWidth;
    if (lengthBin >= index.lengthBins) continue;
    const int a = angle_bin(link.angleA), b = angle_bin(link.angleB);
    for (int e = 0; e < index.entriesPerKey; ++e) {
      const uint16_t cell = index.cell(e, lengthBin, a, b);
      // Cells fill without gaps, so the first empty entry ends the search.
      if (cell == 0) break;
      const int i = cell - 1;
      // Guards the access below in case the index was built from a record with more links than
      // this one.
      if (static_cast<uint32_t>(i) >= first.linkCount) continue;
      LinkPair pair;
      pair.firstLink = i;
      pair.secondLink = static_cast<int32_t>(j);
      pair.rotation = static_cast<int16_t>(first.links[i].direction - link.direction);
      link_pair_list_push(list, pair);
    }
  }
  return true;
}

void cmatch_rotation_peaks(RotationHistogram& histogram, const LinkPairList& list, int peakCount,
                           int threshold) {
  histogram = RotationHistogram{};
  // The number of places is fixed here. Those without a peak keep a default RotationPeak, and
  // run_peak_slots runs them as well.
  histogram.peaks.assign(static_cast<size_t>(std::clamp(peakCount, 0, kMaxRotationPeaks)), RotationPeak{});
  for (const LinkPair& p : list.items) rotation_histogram_add(histogram, p.rotation);
  // The first 6 bins are repeated behind the last, so a window centred on bin 362 reads up to bin
  // 365 and sees the counts of bins 0 to 5.
  for (int i = 0; i < 2 * kWindowReach; ++i) histogram.bins[kHistogramBins + i] = histogram.bins[i];

  int start = std::max(0, histogram.lowRotation + 179);
  int end = std::min(histogram.highRotation + 179, kHistogramBins - 1);
  // Bins 0 to 2 lack neighbours on their left. When the range starts there, the scan covers 3 to
  // 362 instead, and bins 360 to 362 stand in for them.
  if (start < kWindowReach) {
    start = kWindowReach;
    end = kHistogramBins + kWindowReach - 1;
  }
  int candidate = -1, candidateBin = 0, filled = 0;
  for (int i = start; i <= end; ++i) {
    const int value = windowed(histogram, i);
    // With a threshold of 2 a value must exceed 6. An equal later value does not replace the
    // candidate, so the first bin of a plateau is kept.
    if (value > 3 * threshold && value > candidate) {
      candidate = value;
      candidateBin = i;
    } else if (candidate != -1 && i - candidateBin >= kPeakConfirmDistance) {
      // A bin past the wrap also gives back a full turn: 361 becomes 361 - 539 = -178, the same as
      // bin 1 with 1 - 179.
      const int rotation = candidateBin - (candidateBin >= kHistogramBins ? 539 : 179);
      insert_peak(histogram.peaks, filled, {static_cast<int16_t>(rotation), candidate});
      // Lets the scan look for the next peak, which may be lower than the one just recorded.
      candidate = -1;
    }
  }
}

void cmatch_filter_rotation(LinkPairList& list, int peakRotation, int tolerance) {
  int p = peakRotation;
  if (p > 179) p -= 360;
  if (p < -180) p += 360;
  remove_pairs_if(list, [p, tolerance](const LinkPair& pair) { return std::abs(pair.rotation - p) > tolerance; });
}

void cmatch_pair_translations(LinkPair* pairs, size_t count, const MinutiaeSet& first,
                              const MinutiaeSet& second, int rotation, const GeoTables& trig) {
  const FixedTurn turn = fixed_turn(trig, rotation);
  const int64_t hw = (int64_t{second.maxX} - second.minX) / 2;
  const int64_t hh = (int64_t{second.maxY} - second.minY) / 2;
  // Each second-record minutia is turned once.
  std::vector<SetPoint> turned(second.minutiaCount);
  std::vector<uint8_t> done(second.minutiaCount, 0);
  for (size_t k = 0; k < count; ++k) {
    LinkPair& p = pairs[k];
    // A pair that names links or minutiae outside the records keeps the translation it had.
    if (!pair_within(p, first, second)) continue;
    const MinutiaLink& l1 = first.links[p.firstLink];
    const int s = second.links[p.secondLink].a;
    if (!done[s]) {
      const int64_t x = second.minutiae[s].x - hw, y = second.minutiae[s].y - hh;
      turned[s].x = static_cast<int16_t>(hw + floor_shift8(turn.cosine * x + turn.sine * y));
      turned[s].y = static_cast<int16_t>(hh + floor_shift8(turn.cosine * y - turn.sine * x));
      done[s] = 1;
    }
    // In a swapped pair, end a of the second link corresponds to end b of the first, so the
    // translation is measured to that minutia.
    const Minutia& partner = first.minutiae[p.swapped ? l1.b : l1.a];
    p.dx = static_cast<int16_t>(partner.x - turned[s].x);
    p.dy = static_cast<int16_t>(partner.y - turned[s].y);
  }
}

void cmatch_translation_vote(TranslationVote& vote, LinkPairList& list, const MinutiaeSet& first,
                             const MinutiaeSet& second, int rotation, int peakCount, int threshold,
                             const GeoTables& trig) {
  vote = TranslationVote{};
  // There is at least one place even for a peakCount of 0, because filter_peak_slot reads peaks[0]
  // without asking whether a peak was found.
  vote.peaks.assign(static_cast<size_t>(std::max(peakCount, 1)), TranslationPeak{});
  // Must come before the vote, which reads the dx and dy it fills in.
  cmatch_pair_translations(list.items.data(), list.items.size(), first, second, rotation, trig);
  // Twice the larger extent leaves room for negative translations: a largest x of 400 gives 800 /
  // 10 = 80 columns, with zero in the middle.
  const int64_t cols = 2 * int64_t{std::max(first.maxX, second.maxX)} / kVoteCellWidth;
  const int64_t rows = 2 * int64_t{std::max(first.maxY, second.maxY)} / kVoteCellWidth;
  // Each factor is tested before the product, so the product cannot overflow. On this return the
  // list keeps all its pairs.
  if (cols > kMaxVoteCells || rows > kMaxVoteCells || cols * rows > kMaxVoteCells) return;
  vote.cols = static_cast<int32_t>(cols);
  vote.rows = static_cast<int32_t>(rows);
  vote.grid.assign(static_cast<size_t>(std::max(vote.cols, 0)) * static_cast<size_t>(std::max(vote.rows, 0)), 0);
  // The lower limits start at the far end so that the first vote pulls them in.
  vote.minCol = vote.cols;
  vote.minRow = vote.rows;
  remove_pairs_if(list, [&vote](const LinkPair& p) {
    // With 80 columns a dx of 35 falls in column 3 + 40 = 43. The division cuts towards zero, so
    // -9 to 9 share the middle column.
    const int col = p.dx / kVoteCellWidth + vote.cols / 2;
    const int row = p.dy / kVoteCellWidth + vote.rows / 2;
    // Returning true removes the pair, so the filter both counts votes and discards pairs that
    // fall outside the grid.
    if (col < 0 || col >= vote.cols || row < 0 || row >= vote.rows) return true;
    uint8_t& cell = vote.grid[static_cast<size_t>(row) * vote.cols + col];
    // A cell is one byte; it stops at 255, as wrapping to 0 would wipe out the strongest cell.
    if (cell < 255) ++cell;
    vote.minCol = std::min(vote.minCol, col);
    vote.maxCol = std::max(vote.maxCol, col);
    vote.minRow = std::min(vote.minRow, row);
    vote.maxRow = std::max(vote.maxRow, row);
    ++vote.count;
    return false;
  });

  auto at = [&vote](int col, int row) { return static_cast<int>(vote.grid[static_cast<size_t>(row) * vote.cols + col]); };
  // Starting here means a weak cell never wins: with a threshold of 2 the weighted sum must exceed
  // 6.
  int best = 3 * threshold;
  // The scanned cells lie inside the box of cells that got votes, so the neighbours read below are
  // always in the grid.
  for (int row = vote.minRow + 1; row <= vote.maxRow - 2; ++row) {
    for (int col = vote.minCol + 1; col <= vote.maxCol - 2; ++col) {
      int value = 3 * at(col, row);
      for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
          if (dr != 0 || dc != 0) value += at(col + dc, row + dr);
      if (value > best) {
        best = value;
        // Turns the cell back into pixels: column 43 of 80 gives (43 - 40) * 10 = 30, so the peak
        // is only as fine as a cell.
        vote.peaks[0] = {static_cast<int16_t>((col - vote.cols / 2) * kVoteCellWidth),
                         static_cast<int16_t>((row - vote.rows / 2) * kVoteCellWidth), static_cast<uint32_t>(value)};
        vote.found = 1;
      }
    }
  }
}

void cmatch_filter_translation(LinkPairList& list, int dx, int dy, int radiusSquared) {
  remove_pairs_if(list, [=](const LinkPair& p) {
    // Needs 64 bits: two 16-bit translations can differ by 60,000, whose square of 3,600,000,000
    // does not fit in an int.
    const int64_t ex = std::abs(p.dx - dx), ey = std::abs(p.dy - dy);
    return ex * ex + ey * ey > radiusSquared;
  });
}

void cmatch_build_result(PairMatchResult& result, const LinkPairList& list, const MinutiaeSet& first,
                         const MinutiaeSet& second, const GeoTables& trig) {
  result = PairMatchResult{};
  PairGraph graph(list.count(), static_cast<int>(first.minutiaCount), static_cast<int>(second.minutiaCount));
  for (const LinkPair& p : list.items) {
    if (!pair_within(p, first, second)) continue;
    const MinutiaLink& l1 = first.links[p.firstLink];
    const MinutiaLink& l2 = second.links[p.secondLink];
    // An unswapped pair matches a with a and b with b; a swapped one crosses the ends of the
    // second link.
    const int x = graph.nodeFor(l1.a, p.swapped ? l2.b : l2.a);
    const int y = graph.nodeFor(l1.b, p.swapped ? l2.a : l2.b);
    graph.join(x, y);
  }
  graph.addSupport();
  graph.resolveConflicts();
  graph.formGroups();
  // No group means that no pair was usable or every node lost a minutia; the result then stays
  // empty and scores 0.
  if (graph.largestGroup() < 0) return;
  const PairGroup& largest = graph.groups()[graph.largestGroup()];
  result.minutiaPairCount = static_cast<uint32_t>(largest.size);
  // Each edge is entered at both of its nodes, so 14 entries are 7 link pairs.
  result.linkPairCount = static_cast<uint32_t>(largest.entryCount / 2);
  if (result.linkPairCount == 0) return;

  graph.keepLargestGroup();
  const std::vector<PairNode>& nodes = graph.nodes();
  for (const PairNode& node : nodes)
    if (!node.excluded) result.minutiaPairs.push_back({node.first, node.second});

  // Each join inside the group gives back the list's first pair of the links
  // that join its minutiae. With two links between the same minutiae that
  // pair may not exist; such a join adds nothing.
  const FirstIndexTable firstLinks = link_table(first), secondLinks = link_table(second);
  FirstIndexTable pairs;
  for (size_t k = 0; k < list.items.size(); ++k)
    pairs.add(pair_key(list.items[k].firstLink, list.items[k].secondLink), static_cast<int32_t>(k));
  pairs.seal();
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].excluded) continue;
    for (int32_t e = nodes[i].adjacencyHead; e >= 0; e = graph.entries()[e].next) {
      const int32_t j = graph.entries()[e].node;
      // The edge is met from both ends; taking it just from the higher node keeps the pair from
      // being added twice.
      if (static_cast<size_t>(j) >= i || nodes[j].excluded) continue;
      const int32_t f = firstLinks.find(ends_key(nodes[i].first, nodes[j].first));
      const int32_t s = secondLinks.find(ends_key(nodes[i].second, nodes[j].second));
      const int32_t k = f < 0 || s < 0 ? -1 : pairs.find(pair_key(f, s));
      if (k >= 0) result.linkPairs.push_back(list.items[k]);
    }
  }
  // Replaces the count taken from the graph with the number of pairs recovered, which the means
  // below divide by.
  result.linkPairCount = static_cast<uint32_t>(result.linkPairs.size());
  if (result.linkPairs.empty()) return;
  // Must be set first: the translations are measured after turning by this mean, and only then can
  // dx and dy be averaged.
  result.rotation = mean_of(result.linkPairs, &LinkPair::rotation);
  cmatch_pair_translations(result.linkPairs.data(), result.linkPairs.size(), first, second, result.rotation, trig);
  result.dx = mean_of(result.linkPairs, &LinkPair::dx);
  result.dy = mean_of(result.linkPairs, &LinkPair::dy);
}

int cmatch_score_result(const PairMatchResult& result, const MinutiaeSet& first, const MinutiaeSet& second,
                        int linkWeight, int minutiaWeight) {
  if (result.linkPairCount == 0 || result.linkPairs.empty()) return 0;
  const int64_t n = result.linkPairCount, m = result.minutiaPairCount;
  const int64_t fewer = std::min(first.minutiaCount, second.minutiaCount);
  int64_t score = linkWeight * n + minutiaWeight * m;
  score += spread_penalty(result.linkPairs, &LinkPair::rotation, result.rotation);
  score += spread_penalty(result.linkPairs, &LinkPair::dx, result.dx);
  score += spread_penalty(result.linkPairs, &LinkPair::dy, result.dy);
  // Up to 10 points for the share of the smaller record that was paired: 12 of 30 minutiae add 120
  // / 30 = 4.
  if (fewer > 0) score += 10 * m / fewer;
  // Penalties can push the sum below zero; it is then reported as 0, the same as no match.
  return static_cast<int>(std::clamp<int64_t>(score, 0, std::numeric_limits<int>::max()));
}

void filter_peak_slot(LinkPairList& slot, int rotation, int voteThreshold, const MinutiaeSet& first,
                      const MinutiaeSet& second, const MatchParams& params, const GeoTables& trig) {
  cmatch_filter_rotation(slot, rotation, static_cast<int16_t>(params.rotationTolerance));
  if (slot.count() <= kVoteAbovePairs) return;
  TranslationVote vote;
  cmatch_translation_vote(vote, slot, first, second, rotation, 1, voteThreshold, trig);
  cmatch_filter_translation(slot, vote.peaks[0].dx, vote.peaks[0].dy, static_cast<uint16_t>(params.translationRadiusSq));
}

int run_peak_slots(const LinkPairList& candidates, const std::vector<RotationPeak>& peaks, int voteThreshold,
                   const MinutiaeSet& first, const MinutiaeSet& second, const MatchParams& params,
                   const GeoTables& trig, std::unique_ptr<PairMatchResult>& best) {
  int bestScore = 0;
  for (const RotationPeak& peak : peaks) {
    // Filtering removes pairs, so every peak starts from its own copy of the full candidate list.
    LinkPairList slot = link_pair_list_copy(candidates);
    filter_peak_slot(slot, peak.rotation, voteThreshold, first, second, params, trig);
    if (slot.count() < params.minPairs) continue;
    auto result = std::make_unique<PairMatchResult>();
    cmatch_build_result(*result, slot, first, second, trig);
    const int score = cmatch_score_result(*result, first, second, params.linkWeight, params.minutiaWeight);
    // A tie keeps the earlier result, and peaks come strongest first. A score of 0 never replaces
    // anything, so `best` stays null when no peak scores.
    if (score > bestScore) {
      bestScore = score;
      best = std::move(result);
    }
  }
  return bestScore;
}

int cmatch_run(const LinkIndex& index, MinutiaeSet& first, MinutiaeSet& second,
               std::unique_ptr<PairMatchResult>& result, const MatchParams& params,
               std::unique_ptr<LinkPairList>& candidates) {
  // Both outputs are cleared before the first return, so a failed call cannot leave an earlier
  // match behind.
  result.reset();
  candidates.reset();
  if (!has_minutiae_and_links(first) || !has_minutiae_and_links(second)) return 0;
  auto list = std::make_unique<LinkPairList>();
  if (!mset_link_angles(second) || !cmatch_candidate_pairs(*list, first, second, index)) return 0;
  const GeoTables& trig = geo_shared_trig_table();
  RotationHistogram histogram;
  cmatch_rotation_peaks(histogram, *list, kIndexPeaks, kIndexThreshold);
  const int score = run_peak_slots(*list, histogram.peaks, kIndexThreshold, first, second, params, trig, result);
  // Handed over unfiltered, since each peak worked on a copy, and also when the score is 0.
  candidates = std::move(list);
  return score;
}

bool build_match_index(LinkIndex& index, MinutiaeSet& first, const MatchParams& params) {
  return cmatch_build_link_index(index, first, kMaxLinkLength, params.angleTolerance,
                                 truncated_bins(params.lengthTolRatio), kEntriesPerKey);
}

int cmatch_score(MinutiaeSet& first, MinutiaeSet& second, const MatchParams& params,
                 std::unique_ptr<PairMatchResult>& result, LinkIndex* index) {
  result.reset();
  LinkIndex own;
  // A caller's index is refilled on each call but keeps its table, which cmatch_build_link_index
  // can then clear cheaply; without one, a local index lives just for this call.
  LinkIndex& used = index != nullptr ? *index : own;
  if (!build_match_index(used, first, params)) return 0;
  std::unique_ptr<LinkPairList> candidates;
  return cmatch_run(used, first, second, result, params, candidates);
}

}  // namespace enrol
