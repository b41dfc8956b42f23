#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "enrolment/MinutiaeSet.h"

namespace enrol {

struct GeoTables;

// The consolidation library's own matcher of two records: candidate pairs of
// corresponding links from an index over the first record's links, a rotation
// histogram, a translation vote, and a graph of minutia correspondences whose
// largest connected group is scored.
//
// Throughout, "first" is the first argument of a match and "second" the
// second. A found rotation and translation carry the second record onto the
// first: a second-record point turned by `rotation` degrees (counter-clockwise
// in the picture, y down, in integer steps: sine and cosine scaled by 256)
// about the centre ((maxX - minX) / 2, (maxY - minY) / 2) of the second's box
// (half its extents, not its midpoint) and then moved by (dx, dy) lands on its
// first-record partner. So when the second record is the first turned by t
// degrees counter-clockwise, the rotation is about -t.
//
// A match keeps no state between calls; everything it allocates belongs to
// the call or to the caller. It fills in the link angles of both records once
// (mset_link_angles), so two threads must not match one record at the same
// time unless its angles were computed before.

// Settings of one match. The first thirteen mirror p4 to p16 of the
// comparison engine's parameters. The indexed path reads rotationTolerance,
// translationRadiusSq, minPairs, linkWeight, minutiaWeight, angleTolerance and
// lengthTolRatio; the exhaustive driver reads more (see each field).
struct MatchParams {
  int32_t scoreThreshold = 25;         // not read here
  int32_t maxRotation = 180;           // exhaustive: half-width of the link direction window
  int32_t maxTranslationSq = 90000;    // not read here
  int32_t rotationTolerance = 45;      // degrees around a rotation peak (read as 16-bit)
  int32_t translationRadiusSq = 2000;  // squared pixels around the translation peak (read as u16)
  int32_t rotationPeakMin = 2;         // not read here
  int32_t translationPeakMin = 2;      // not read here
  int32_t angleWindow = 15;            // not read here
  int32_t minPairs = 2;                // fewest link pairs for a peak to be scored
  int32_t lengthTolMin = 5;            // not read here
  int32_t lengthTolMax = 12;           // not read here
  int32_t linkWeight = 2;              // score per matched link pair
  int32_t minutiaWeight = -2;          // score per matched minutia pair
  float angleWeight = 0.4f;            // exhaustive: weight of each end-angle similarity
  float lengthWeight = 0.2f;           // exhaustive: weight of the length similarity
  float ridgeCountWeight = 0.0f;       // exhaustive: weight of the ridge-count similarity
  int32_t angleTolerance = 15;         // index: 10-degree bins each side; piecewise: full similarity
  int32_t angleZeroDiff = 32;          // exhaustive: angle difference of zero similarity
  float lengthTolRatio = 0.11f;        // index: truncated, extra length bins; piecewise: full-similarity ratio
  float lengthZeroRatio = 0.35f;       // exhaustive: length ratio of zero similarity
  int32_t ridgeCountFullDiff = 2;      // piecewise
  int32_t ridgeCountZeroDiff = 3;      // exhaustive
  float similarityThreshold = 0.8f;    // exhaustive: a candidate needs a greater similarity
  int32_t peakCount = 5;               // exhaustive driver: rotation peaks tried
  uint8_t bothOrientations = 0;        // exhaustive: also try first links end for end
  int32_t method = 0;                  // cmatch_match: 2 indexed, 0 quadratic, else piecewise
};

// Writes the defaults above into every field but `method`; returns params.
MatchParams& cmatch_default_params(MatchParams& params);

// The settings a consolidation matches with: the defaults, then maxRotation
// 60, rotationTolerance 20, linkWeight 2, minutiaWeight -2, angleTolerance 1
// and lengthTolRatio 0 (one angle bin each side, no extra length bins).
MatchParams consolidation_match_params();

// A candidate correspondence of a first-record link and a second-record link.
struct LinkPair {
  int32_t firstLink = 0;
  int32_t secondLink = 0;
  uint8_t swapped = 0;   // 1: end a of the first link matches end b of the second
  int16_t rotation = 0;  // direction of the first link - direction of the second
  int16_t dx = 0;        // translation at a given rotation; 0 until computed
  int16_t dy = 0;
  float weight = 1.0f;   // similarity (1 from the index)
};

// Candidate pairs, at most `capacity`; a pair pushed beyond it is dropped.
// Removal moves the last pair into the freed place.
struct LinkPairList {
  static constexpr int32_t capacity = 10000;
  std::vector<LinkPair> items;
  float meanWeight = 0.0f;  // set by the exhaustive generators

