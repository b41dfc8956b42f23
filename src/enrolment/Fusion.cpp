/*
 * Fuses several samples of one finger into one record by ranking them, taking the first in rank as
 * the reference and merging the others into a growing copy of it. Each merge aligns a sample to
 * the accumulated record, marks which minutiae lie in the common area, averages the paired ones
 * and carries the rest over. The counters hits and seen travel through all merges, and the final
 * selection uses them to drop poorly supported minutiae. Both public consolidations share this
 * path and differ in match parameters and selection. Links are rebuilt after every merge, since
 * the next match runs against the new record.
 */
#include "enrolment/Fusion.h"

#include <algorithm>
#include <cmath>

#include "enrolment/Alignment.h"
#include "enrolment/FloatMatrix.h"
#include "enrolment/GeoTables.h"
#include "enrolment/MinutiaLinks.h"
#include "templates/GeometryMath.h"

namespace enrol {

namespace {

// Written over a cell once it has been picked, so later searches along the row pass it by. Table
// values must stay above it for the order to name each sample once.
constexpr float kUnrankedCell = -9999.0f;
// Links of every fused record: Delaunay sides, diagonals, 8 nearest, 4 px apart.
constexpr int kFusedNearest = 8;
constexpr int kFusedMinLinkLength = 4;
constexpr uint32_t kAltMinutiaRoom = 200;
// Just under one half, so a minutia found in 1 of 2 views (0.5) passes the strict comparison while
// 2 of 5 (0.4) does not.
constexpr float kAltKeepRatio = 0.49f;
constexpr int kAltKeepQuality = 2;

// The operands are promoted to int, so 200 + 100 reaches the limit as 300 and gives 255 instead of
// wrapping to 44.
uint8_t add_saturating(uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::min(255, a + b)); }

ByteImagePtr clone_or_null(const ByteImage* image) { return ByteImagePtr(image ? img_clone(*image) : nullptr); }

// The averaged minutia of a pair (c of the aligned sample, a accumulated).
Minutia averaged(const Minutia& c, const Minutia& a) {
  // Hits are the weights, so a position confirmed often moves little: accumulated x = 100 with 3
  // hits and a new x = 104 with 1 hit give 404 / 4 = 101. The floor of 1 avoids a division by zero
  // when neither side has hits.
  const int hC = c.hits, hA = a.hits, k = std::max(hC + hA, 1);
  Minutia m;
  // Rounded: truncating every merge's mean would creep toward the origin by
  // about half a pixel per merge.
  m.x = static_cast<int16_t>(std::lround(static_cast<double>(a.x * hA + c.x * hC) / k));
  m.y = static_cast<int16_t>(std::lround(static_cast<double>(a.y * hA + c.y * hC) / k));
  m.direction = static_cast<int16_t>(fusion_mean_direction(c.direction, hC, a.direction, hA));
  m.quality = static_cast<uint8_t>((c.quality * hC + a.quality * hA) / k);
  m.hits = add_saturating(c.hits, a.hits);
  m.seen = add_saturating(c.seen, a.seen);
  for (size_t t = 0; t < m.votes.size(); ++t) m.votes[t] = add_saturating(c.votes[t], a.votes[t]);
  // Follows the vote loop because the type is decided from the summed votes of both sides.
  m.type = fusion_voted_type(m);
  return m;
}

// Adds the minutiae of a record that no pair took, the overlap counted in.
void add_unpaired(MinutiaeSet& into, MinutiaeSet& from) {
  for (uint32_t i = 0; i < from.minutiaCount; ++i) {
    Minutia& m = from.minutiae[i];
    // The other side covered this place without finding the minutia, so seen grows and hits does
    // not: 1 of 1 becomes 1 of 2. This falling ratio is what the final selection tests.
    if (m.inside) m.seen = add_saturating(m.seen, 1);
    m.inside = 0;
    if (!m.matched) mset_add_minutia(into, m, kFusedDuplicateRadius);
  }
}

int most_minutiae(const std::vector<MinutiaeSet*>& samples) {
  int best = 0;
  for (size_t s = 1; s < samples.size(); ++s) {
    // The strict comparison lets the earliest sample win a tie.
    if (samples[s]->minutiaCount > samples[best]->minutiaCount) best = static_cast<int>(s);
  }
  return best;
}

// Where the reference sample shows ridges: its region mask, or without one
// the hull of its minutiae, its sides included (they are its own minutiae).
class ReferenceRegion {
 public:
  // The hull is computed only when there is no mask; with a mask it stays empty and is never
  // consulted.
  ReferenceRegion(const MinutiaeSet& reference, const ByteImage* mask)
      : mask_(mask), hull_(mask ? std::vector<PackedPos>() : mset_hull(reference)) {}
  bool contains(int x, int y) const {
    // Accumulated minutiae can come from samples that reach past the reference, so the bounds are
    // tested before the pixel is read.
    if (mask_) return x >= 0 && y >= 0 && x < mask_->width && y < mask_->height && mask_->rows[y][x] != 0;
    if (hull_.size() < 3) return false;
    // The hull turns one way: a point on no side's outer half-plane is in.
    const PackedPos p = pos_pack(x, y);
    for (size_t i = 0; i + 1 < hull_.size(); ++i) {
      // A product of zero means the point is on the line of that side, and it is not rejected.
      if (cross_product(hull_[i], hull_[i + 1], p) < 0) return false;
    }
    return true;
  }

