// The matcher's offered entries beside the library's indexed path: candidates
// from comparing every pair of links, their driver, and a recount of an
// alignment.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "enrolment/GeoTables.h"
#include "enrolment/MinutiaLinks.h"
#include "enrolment/PairMatcher.h"
#include "enrolment/PairMatcherSteps.h"
#include "enrolment/Truncation.h"

namespace enrol {

namespace {

// Cut-off in degrees at either end: a larger difference drops the pair before its similarity is
// computed, whatever the weights.
constexpr int kMaxEndAngleDifference = 60;
constexpr int kMinReferenceLength = 20;
constexpr float kLowestQuadraticSimilarity = -2.0f;
// Square of 15 px, so that squared distances compare with it directly and no root is taken.
constexpr int kRecountRadiusSquared = 225;
constexpr int kRecountAngle = 15;

// What one comparison of a first link with a second link measured.
struct LinkDifferences {
  // Second minus first, signed; both similarity shapes drop the sign by squaring or taking the
  // absolute value.
  int angleA = 0;
  int angleB = 0;
  int length = 0;
  // 0 unless both records have valid ridge counts.
  int ridgeCount = 0;
  int reference = 0;  // the longer length, at least 20
};

// Truncation of a float toward zero, held within int.
int truncated(float v) { return truncate_within(v, -1000000000, 1000000000); }

// A parabola: 1 at delta 0, 0 at delta = zero and negative beyond, down to the floor. With zero
// 32, a delta of 16 gives 1 - 256/1024 = 0.75, and 60 gives about -2.5, raised to -2. A zero of 0
// would divide by zero, so there only exact agreement scores.
float quadratic(int delta, int zero) {
  if (zero == 0) return delta == 0 ? 1.0f : kLowestQuadraticSimilarity;
  const float z = static_cast<float>(zero);
  return std::max(1.0f - static_cast<float>(delta) * static_cast<float>(delta) / (z * z), kLowestQuadraticSimilarity);
}

// Weighted mean in which the angle weight counts twice, once per end. Dividing by the total means
// the weights need not add up to 1. Defaults with angle similarities 0.75 and 1 and an equal
// length give 0.3 + 0.4 + 0.2 = 0.9, which passes 0.8.
float weighted(const MatchParams& p, float sA, float sB, float sL, float sR) {
  const float total = p.ridgeCountWeight + p.lengthWeight + 2 * p.angleWeight;
  if (total == 0.0f) return 0.0f;
  return (p.angleWeight * sA + p.angleWeight * sB + p.lengthWeight * sL + p.ridgeCountWeight * sR) / total;
}

// The rotation of an end-for-end pair, moved by 180 toward 0.
int16_t reversed_rotation(int rotation) { return static_cast<int16_t>(rotation > 0 ? rotation - 180 : rotation + 180); }

bool has_minutiae_and_links(const MinutiaeSet& set) { return set.minutiaCount > 0 && set.linkCount > 0; }

// Shared body of both generators, which differ only in the similarity they pass in. Pairs are
// pushed in loop order, second link outermost, so once the list is full it is the later pairs that
// are lost, not the weaker ones.
template <typename Similarity>
bool exhaustive_candidates(LinkPairList& list, MinutiaeSet& first, MinutiaeSet& second, const MatchParams& params,
                           Similarity similarity) {
  if (!mset_link_angles(first) || !mset_link_angles(second)) return false;
  list = link_pair_list_new();
  const bool ridges = first.ridgeCountsValid && second.ridgeCountsValid;
  // The clamp keeps d2 plus or minus reach far from overflow. A negative reach makes low exceed
  // high, so no direct pair is offered.
  const int reach = std::clamp(params.maxRotation, -360, 360);
  auto offer = [&](int i, int j, uint8_t swapped, int firstEndA, int firstEndB, int16_t rotation) {
    const MinutiaLink& l1 = first.links[i];
    const MinutiaLink& l2 = second.links[j];
    LinkDifferences d;
    d.angleA = l2.angleA - firstEndA;
    d.angleB = l2.angleB - firstEndB;
    if (std::abs(d.angleA) > kMaxEndAngleDifference || std::abs(d.angleB) > kMaxEndAngleDifference) return;
    d.length = std::abs(l2.length - l1.length);
    d.ridgeCount = ridges ? l2.ridgeCount - l1.ridgeCount : 0;
    // The floor of 20 keeps the length tolerances of very short links from shrinking toward 0, as
    // they are ratios of this reference.
    d.reference = std::max<int>({kMinReferenceLength, l1.length, l2.length});
    const float s = similarity(d, ridges);
    if (s > params.similarityThreshold) {
      LinkPair pair;
      pair.firstLink = i;
      pair.secondLink = j;
      pair.swapped = swapped;
      pair.rotation = rotation;
      pair.weight = s;
      link_pair_list_push(list, pair);
    }
  };
  for (uint32_t j = 0; j < second.linkCount; ++j) {
    const MinutiaLink& l2 = second.links[j];
    if (!link_ends_within(second, l2)) continue;
    const int d2 = l2.direction;
    // Part of the direction window inside 0..180. With reach 60 and d2 = 170 it is 110..180; the
    // rest, up to 230, is left to the end-for-end test.
    const int low = std::max(0, d2 - reach), high = std::min(180, d2 + reach);
    for (uint32_t i = 0; i < first.linkCount; ++i) {
      const MinutiaLink& l1 = first.links[i];
      if (!link_ends_within(first, l1)) continue;
      const int d1 = l1.direction;
      if (d1 >= low && d1 <= high)
        offer(static_cast<int>(i), static_cast<int>(j), 0, l1.angleA, l1.angleB, static_cast<int16_t>(d1 - d2));
      // The parts of the window beyond 0 and 180, taken mod 180, end for end.
      const bool wrapsHigh = d1 >= 1 && d1 <= d2 + reach - 180;
      // Continuing that case, wrapsHigh accepts d1 in 1..50. For d1 = 30 the difference -140
      // becomes a rotation of 40. With a reach above 90 the two windows can overlap, so one pair
      // of links may be offered both straight and swapped.
      const bool wrapsLow = d1 <= 179 && d1 >= d2 - reach + 180;
      if (params.bothOrientations && (wrapsHigh || wrapsLow))
        offer(static_cast<int>(i), static_cast<int>(j), 1, l1.angleB, l1.angleA, reversed_rotation(d1 - d2));
    }
  }
  double sum = 0;
  for (const LinkPair& p : list.items) sum += p.weight;
  list.meanWeight = list.items.empty() ? 0.0f : static_cast<float>(sum / static_cast<double>(list.items.size()));
  return true;
}

// Whether minutia i stands more than 15 px from every other.
bool stands_alone(const MinutiaeSet& set, uint32_t i) {
  for (uint32_t j = 0; j < set.minutiaCount; ++j) {
    if (j == i) continue;
    const int64_t dx = set.minutiae[i].x - set.minutiae[j].x, dy = set.minutiae[i].y - set.minutiae[j].y;
    if (dx * dx + dy * dy <= kRecountRadiusSquared) return false;
  }
  return true;
}

// The bounds are inclusive. After a deletion i stays put, because another minutia may now hold
// that index; advancing would skip it. Boxes that do not meet give minX > maxX or minY > maxY, and
// then every minutia goes.
void keep_inside(MinutiaeSet& set, int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) {
  uint32_t i = 0;
  while (i < set.minutiaCount) {
    const Minutia& m = set.minutiae[i];
    if (m.x < minX || m.x > maxX || m.y < minY || m.y > maxY) {
      mset_delete_minutia(set, i);
    } else {
      ++i;
    }
  }
}

}  // namespace

// The slope is reached only when full < d < zero, so its divisor is positive even for settings
// with full >= zero, which simply make a step. With full 15 and zero 32, a delta of 20 gives
// 12/17, about 0.71.
float cmatch_ramp(float delta, float full, float zero) {
  const float d = std::fabs(delta);
  if (d <= full) return 1.0f;
  if (d < zero) return (zero - d) / (zero - full);
  return 0.0f;
}

bool cmatch_candidates_quadratic(LinkPairList& list, MinutiaeSet& first, MinutiaeSet& second,
                                 const MatchParams& params) {
  return exhaustive_candidates(list, first, second, params, [&params](const LinkDifferences& d, bool) {
    const float sA = quadratic(d.angleA, params.angleZeroDiff);
    const float sB = quadratic(d.angleB, params.angleZeroDiff);
    // The zero point scales with the longer link and is truncated: reference 50 gives 17.5, so 17,
    // and a length difference of 5 scores 1 - 25/289, about 0.91.
    const float sL = quadratic(d.length, truncated(params.lengthZeroRatio * static_cast<float>(d.reference)));
    const float sR = quadratic(d.ridgeCount, params.ridgeCountZeroDiff);
    return weighted(params, sA, sB, sL, sR);
  });
}

bool cmatch_candidates_piecewise(LinkPairList& list, MinutiaeSet& first, MinutiaeSet& second,
                                 const MatchParams& params) {
  return exhaustive_candidates(list, first, second, params, [&params](const LinkDifferences& d, bool ridges) {
    const auto ramp = [](int delta, int full, int zero) {
      return cmatch_ramp(static_cast<float>(delta), static_cast<float>(full), static_cast<float>(zero));
    };
    const float reference = static_cast<float>(d.reference);
    const float sA = ramp(d.angleA, params.angleTolerance, params.angleZeroDiff);
    const float sB = ramp(d.angleB, params.angleTolerance, params.angleZeroDiff);
    // Reference 50 gives full 5 and zero 17 with the defaults, so a difference of 11 scores (17 -
    // 11) / (17 - 5) = 0.5.
    const float sL = ramp(d.length, truncated(params.lengthTolRatio * reference),
                          truncated(params.lengthZeroRatio * reference));
    // Without ridge counts this term is a full match, yet its weight stays in the total, so a
    // nonzero ridge weight then raises the similarity.
    const float sR = ridges ? ramp(d.ridgeCount, params.ridgeCountFullDiff, params.ridgeCountZeroDiff) : 1.0f;
    return weighted(params, sA, sB, sL, sR);
  });
}

int cmatch_recount(const MinutiaeSet& first, const MinutiaeSet& second, int rotation, int dx, int dy,
                   const GeoTables& trig) {
  const std::unique_ptr<MinutiaeSet> a = mset_clone(first);
  const std::unique_ptr<MinutiaeSet> b = mset_clone(second);
  mset_rotate_translate(*b, rotation, dx, dy, trig);
  // Read after the move, when both boxes are in the first record's frame, and held in locals so
  // that both cuts use the same rectangle.
  const int32_t minX = std::max(a->minX, b->minX), maxX = std::min(a->maxX, b->maxX);
  const int32_t minY = std::max(a->minY, b->minY), maxY = std::min(a->maxY, b->maxY);
  keep_inside(*b, minX, maxX, minY, maxY);
  keep_inside(*a, minX, maxX, minY, maxY);

  std::vector<uint8_t> taken(b->minutiaCount, 0);
  int found = 0, unsure = 0;
  for (uint32_t i = 0; i < a->minutiaCount; ++i) {
    const Minutia& m = a->minutiae[i];
    int took = 0;
    for (uint32_t j = 0; j < b->minutiaCount; ++j) {
      const Minutia& c = b->minutiae[j];
      const int64_t ex = m.x - c.x, ey = m.y - c.y;
      // Both limits are exclusive: an offset of (9, 12) gives exactly 225 and is refused. Since
      // taken minutiae are skipped, earlier first minutiae have first choice.
      if (taken[j] || ex * ex + ey * ey >= kRecountRadiusSquared || std::abs(m.direction - c.direction) >= kRecountAngle)
        continue;
      taken[j] = 1;
      ++took;
    }
    if (took > 0) ++found;
    // Doubtful means no partner or several, counted only where no neighbour in the cut first
    // record could explain it. A minutia with several partners can therefore add to both found and
    // unsure.
    if (took != 1 && stands_alone(*a, i)) ++unsure;
  }
  const uint32_t fewer = std::min(a->minutiaCount, b->minutiaCount);
  // Integer arithmetic throughout: found 8, fewer 10 and unsure 3 give 8 + 16 - 1 = 23. The value
  // can be negative, as with found 0 and unsure 4, which give -2.
  return found + (fewer > 0 ? 20 * found / static_cast<int>(fewer) : 0) - unsure / 2;
}

int cmatch_run_exhaustive(MinutiaeSet& first, MinutiaeSet& second, std::unique_ptr<PairMatchResult>& result,
                          const MatchParams& params, std::unique_ptr<LinkPairList>& candidates, int& recount) {
  // Cleared first, so the early returns leave no output of an earlier call behind.
  result.reset();
  candidates.reset();
  recount = 0;
  if (!has_minutiae_and_links(first) || !has_minutiae_and_links(second)) return 0;
  auto list = std::make_unique<LinkPairList>();
  const bool made = params.method == 0 ? cmatch_candidates_quadratic(*list, first, second, params)
                                       : cmatch_candidates_piecewise(*list, first, second, params);
  if (!made) return 0;
  const GeoTables& trig = geo_shared_trig_table();
  RotationHistogram histogram;
  cmatch_rotation_peaks(histogram, *list, params.peakCount, params.minPairs);
  const int score = run_peak_slots(*list, histogram.peaks, params.minPairs, first, second, params, trig, result);
  // Reads result, so it relies on run_peak_slots having filled it whenever the score is positive.
  if (score > 0) recount = cmatch_recount(first, second, result->rotation, result->dx, result->dy, trig);
  // Handed over even at score 0, which lets a caller tell a match that found nothing from one that
  // could not run.
  candidates = std::move(list);
  return score;
}

int cmatch_match(MinutiaeSet& first, MinutiaeSet& second, int& score, const MatchParams& params) {
  std::unique_ptr<PairMatchResult> result;
  std::unique_ptr<LinkPairList> candidates;
  score = 0;
  if (params.method == 2) {
    LinkIndex index;
    if (build_match_index(index, first, params)) score = cmatch_run(index, first, second, result, params, candidates);
  } else {
    int recount = 0;
    score = cmatch_run_exhaustive(first, second, result, params, candidates, recount);
  }
  // A score of 0 still returns 2 if a candidate list was made. The result and the list are local
  // and end here; only the score leaves.
  return result || candidates ? 2 : 0;
}

}  // namespace enrol