  int32_t count() const { return static_cast<int32_t>(items.size()); }
};

LinkPairList link_pair_list_new();
LinkPairList link_pair_list_copy(const LinkPairList& list);
bool link_pair_list_push(LinkPairList& list, const LinkPair& pair);
// Index of the first pair of the two links (its copy into *found), or -1.
int link_pair_list_find(const LinkPairList& list, int firstLink, int secondLink, LinkPair* found);

// A matched minutia: its index in the first and in the second record.
struct MinutiaPair {
  int32_t first = 0;
  int32_t second = 0;
};

// What a match found; owned by the caller.
struct PairMatchResult {
  int16_t rotation = 0;  // mean of the link pairs' rotations, truncated (see above)
  int16_t dx = 0;        // mean translation of the link pairs at `rotation`
  int16_t dy = 0;
  uint32_t minutiaPairCount = 0;  // nodes of the largest group
  uint32_t linkPairCount = 0;     // link pairs recovered inside it
  std::vector<LinkPair> linkPairs;
  // In node order: the order in which the candidate list first met each
  // correspondence. Empty when linkPairCount is 0.
  std::vector<MinutiaPair> minutiaPairs;
  float meanWeight = 0.0f;  // set only by match_result_mean_weight
};

// Mean weight of the result's link pairs into meanWeight.
void match_result_mean_weight(PairMatchResult& result);

// Index over the links of one record: per (length bin of 6 px, bin of end
// angle A, bin of end angle B, both 10 degrees) up to entriesPerKey link
// numbers plus 1 (0 empty). Reusable: building it again clears only the cells
// the last build wrote, so one index (about 1.3 MB at the matcher's sizes)
// may serve every match of a consolidation.
struct LinkIndex {
  int32_t angleBinsA = 36;
  int32_t angleBinsB = 36;
  int32_t lengthBins = 0;
  int32_t entriesPerKey = 0;
  std::vector<uint16_t> cells;  // [entry][length bin][bin of A][bin of B]
  std::vector<size_t> written;  // cells the last build filled