 private:
  const ByteImage* mask_;
  std::vector<PackedPos> hull_;
};

// The final selection: the fused record kept of the accumulated one, given
// the reference sample and its mask (null without pixels).
using Selection = std::unique_ptr<MinutiaeSet> (*)(MinutiaeSet& accumulated, const MinutiaeSet& reference,
                                                   const ByteImage* referenceMask);

FusionResult consolidate_with(const std::vector<MinutiaeSet*>& samples, const std::vector<const ByteImage*>& masks,
                              const std::vector<const ByteImage*>& images, const MatchParams& params,
                              Selection select) {
  FusionResult out;
  const int n = static_cast<int>(samples.size());
  // The three lists run in parallel, one entry per sample; missing pixels are passed as null
  // entries, not as shorter lists.
  if (n == 0 || masks.size() != samples.size() || images.size() != samples.size()) return out;
  if (n == 1) {
    out.fused = mset_clone(*samples[0]);
    out.fused->pointCountA = out.fused->pointCountB = 0;
    out.fusedCount = 1;
    return out;
  }
  const std::vector<int> order = fusion_rank_samples(samples, params);
  const int reference = order[0];
  // Merging writes marks into the accumulated record and pixels into the accumulated image and
  // mask, so all three are copies and the caller's reference stays as it was.
  std::unique_ptr<MinutiaeSet> accumulated = mset_clone(*samples[reference]);
  ByteImagePtr image = clone_or_null(images[reference]);
  ByteImagePtr mask = clone_or_null(masks[reference]);
  int fused = 1;
  LinkIndex index;
  // Each sample is matched against the record grown so far, so the ranking influences which
  // samples get in. One that scores too low is passed over and the next is still tried.
  for (int k = 1; k < n; ++k) {
    const int s = order[k];
    std::unique_ptr<PairMatchResult> result;
    if (cmatch_score(*samples[s], *accumulated, params, result, &index) <= kMergeScore || !result) continue;
    auto merged =
        fusion_merge_sample(*samples[s], *accumulated, images[s], image.get(), masks[s], mask.get(), *result, k);
    // The merge gives up before it touches the accumulated image and mask, so those still agree
    // with the record that is kept here.
    if (!merged) continue;
    accumulated = std::move(merged);
    ++fused;
  }
  // Nothing could be merged, so the sample with the most minutiae is returned in place of the
  // reference, together with its own image and mask. A count of 1 tells the caller that no fusion
  // took place.
  if (fused == 1) {
    const int most = most_minutiae(samples);
    out.fused = mset_clone(*samples[most]);
    out.fused->pointCountA = out.fused->pointCountB = 0;
    out.image = clone_or_null(images[most]);
    out.mask = clone_or_null(masks[most]);
    out.fusedCount = 1;
    return out;
  }
  out.fused = select(*accumulated, *samples[reference], masks[reference]);
  out.fusedCount = fused;
  out.reference = reference;
  out.image = std::move(image);
  out.mask = std::move(mask);
  return out;
}

bool confirmed(const Minutia& m) { return m.hits >= 2; }

// Equal counters mean the minutia was found in every view that covered it; 3 hits of 4 seen does
// not qualify.
bool established(const Minutia& m) { return m.hits >= kEstablishedHits && m.hits == m.seen; }

// Diagonals need the strongest evidence and nearest-neighbour links need two hits at both ends,
// while the remaining kinds are admitted whatever the support of their ends.
bool fused_record_admits(const Minutia& first, const Minutia& second, uint8_t kind) {
  switch (kind) {
    case kDiagonal:
      return established(first) && established(second);
    case kNearestNeighbour:
      return confirmed(first) && confirmed(second);
    default:
      return true;
  }
}

// The better the record, the more support is demanded: quality 61 asks for 0.5, 60 and 40 for 0.4,
// and 39 for 0.3.
double keep_ratio(int recordQuality) { return recordQuality > 60 ? 0.5 : recordQuality >= 40 ? 0.4 : 0.3; }

std::unique_ptr<MinutiaeSet> keep_supported(MinutiaeSet& accumulated, const MinutiaeSet& reference,
                                            const ByteImage* referenceMask) {
  auto kept = mset_new(kFusedMinutiaRoom, kFusedLinkRoom);
  const ReferenceRegion region(reference, referenceMask);
  for (uint32_t i = 0; i < accumulated.minutiaCount; ++i) {
    Minutia& m = accumulated.minutiae[i];
    // Voted again before the test, so that minutiae carried over without a pair also get their
    // type from the votes.
    m.type = fusion_voted_type(m);
    if (fusion_keeps_minutia(m, accumulated.quality, region.contains(m.x, m.y)))
      mset_add_minutia(*kept, m, kFusedDuplicateRadius);
  }
  kept->quality = accumulated.quality;
  // Runs last, because the links are built from the minutiae finally kept.
  fusion_link_fused_record(*kept);
  return kept;
}

std::unique_ptr<MinutiaeSet> keep_alternative(MinutiaeSet& accumulated, const MinutiaeSet&, const ByteImage*) {
  auto kept = mset_new(kAltMinutiaRoom, kFusedLinkRoom);
  for (uint32_t i = 0; i < accumulated.minutiaCount; ++i) {
    const Minutia& m = accumulated.minutiae[i];
    // A minutia seen once has no meaningful ratio and is judged by its quality. The cast makes the
    // division a floating-point one; in integers 1 / 2 would be 0.
    const bool keep = m.seen < 2 ? m.quality > kAltKeepQuality : static_cast<float>(m.hits) / m.seen > kAltKeepRatio;
    if (keep) mset_add_minutia(*kept, m, kFusedDuplicateRadius);
  }
  mset_build_links(*kept, true, true, kFusedNearest, kFusedMinLinkLength);
  return kept;
}

}  // namespace