  size_t offset(int entry, int lengthBin, int binA, int binB) const {
    return ((static_cast<size_t>(entry) * lengthBins + lengthBin) * angleBinsA + binA) * angleBinsB + binB;
  }
  uint16_t cell(int entry, int lengthBin, int binA, int binB) const { return cells[offset(entry, lengthBin, binA, binB)]; }
};

struct RotationPeak {
  int16_t rotation = 0;
  int32_t value = 0;
};

// Rotations -179..180 in bins 0..359 (bin = rotation + 179); bins 360..365
// receive copies of bins 0..5 so a peak search may wrap.
struct RotationHistogram {
  std::array<int16_t, 366> bins{};
  int16_t lowRotation = 181;
  int16_t highRotation = -180;
  int16_t count = 0;
  std::vector<RotationPeak> peaks;  // by falling value; empty slots (0, 0)
};

// One rotation into the histogram, keeping the range and the count.
// Rotations outside -179..180 are not counted.
void rotation_histogram_add(RotationHistogram& histogram, int rotation);

struct TranslationPeak {
  int16_t dx = 0;
  int16_t dy = 0;
  uint32_t value = 0;
};

// Votes of the pairs' translations in cells of 10 px, grid centred on (0, 0).
struct TranslationVote {
  std::vector<uint8_t> grid;  // rows x cols, each saturating at 255
  int32_t minCol = 0, maxCol = -1, minRow = 0, maxRow = -1;  // bounds of voted cells
  int32_t cols = 0;
  int32_t rows = 0;
  int32_t count = 0;  // votes cast
  int16_t found = 0;  // 1 when a peak was found
  std::vector<TranslationPeak> peaks;
};

// The library's match: indexes the first record's links (maximum length 600,
// angleTolerance bins, truncated lengthTolRatio bins, 5 entries per key),
// runs cmatch_run and returns the best score (0 or more). `result` receives
// the best result, or null when no peak scored above 0 (then the score itself
// is what the caller has). `index`, when given, is reused for the match.
int cmatch_score(MinutiaeSet& first, MinutiaeSet& second, const MatchParams& params,
                 std::unique_ptr<PairMatchResult>& result, LinkIndex* index = nullptr);

// A match over a built index of the first record: candidates, three rotation
// peaks and, per peak, the filters, the graph and the score. `candidates`
// receives the candidate list, or null when a record has no minutiae or no
// links (then the score is 0 and the result null).
int cmatch_run(const LinkIndex& index, MinutiaeSet& first, MinutiaeSet& second,
               std::unique_ptr<PairMatchResult>& result, const MatchParams& params,
               std::unique_ptr<LinkPairList>& candidates);

// Enters every link of the record (after computing its link angles; false
// when that fails). A link of length len goes into length bins
// (len - len/10)/6 - lengthTolerance .. (len + len/10 + 1)/6 + lengthTolerance
// that lie below maxLength / 6, and into the angle bins within
// angleTolerance of its own (wrapping 35 <-> 0), while the cell has room.
// Links whose ends are not among the record's minutiae are not entered.
bool cmatch_build_link_index(LinkIndex& index, MinutiaeSet& set, int maxLength, int angleTolerance,
                             int lengthTolerance, int entriesPerKey);

// For every second-record link in order, the first-record links in its cell
// (length / 6, A / 10, B / 10), in entry order, as pairs with rotation
// d1 - d2. False when the second record has no link angles.
bool cmatch_candidate_pairs(LinkPairList& list, const MinutiaeSet& first, const MinutiaeSet& second,
                            const LinkIndex& index);

// Histogram of the pairs' rotations and its peakCount highest peaks whose
// windowed value (taps 1 1 2 3 2 1 1) exceeds 3 x threshold.
void cmatch_rotation_peaks(RotationHistogram& histogram, const LinkPairList& list, int peakCount,
                           int threshold);

// Keeps the pairs whose rotation lies within tolerance of the peak, brought
// into -180..179 (the difference is not folded).
void cmatch_filter_rotation(LinkPairList& list, int peakRotation, int tolerance);

// Computes the pairs' translations at the rotation and votes them; pairs that
// fall outside the grid (2 x the larger maxX by 2 x the larger maxY, in 10 px
// cells) are removed. One peak is searched: the first window (3 x centre + 8
// neighbours) above 3 x threshold and above every earlier one. A box too large
// for a sensible grid gets no vote (no peak, no pair removed).
void cmatch_translation_vote(TranslationVote& vote, LinkPairList& list, const MinutiaeSet& first,
                             const MinutiaeSet& second, int rotation, int peakCount, int threshold,
                             const GeoTables& trig);

// Keeps the pairs whose translation lies within the squared radius of (dx, dy).
void cmatch_filter_translation(LinkPairList& list, int dx, int dy, int radiusSquared);

// dx and dy of each pair at the rotation: second-record end a turned about
// the second's half extents, subtracted from its first-record partner (end a
// of the first link, end b when swapped).
void cmatch_pair_translations(LinkPair* pairs, size_t count, const MinutiaeSet& first,
                              const MinutiaeSet& second, int rotation, const GeoTables& trig);

// The correspondence graph of the pairs and its largest group into `result`
// (replacing what it held); rotation and translation are the link pairs'
// means.
void cmatch_build_result(PairMatchResult& result, const LinkPairList& list, const MinutiaeSet& first,
                         const MinutiaeSet& second, const GeoTables& trig);

// linkWeight x L + minutiaWeight x M + the spread penalties of rotation, dx
// and dy + trunc(10 M / min(n1, n2)), at least 0; 0 without link pairs.
int cmatch_score_result(const PairMatchResult& result, const MinutiaeSet& first, const MinutiaeSet& second,
                        int linkWeight, int minutiaWeight);

// Offered besides the library's path.

// Score-only entry: method 2 the indexed path, else the exhaustive driver.
// Stores the score; 2, or 0 when a record had no minutiae or no links.
int cmatch_match(MinutiaeSet& first, MinutiaeSet& second, int& score, const MatchParams& params);

// Candidates from comparing every link pair (method 0 quadratic similarities,
// else piecewise), then the peak loop over peakCount peaks with minPairs as
// the histogram and vote threshold. `recount` receives cmatch_recount of the
// best alignment, or 0.
int cmatch_run_exhaustive(MinutiaeSet& first, MinutiaeSet& second, std::unique_ptr<PairMatchResult>& result,
                          const MatchParams& params, std::unique_ptr<LinkPairList>& candidates, int& recount);

// The exhaustive generators; false when either record lacks link angles.
bool cmatch_candidates_quadratic(LinkPairList& list, MinutiaeSet& first, MinutiaeSet& second,
                                 const MatchParams& params);
bool cmatch_candidates_piecewise(LinkPairList& list, MinutiaeSet& first, MinutiaeSet& second,
                                 const MatchParams& params);

// 1 up to `full`, falling linearly to 0 at `zero`.
float cmatch_ramp(float delta, float full, float zero);

// Agreement of two records at an alignment of the second onto the first,
// counted on copies (the records are left as they are): the second turned
// and moved, both cut to the intersection of their boxes, then each first
// minutia takes the untaken second minutiae within 15 px and 15 degrees.
int cmatch_recount(const MinutiaeSet& first, const MinutiaeSet& second, int rotation, int dx, int dy,
                   const GeoTables& trig);

}  // namespace enrol