uint8_t fusion_voted_type(const Minutia& m) {
  // A tie, including no votes at all, gives a bifurcation.
  return m.votes[kRidgeEnding] > m.votes[kBifurcation] ? kRidgeEnding : kBifurcation;
}

// Used between merges: unlike the final linking it passes no admission test, so the next match can
// use links between minutiae that are still unconfirmed.
void fusion_rebuild_links(MinutiaeSet& set) {
  mset_bounds(set);
  mset_build_links(set, true, true, kFusedNearest, kFusedMinLinkLength);
}

void fusion_link_fused_record(MinutiaeSet& set) {
  mset_bounds(set);
  mset_build_links(set, true, true, kFusedNearest, kFusedMinLinkLength, nullptr, fused_record_admits);
}

bool fusion_keeps_minutia(const Minutia& m, int recordQuality, bool insideReference) {
  if (m.seen < 2) return insideReference && m.quality >= kMinUnconfirmedQuality;
  // Both sides are compared as float so that an exact tie is refused: 2 of 5 at quality 50 equals
  // 0.4f and goes, whereas against the double 0.4 the rounded quotient would come out larger.
  return confirmed(m) && static_cast<float>(m.hits) / m.seen > static_cast<float>(keep_ratio(recordQuality));
}

int fusion_mean_direction(int first, int firstWeight, int second, int secondWeight) {
  const double p = first * kRadiansPerDegree, q = second * kRadiansPerDegree;
  const double sine = firstWeight * std::sin(p) + secondWeight * std::sin(q);
  const double cosine = firstWeight * std::cos(p) + secondWeight * std::cos(q);
  // The weighted unit vectors are summed, which handles the wrap at 360: 350 and 21 with equal
  // weights give 5.5, truncated to 5, where a plain mean would give 185. atan2 can be negative, so
  // 340 and 349 give -15.5, then -15, then 345.
  const int degrees = static_cast<int>(std::atan2(sine, cosine) * kDegreesPerRadian);
  return degrees < 0 ? degrees + 360 : degrees >= 360 ? degrees - 360 : degrees;
}

std::vector<int> fusion_rank_samples(const std::vector<MinutiaeSet*>& samples, const MatchParams& params) {
  const int n = static_cast<int>(samples.size());
  if (n <= 1) return std::vector<int>(static_cast<size_t>(n), 0);
  // One row per sample, with an extra last column for the row's mean.
  const FloatMatrixPtr table(mat_new(n + 1, n));
  LinkIndex index;
  for (int i = 0; i < n; ++i) {
    int rowSum = 0;
    for (int j = 0; j < n; ++j) {
      int cell = -1;
      if (samples[i] && samples[j]) {
        std::unique_ptr<PairMatchResult> result;
        const int score = cmatch_score(*samples[i], *samples[j], params, result, &index);
        // The diagonal keeps the sample's score against itself and is left out of the row sum, so
        // the mean reflects only how well the sample agrees with the others. Off the diagonal the
        // number of paired minutiae counts, or the score when no result came back.
        cell = result && i != j ? static_cast<int>(result->minutiaPairCount) : score;
        if (i != j) rowSum += cell;
      } else {
        rowSum -= 1;
      }
      table->at(i, j) = static_cast<float>(cell);
    }
    // For three samples with 12 and 8 pairs against the others, the mean is 20 / 2 = 10.
    table->at(i, n) = static_cast<float>(rowSum) / static_cast<float>(n - 1);
  }
  int bestRow = 0;
  float best = kUnrankedCell;
  for (int i = 0; i < n; ++i) {
    if (table->at(i, n) > best) {
      best = table->at(i, n);
      bestRow = i;
    }
  }
  std::vector<int> order;
  // The whole order comes from the best row alone, by repeatedly taking its largest cell: 5, 40, 9
  // gives 1, 2, 0. The search stops short of column n, which holds the mean and not a sample.
  for (int pick = 0; pick < n; ++pick) {
    int column = 0;
    for (int j = 1; j < n; ++j) {
      if (table->at(bestRow, j) > table->at(bestRow, column)) column = j;
    }
    order.push_back(column);
    table->at(bestRow, column) = kUnrankedCell;
  }
  return order;
}

int fusion_mark_inside_mask(const ByteImage& mask, MinutiaeSet& set) {
  int inside = 0;
  const int d = kInsideProbe;
  for (uint32_t i = 0; i < set.minutiaCount; ++i) {
    Minutia& m = set.minutiae[i];
    const int x = m.x, y = m.y;
    // The border tests come first and keep the four probes within the mask. All four must read
    // 255, so a minutia close to the edge of the area counts as outside.
    m.inside = x >= d && x < mask.width - d && y >= d && y < mask.height - d && mask.rows[y][x - d] == 255 &&
               mask.rows[y][x + d] == 255 && mask.rows[y - d][x] == 255 && mask.rows[y + d][x] == 255;
    inside += m.inside;
  }
  return inside;
}

std::unique_ptr<MinutiaeSet> fusion_merge_sample(const MinutiaeSet& sample, MinutiaeSet& accumulated,
                                                 const ByteImage* sampleImage, ByteImage* accumulatedImage,
                                                 const ByteImage* sampleMask, ByteImage* accumulatedMask,
                                                 PairMatchResult& result, int k) {
  if (result.linkPairs.empty()) return nullptr;
  AlignedSample carried = fusion_align_sample(sample, accumulated, result);
  if (!carried.record) return nullptr;
  MinutiaeSet* aligned = carried.record.get();
  const FloatMatrix& map = *carried.map;
  // add_unpaired skips flagged minutiae, so a mark left over from before would make one vanish
  // from the merged record.
  for (uint32_t j = 0; j < accumulated.minutiaCount; ++j) accumulated.minutiae[j].matched = 0;

  if (sampleMask && accumulatedMask) {
    const ByteImagePtr region(img_warp_affine(*sampleMask, accumulatedMask->width, accumulatedMask->height, map, 0));
    // Taken as a copy before the sample's region is added to the accumulated mask below;
    // afterwards that mask would include the sample itself and no longer show the common area.
    const ByteImagePtr overlap(img_clone(*accumulatedMask));
    img_and_mask(*overlap, *region);
    if (sampleImage && accumulatedImage) {
      const ByteImagePtr warped(
          img_warp_affine(*sampleImage, accumulatedImage->width, accumulatedImage->height, map, 255));
      img_mark_zero(*warped, *region);
      // Marking and blending run on a copy, still using the mask from before this merge; the
      // accumulated image receives only the finished pixels.
      const ByteImagePtr blended(img_clone(*accumulatedImage));
      img_mark_zero(*blended, *accumulatedMask);
      img_blend(*blended, *warped, k);
      img_copy_pixels(*accumulatedImage, *blended);
    }
    fusion_mark_inside_mask(*overlap, *aligned);
    fusion_mark_inside_mask(*overlap, accumulated);
    img_add_saturate(*accumulatedMask, *region);
  } else {
    mark_inside_hulls(*aligned, accumulated);
  }

  std::vector<int> alignedPairs, accumulatedPairs;
  const int pairs =
      fusion_pair_minutiae(*aligned, accumulated, kMergePairLimit, result, alignedPairs, accumulatedPairs);
  auto merged = mset_new(kFusedMinutiaRoom, kFusedLinkRoom);
  // A running mean in which the accumulated quality weighs k: 60 at k = 2 with a new 30 gives (120
  // + 30) / 3 = 50, in integers.
  merged->quality = (accumulated.quality * k + sample.quality) / (k + 1);
  for (int p = 0; p < pairs; ++p) {
    Minutia& c = aligned->minutiae[alignedPairs[p]];
    Minutia& a = accumulated.minutiae[accumulatedPairs[p]];
    mset_add_minutia(*merged, averaged(c, a), kFusedDuplicateRadius);
    // Set on both sides before add_unpaired runs; otherwise the two originals would be added again
    // beside their average.
    c.matched = a.matched = 1;
  }
  add_unpaired(*merged, accumulated);
  add_unpaired(*merged, *aligned);
  fusion_rebuild_links(*merged);
  return merged;
}

FusionResult fusion_consolidate(const std::vector<MinutiaeSet*>& samples, const std::vector<const ByteImage*>& masks,
                                const std::vector<const ByteImage*>& images) {
  return consolidate_with(samples, masks, images, consolidation_match_params(), keep_supported);
}

FusionResult fusion_consolidate_alt(const std::vector<MinutiaeSet*>& samples, const std::vector<const ByteImage*>& masks,
                                    const std::vector<const ByteImage*>& images, const MatchParams& params) {
  FusionResult out = consolidate_with(samples, masks, images, params, keep_alternative);
  // Reports 0 whichever sample served as the reference inside.
  out.reference = 0;
  return out;
}

}  // namespace enrol
