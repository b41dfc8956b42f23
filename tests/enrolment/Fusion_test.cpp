// Ranking and fusion of enrolment samples: the keep rule, type votes and
// mean directions, the image blend and the inside marks of one merge, and
// whole consolidations of synthetic fingers against what the kit put in.
#include "enrolment/Fusion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "enrolment/Alignment.h"
#include "enrolment/EnrollSampleSet.h"
#include "enrolment/GeoTables.h"
#include "enrolment/MinutiaLinks.h"
#include "support/SyntheticFinger.h"
#include "templates/GeometryMath.h"

namespace dactyra::test {
namespace {

using enrol::FusionResult;
using enrol::Minutia;
using enrol::MinutiaeSet;
using Records = std::vector<std::unique_ptr<MinutiaeSet>>;

constexpr int kPad = enrol::kSamplePadding;

// A sample as the sample set holds it: read from format 1, moved into the
// padded frame, counters set.
std::unique_ptr<MinutiaeSet> prepared(const std::vector<TemplateMinutia>& minutiae, int quality = 80) {
  // The set is local, so the sample is cloned before it is handed out. The checks use EXPECT
  // because gtest's ASSERT macros return without a value and cannot stand in a function that
  // returns one.
  enrol::EnrollSampleSet set;
  const std::vector<uint8_t> record = format_one_record(minutiae);
  EXPECT_EQ(set.addSample(nullptr, 0, 0, 500, record.data(), static_cast<int>(record.size()), quality), 0);
  return enrol::mset_clone(set.sample(0));
}

// Fuses by minutiae alone: each sample gets a null image and a null mask. The vector holds
// borrowed pointers, so the records must stay alive and in place during the call, and an index in
// the result is an index into `records`.
FusionResult fuse(const Records& records) {
  std::vector<MinutiaeSet*> samples;
  for (const auto& r : records) samples.push_back(r.get());
  return enrol::fusion_consolidate(samples, std::vector<const enrol::ByteImage*>(records.size(), nullptr),
                                   std::vector<const enrol::ByteImage*>(records.size(), nullptr));
}

// The counters are bytes in the record, so hits, seen and quality must lie within 0 to 255 or the
// casts wrap.
Minutia counted(int hits, int seen, int quality = 50) {
  Minutia m;
  m.hits = static_cast<uint8_t>(hits);
  m.seen = static_cast<uint8_t>(seen);
  m.quality = static_cast<uint8_t>(quality);
  return m;
}

// The rows sit on both sides of each limit. 2 of 4 is 0.5, refused at record quality 61 but kept
// at 60, where 0.4 has to be passed. The comparisons are strict: 2 of 5 is exactly 0.4 and fails
// at quality 40. A single hit is a case of its own: 1 of 2 would pass the 0.3 limit at quality 10
// and is still refused.
TEST(Fusion, KeepRuleByRecordQuality) {
  const struct {
    int hits, seen, recordQuality;
    bool inReference;
    int quality;
    bool kept;
  } cases[] = {
      {2, 4, 61, true, 50, false},  // ratio 0.5 above quality 60: 0.5 is not above it
      {3, 5, 61, true, 50, true},
      {2, 4, 60, true, 50, true},   // 0.4 from 40 to 60
      {2, 5, 40, true, 50, false},
      {2, 7, 39, true, 50, false},  // 0.3 below 40
      {2, 6, 39, true, 50, true},
      {1, 2, 10, true, 50, false},  // found once where two could have found it
      {2, 2, 90, false, 50, true},  // confirmed: the reference region does not matter
      {1, 1, 90, true, 50, true},   // nothing could confirm it, inside the reference
      {1, 1, 90, false, 50, false}, // ... outside it
      {1, 1, 90, true, 49, false},  // ... of a poor quality of its own
  };
  for (const auto& c : cases) {
    EXPECT_EQ(enrol::fusion_keeps_minutia(counted(c.hits, c.seen, c.quality), c.recordQuality, c.inReference), c.kept)
        << c.hits << "/" << c.seen << " at " << c.recordQuality;
  }
}

// Slot 1 of the votes stands for ridge endings and slot 2 for bifurcations, while slot 0 does not
// count. A tie goes to the bifurcation, which also covers a minutia with no usable votes: {5, 0,
// 0} is a tie of 0 to 0.
TEST(Fusion, TypesAreVotedAndDirectionsAveragedOnTheCircle) {
  const struct {
    std::array<uint8_t, 3> votes;
    uint8_t type;
  } votes[] = {{{0, 2, 2}, kBifurcation}, {{0, 3, 2}, kRidgeEnding}, {{5, 0, 0}, kBifurcation}, {{0, 1, 0}, kRidgeEnding}};
  for (const auto& v : votes) {
    Minutia m;
    m.votes = v.votes;
    EXPECT_EQ(enrol::fusion_voted_type(m), v.type) << int{v.votes[1]} << "/" << int{v.votes[2]};
  }
  // The mean is that of weighted unit vectors, not of the numbers. 350 and 10 give 0 where plain
  // averaging gives 180, and 0 with weight 3 against 90 with weight 1 gives 18 where a weighted
  // average gives 22.5.
  const struct {
    int first, firstWeight, second, secondWeight, mean;
  } directions[] = {
      {350, 1, 10, 1, 0},   {359, 1, 1, 1, 0},   {10, 1, 20, 1, 15},  {0, 1, 90, 1, 45},
      {0, 3, 90, 1, 18},    // atan(1/3) = 18.43
      {180, 1, 270, 1, 225}, {200, 1, 240, 1, 220}, {350, 1, 330, 3, 335},
  };
  for (const auto& d : directions) {
    EXPECT_EQ(enrol::fusion_mean_direction(d.first, d.firstWeight, d.second, d.secondWeight), d.mean)
        << d.first << " x" << d.firstWeight << ", " << d.second << " x" << d.secondWeight;
  }
}

// A minutia is marked when the overlap is set 10 pixels to its left, right, above and below. The
// set square covers 10 to 49 on both axes, and the call returns the number of marks it made.
TEST(Fusion, InsideMarksNeedAllFourProbesOfTheOverlap) {
  enrol::ByteImagePtr overlap(enrol::img_new(60, 60));
  enrol::img_fill(*overlap, 0);
  for (int y = 10; y < 50; ++y)
    for (int x = 10; x < 50; ++x) overlap->rows[y][x] = 255;
  auto set = enrol::mset_new(5, 0);
  // (20, 20) just passes, since its probes reach row and column 10, the first ones set. The probes
  // of (5, 5) reach -5, outside the image, which must leave it unmarked.
  const std::vector<std::pair<int, int>> at = {{30, 30}, {20, 20}, {19, 30}, {30, 40}, {5, 5}};
  for (const auto& p : at) {
    Minutia& m = set->minutiae[set->minutiaCount++];
    m.x = static_cast<int16_t>(p.first);
    m.y = static_cast<int16_t>(p.second);
  }
  overlap->rows[30][30] = 0;  // the minutia's own pixel is not probed
  EXPECT_EQ(enrol::fusion_mark_inside_mask(*overlap, *set), 2);
  const std::vector<int> inside = {1, 1, 0, 0, 0};  // (19, 30) probes x = 9; (30, 40) probes y = 50
  for (size_t i = 0; i < inside.size(); ++i) EXPECT_EQ(set->minutiae[i].inside, inside[i]) << i;
}

// Images and masks of one grey over the whole frame of a sample.
struct Pixels {
  // Each merge writes to the reference's pair in place: the image holds the running mean, and the
  // mask counts the samples that cover a pixel.
  enrol::ByteImagePtr image, mask;
};
// The mask starts at 1 because the pixels stand for one sample that covers the whole frame.
Pixels constant(int grey) {
  Pixels p{enrol::ByteImagePtr(enrol::img_new(700, 700)), enrol::ByteImagePtr(enrol::img_new(700, 700))};
  enrol::img_fill(*p.image, grey);
  enrol::img_fill(*p.mask, 1);
  return p;
}

// Three further samples of the same impression are merged one after another. Step k says how many
// samples the accumulated side already holds, so the steps must run in this order: each expected
// grey builds on the one before. Fractions are dropped on the way: 350 / 3 is stored as 116, and
// the next step goes on from there.
TEST(Fusion, MergesBlendTheImageByPositionAndCountTheMask) {
  const Finger finger = make_finger(41, 50, 14);
  auto accumulated = prepared(make_impression(finger, exact_impression(0, 0, 0), 1));
  Pixels reference = constant(200);
  struct Step {
    int grey, k, expected;
  };
  // (1 x 200 + 100) / 2 = 150, then (2 x 150 + 50) / 3 = 116, then a fourth
  // in the order: (3 x 116 + 20) / 4 = 92.
  for (const Step& step : {Step{100, 1, 150}, Step{50, 2, 116}, Step{20, 3, 92}}) {
    auto sample = prepared(make_impression(finger, exact_impression(0, 0, 0), 1));
    Pixels pixels = constant(step.grey);
    std::unique_ptr<enrol::PairMatchResult> result;
    // The matcher fills `result`, which the merge then dereferences, so a poor score has to end
    // the test here.
    ASSERT_GT(enrol::cmatch_score(*sample, *accumulated, enrol::consolidation_match_params(), result), 10);
    auto merged = enrol::fusion_merge_sample(*sample, *accumulated, pixels.image.get(), reference.image.get(),
                                             pixels.mask.get(), reference.mask.get(), *result, step.k);
    ASSERT_TRUE(merged);
    // The merged record replaces the accumulated one and becomes the other side of the next match,
    // as in a real consolidation.
    accumulated = std::move(merged);
    EXPECT_EQ(reference.image->rows[350][350], step.expected);
    EXPECT_EQ(reference.mask->rows[350][350], step.k + 1);
  }
  // One hit from the first sample and one from each of the three merges. A minutia that failed to
  // pair would show up here with fewer.
  for (uint32_t i = 0; i < accumulated->minutiaCount; ++i) EXPECT_EQ(accumulated->minutiae[i].hits, 4) << i;
}

TEST(Fusion, PairsAveragedWithinTheDuplicateRadiusYieldOneMinutia) {
  // Two accumulated minutiae 4 px apart, each paired with a sample minutia on
  // top of it: the second average lands within 5 px of the first.
  auto build = [](std::vector<std::tuple<int, int, int>> points) {
    auto set = enrol::mset_new(static_cast<uint32_t>(points.size()), 0);
    for (const auto& [x, y, d] : points) {
      Minutia& m = set->minutiae[set->minutiaCount++];
      m.x = static_cast<int16_t>(x);
      m.y = static_cast<int16_t>(y);
      m.direction = static_cast<int16_t>(d);
      m.hits = m.seen = 1;
      m.votes[kRidgeEnding] = 1;
      m.type = kRidgeEnding;
    }
    // The bounds are worked out from the points, so this has to come after the last one is stored.
    enrol::mset_bounds(*set);
    return set;
  };
  // Both sets hold the same points, so each average equals its inputs. The pair at x = 204 comes
  // out 4 px from the one at x = 200 and is dropped, which leaves three of the four.
  auto sample = build({{200, 200, 10}, {204, 200, 10}, {300, 260, 90}, {260, 330, 180}});
  auto accumulated = build({{200, 200, 10}, {204, 200, 10}, {300, 260, 90}, {260, 330, 180}});
  enrol::PairMatchResult result;
  // The match result is written by hand: minutia i pairs with minutia i. The link pairs keep their
  // default contents, but there must be some, since a result without them is refused.
  result.minutiaPairs = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  result.minutiaPairCount = 4;
  result.linkPairs.resize(3);
  result.linkPairCount = 3;
  auto merged = enrol::fusion_merge_sample(*sample, *accumulated, nullptr, nullptr, nullptr, nullptr, result, 1);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->minutiaCount, 3u);
  EXPECT_EQ(merged->minutiae[0].x, 200);
  // One hit from each side of the pair. The dropped neighbour adds nothing to the count.
  EXPECT_EQ(merged->minutiae[0].hits, 2);
  // A result without link pairs, or with collinear pairs, merges nothing.
  enrol::PairMatchResult none = result;
  none.linkPairs.clear();
  none.linkPairCount = 0;
  EXPECT_FALSE(enrol::fusion_merge_sample(*sample, *accumulated, nullptr, nullptr, nullptr, nullptr, none, 1));
  enrol::PairMatchResult line = result;
  line.minutiaPairs = {{0, 0}, {1, 1}, {0, 0}};
  EXPECT_FALSE(enrol::fusion_merge_sample(*sample, *accumulated, nullptr, nullptr, nullptr, nullptr, line, 1));
}

// The fingers are made with 30, 40 and 50 minutiae, so the last record is the largest. The
// reference stays 0 although the fused record is a copy of sample 2: with a fused count of 1, the
// reference does not tell where the record came from.
TEST(Fusion, SamplesThatMatchNothingGiveACopyOfTheLargestAlone) {
  Records records;
  for (int f = 0; f < 3; ++f)
    records.push_back(prepared(make_impression(make_finger(100 + f, 30 + 10 * f, 14), Impression{}, 5)));
  const FusionResult fusion = fuse(records);
  EXPECT_EQ(fusion.fusedCount, 1);
  EXPECT_EQ(fusion.reference, 0);
  ASSERT_TRUE(fusion.fused);
  EXPECT_EQ(fusion.fused->minutiaCount, records[2]->minutiaCount);
  EXPECT_EQ(fusion.fused->minutiae[0].x, records[2]->minutiae[0].x);
}

// The sample that agrees best with the others leads the order, and the rest follow by their
// agreement with it. A null sample keeps its index and is ranked, not skipped, so the order is as
// long as the input.
TEST(Fusion, RankingOrdersByTheBestConnectedRowAndCountsMissingSamplesAsMinusOne) {
  const Finger finger = make_finger(43, 50, 14);
  Records records;
  records.push_back(prepared(make_impression(make_finger(44, 50, 14), Impression{}, 1)));  // another finger
  for (int i = 0; i < 3; ++i) records.push_back(prepared(make_impression(finger, Impression{}, 10 + i)));
  std::vector<MinutiaeSet*> samples;
  for (const auto& r : records) samples.push_back(r.get());
  const std::vector<int> order = enrol::fusion_rank_samples(samples, enrol::consolidation_match_params());
  ASSERT_EQ(order.size(), 4u);
  EXPECT_NE(order[0], 0);
  EXPECT_EQ(order[3], 0);  // the stranger agrees least with the best row
  samples[2] = nullptr;
  const std::vector<int> missing = enrol::fusion_rank_samples(samples, enrol::consolidation_match_params());
  // Samples 1 and 3 are the two left of the same finger, and either may lead. The last two places
  // are fixed: the stranger's agreement, however low, still ranks above the -1 of the null sample.
  EXPECT_TRUE(missing[0] == 1 || missing[0] == 3);
  EXPECT_EQ(std::vector<int>(missing.begin() + 2, missing.end()), std::vector<int>({0, 2}));
}

// Two samples are identical and the third has the type of every third minutia flipped. Those
// minutiae get two votes against one, so the fused types must be those of the unflipped list.
TEST(Fusion, ThreeCopiesFuseToTheSampleWithMajorityTypes) {
  const auto minutiae = make_impression(make_finger(45, 50, 14), exact_impression(5, 10, -8), 3);
  auto flipped = minutiae;
  for (size_t i = 0; i < flipped.size(); i += 3) flipped[i].type = flipped[i].type == kRidgeEnding ? kBifurcation : kRidgeEnding;
  Records records;
  records.push_back(prepared(minutiae));
  records.push_back(prepared(minutiae));
  records.push_back(prepared(flipped));
  const FusionResult fusion = fuse(records);
  EXPECT_EQ(fusion.fusedCount, 3);
  ASSERT_TRUE(fusion.fused);
  // An equal count shows that nothing was dropped and nothing stored twice. The loop below then
  // only has to find each input minutia.
  ASSERT_EQ(fusion.fused->minutiaCount, minutiae.size());
  for (const TemplateMinutia& m : minutiae) {
    const auto found = std::find_if(fusion.fused->minutiae.begin(), fusion.fused->minutiae.begin() + fusion.fused->minutiaCount,
                                    [&](const Minutia& f) {
                                      return std::abs(f.x - (m.x + kPad)) <= 1 && std::abs(f.y - (m.y + kPad)) <= 1;
                                    });
    ASSERT_NE(found, fusion.fused->minutiae.begin() + fusion.fused->minutiaCount) << m.x << ", " << m.y;
    EXPECT_EQ(found->hits, 3);
    // The difference is taken on the circle, so that 359 and 0 count as one degree apart.
    EXPECT_LE(std::abs(circular_difference(found->direction, m.angle)), 1);
    EXPECT_EQ(found->type, m.type);
  }
}

using LinkPairs = std::set<std::pair<int, int>>;

// Puts the smaller index first, so that a link compares equal whichever end is stored as `a`.
LinkPairs link_pairs(const MinutiaeSet& set) {
  LinkPairs pairs;
  for (uint32_t l = 0; l < set.linkCount; ++l)
    pairs.emplace(std::min(set.links[l].a, set.links[l].b), std::max(set.links[l].a, set.links[l].b));
  return pairs;
}

// The pairs that a full build of the record's links (Delaunay sides,
// diagonals, 8 nearest) or one without the diagonals makes with each kind.
LinkPairs built_pairs(const MinutiaeSet& set, bool diagonals, uint8_t kind) {
  // The links are rebuilt on a clone, because the record's own links are what the caller is about
  // to compare.
  auto copy = enrol::mset_clone(set);
  PairMarks kinds(1);
  EXPECT_TRUE(enrol::mset_build_links(*copy, true, diagonals, 8, 4, &kinds));
  LinkPairs pairs;
  for (const auto& [a, b] : link_pairs(*copy))
    if (kinds.at(a, b) == kind) pairs.emplace(a, b);
  return pairs;
}

bool confirmed(const Minutia& m) { return m.hits >= 2; }
// 3 hits of 3 seen is established. 2 of 3 is only confirmed because a sample missed it, and 2 of 2
// because too few samples found it.
bool established(const Minutia& m) { return m.hits >= enrol::kEstablishedHits && m.hits == m.seen; }

// The fused record is linked by every Delaunay side, by the nearest
// neighbours only between minutiae two samples found, and by the diagonals
// across adjacent triangles only between minutiae that three samples or more
// found and no covering sample missed: after the fusion, and after the record
// is cut to the frame.
TEST(Fusion, FusedRecordsKeepDiagonalsOnlyBetweenMinutiaeEverySampleFound) {
  // The three samples are built to give all the classes: most minutiae are found 3 of 3 times,
  // those left out of `missing` 2 of 3, and the far one 1 of 1.
  const auto minutiae = make_impression(make_finger(45, 50, 14), exact_impression(5, 10, -8), 3);
  auto withFar = minutiae;
  withFar.push_back({30, 470, kRidgeEnding, 45});  // outside the other samples' hulls
  auto missing = minutiae;                          // misses every fourth minutia
  // Runs from the back, so that an erase does not move the elements still to be visited and i % 4
  // refers to the positions in the full list.
  for (size_t i = missing.size(); i-- > 0;)
    if (i % 4 == 1) missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(i));
  Records records;
  records.push_back(prepared(withFar));  // ties in the ranking go to the first: the reference
  records.push_back(prepared(minutiae));
  records.push_back(prepared(missing));
  const FusionResult fusion = fuse(records);
  ASSERT_TRUE(fusion.fused);
  ASSERT_EQ(fusion.reference, 0);
  const MinutiaeSet& fused = *fusion.fused;
  const auto begin = fused.minutiae.begin(), end = begin + fused.minutiaCount;
  // These three checks guard the comparison below: without minutiae of each class, the link rules
  // would hold trivially.
  ASSERT_GT(std::count_if(begin, end, established), 0);
  ASSERT_GT(std::count_if(begin, end, [](const Minutia& m) { return confirmed(m) && !established(m); }), 0);
  ASSERT_EQ(std::count_if(begin, end, [](const Minutia& m) { return !confirmed(m); }), 1);  // the far one

  auto shifted = enrol::mset_clone(fused);
  for (uint32_t i = 0; i < shifted->minutiaCount; ++i) {  // back to the image frame, half of it beyond the right edge
    // fit_fused_record cuts to the image frame, so the padding comes off first. The extra 250
    // pushes part of the finger over the edge to give it something to cut.
    shifted->minutiae[i].x = static_cast<int16_t>(shifted->minutiae[i].x - kPad + 250);
    shifted->minutiae[i].y = static_cast<int16_t>(shifted->minutiae[i].y - kPad);
  }
  ASSERT_TRUE(enrol::fit_fused_record(*shifted));
  // Had nothing been cut, the second round of the loop would only repeat the first.
  ASSERT_LT(shifted->minutiaCount, fused.minutiaCount);
  // The expected links are put together from plain builds and compared as a whole set, so a link
  // too many fails as surely as one too few. The indices belong to the record at hand: the cut
  // renumbers the minutiae, so each record needs builds of its own.
  for (const MinutiaeSet* record : {&fused, static_cast<const MinutiaeSet*>(shifted.get())}) {
    LinkPairs expected = built_pairs(*record, false, enrol::kDelaunaySide);
    size_t diagonalsKept = 0, diagonalsLeftOut = 0;
    // Taken from a build without diagonals, so that a pair which is both a near neighbour and a
    // diagonal is listed here and falls under the looser rule for neighbours.
    for (const auto& [a, b] : built_pairs(*record, false, enrol::kNearestNeighbour))
      if (confirmed(record->minutiae[a]) && confirmed(record->minutiae[b])) expected.emplace(a, b);
    for (const auto& [a, b] : built_pairs(*record, true, enrol::kDiagonal)) {
      if (expected.count({a, b})) continue;  // linked as a nearest neighbour anyway
      const bool kept = established(record->minutiae[a]) && established(record->minutiae[b]);
      if (kept) expected.emplace(a, b);
      ++(kept ? diagonalsKept : diagonalsLeftOut);
    }
    EXPECT_EQ(link_pairs(*record), expected);
    // Both counts must be above zero, or the diagonal rule would have been tried in one direction
    // only.
    EXPECT_GT(diagonalsKept, 0u);
    EXPECT_GT(diagonalsLeftOut, 0u);
  }
}

TEST(Fusion, WhatOnlyOneSampleSawStaysWhenItIsTheReferences) {
  const auto minutiae = make_impression(make_finger(46, 50, 14), exact_impression(0, 0, 0), 3);
  const TemplateMinutia far{30, 470, kRidgeEnding, 45};  // outside the other samples' hulls
  Records records;
  auto withFar = minutiae;
  withFar.push_back(far);
  records.push_back(prepared(withFar));  // ties in the ranking go to the first: the reference
  records.push_back(prepared(minutiae));
  records.push_back(prepared(withFar));
  // Counts the fused minutiae at exactly the far point's place. Exact coordinates can be asked for
  // because the samples are unrotated and unshifted copies, and the fused record lies in the
  // reference's frame.
  auto only = [&](const FusionResult& fusion) {
    return std::count_if(fusion.fused->minutiae.begin(), fusion.fused->minutiae.begin() + fusion.fused->minutiaCount,
                         [&](const Minutia& m) { return m.x == far.x + kPad && m.y == far.y + kPad; });
  };
  // Seen by two samples and found by both: confirmed.
  FusionResult both = fuse(records);
  ASSERT_EQ(both.reference, 0);
  EXPECT_EQ(only(both), 1);
  // Seen by the reference alone: kept as that capture would keep it.
  records[2] = prepared(minutiae);
  FusionResult reference = fuse(records);
  ASSERT_EQ(reference.reference, 0);
  EXPECT_EQ(only(reference), 1);
  // Seen by another sample alone: left out.
  records[0] = prepared(minutiae);
  records[1] = prepared(withFar);
  FusionResult other = fuse(records);
  ASSERT_EQ(other.reference, 0);
  EXPECT_EQ(only(other), 0);
}

// A seeded enrolment of a synthetic finger: samples as users give them.
struct Enrolment {
  // `how` and `impressions` run in parallel: how[s] is the placement that produced impressions[s].
  Finger finger;
  std::vector<Impression> how;
  std::vector<std::vector<TemplateMinutia>> impressions;
};

// The offset is added after the random draws, so the same seed with another offset gives the same
// impressions, only moved. MoveWithTheSamples depends on that.
Impression sample_impression(KitRandom& random, int dx = 0, int dy = 0) {
  Impression how = enrolment_impression(random);
  how.tx += dx;
  how.ty += dy;
  how.spuriousRate = 0.05;
  return how;
}

Enrolment enrolment_of(uint64_t seed, int samples, int dx = 0, int dy = 0) {
  Enrolment e;
  e.finger = make_finger(seed, 60, 14);
  // The placements come from one generator seeded per enrolment, and each impression also gets a
  // seed of its own. With fewer than 31 samples these do not overlap between enrolments: seed 11
  // uses 341 onwards and seed 12 starts at 372.
  KitRandom random(seed * 7919);
  for (int s = 0; s < samples; ++s) {
    e.how.push_back(sample_impression(random, dx, dy));
    e.impressions.push_back(make_impression(e.finger, e.how.back(), seed * 31 + static_cast<uint64_t>(s)));
  }
  return e;
}

Records records_of(const Enrolment& e) {
  Records records;
  for (const auto& impression : e.impressions) records.push_back(prepared(impression));
  return records;
}

// Where sample `s` put each finger minutia (padded frame), and whether it saw it.
struct Truth {
  // Entry i of both lists belongs to minutia i of the finger, including minutiae that the
  // reference itself does not show.
  std::vector<std::pair<int, int>> at;
  std::vector<int> seenBy;  // samples whose impression holds the minutia
};

// Positions are computed from the placement rather than looked up in the impression, so they are
// free of its jitter. `reference` indexes e.how and must therefore be one of the enrolment's own
// samples.
Truth truth_in(const Enrolment& e, int reference) {
  Truth t;
  for (const TemplateMinutia& m : e.finger.minutiae) {
    int x = 0, y = 0;
    impression_position(m.x, m.y, e.how[reference], x, y);
    t.at.emplace_back(x + kPad, y + kPad);
    int seenBy = 0;
    for (size_t s = 0; s < e.impressions.size(); ++s) {
      int sx = 0, sy = 0;
      impression_position(m.x, m.y, e.how[s], sx, sy);
      // Sample s counts once if it holds something within 3 px on both axes of the computed place.
      // Both sides are in the image frame here, so no padding is added, and type and angle are not
      // compared.
      seenBy += std::any_of(e.impressions[s].begin(), e.impressions[s].end(), [&](const TemplateMinutia& p) {
        return std::abs(p.x - sx) <= 3 && std::abs(p.y - sy) <= 3;
      });
    }
    t.seenBy.push_back(seenBy);
  }
  return t;
}

int true_direction(const Enrolment& e, int reference, size_t i) {
  // A negative rotation can take the sum below zero: angle 5 turned by -8 is -3 and has to read
  // 357.
  return positive_modulo(e.finger.minutiae[i].angle + e.how[reference].rotation, 360);
}

// The two axis checks are a quick way out and the distance decides: an offset of (5, 5) passes
// them but is 7.07 px away and fails.
bool close_to(const Minutia& f, const Truth& t, const Enrolment& e, int reference, size_t i) {
  return std::abs(f.x - t.at[i].first) <= 6 && std::abs(f.y - t.at[i].second) <= 6 &&
         std::hypot(f.x - t.at[i].first, f.y - t.at[i].second) <= 6 &&
         std::abs(circular_difference(f.direction, true_direction(e, reference, i))) <= 15;
}

using Fused = std::vector<std::tuple<int, int, int, int, int, int>>;
// Sorted, so that two records compare equal whatever order their minutiae are stored in. Hits and
// seen are part of the entry, so the counters must agree as well.
Fused listed(const MinutiaeSet& set, int dx = 0, int dy = 0) {
  Fused out;
  for (uint32_t i = 0; i < set.minutiaCount; ++i) {
    const Minutia& m = set.minutiae[i];
    out.emplace_back(m.x + dx, m.y + dy, m.direction, m.type, m.hits, m.seen);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class SyntheticFingers : public ::testing::TestWithParam<uint64_t> {};

TEST_P(SyntheticFingers, FuseEveryGenuineSampleNearTheTruthAndLeaveTheStrangerOut) {
  const Enrolment e = enrolment_of(GetParam(), 5);
  Records records = records_of(e);
  // The stranger goes in last, as index 5. A fused count of 5 then means that it stayed out,
  // provided the genuine samples all went in.
  records.push_back(prepared(make_impression(make_finger(GetParam() + 1000, 60, 14), Impression{}, 9)));
  const FusionResult fusion = fuse(records);
  ASSERT_TRUE(fusion.fused);
  EXPECT_EQ(fusion.fusedCount, 5);
  // Has to stop the test: truth_in and `e.how` have entries for the five genuine samples only.
  ASSERT_LT(fusion.reference, 5);
  const Truth truth = truth_in(e, fusion.reference);
  const MinutiaeSet& fused = *fusion.fused;

  // Precision: fused minutiae lie on finger minutiae; errors within the jitter.
  int onFinger = 0;
  double error = 0;
  for (uint32_t f = 0; f < fused.minutiaCount; ++f) {
    for (size_t i = 0; i < truth.at.size(); ++i) {
      if (!close_to(fused.minutiae[f], truth, e, fusion.reference, i)) continue;
      ++onFinger;
      error += std::hypot(fused.minutiae[f].x - truth.at[i].first, fused.minutiae[f].y - truth.at[i].second);
      // Leaves at the first match, so a fused minutia near two finger minutiae is counted once and
      // adds one error.
      break;
    }
  }
  ASSERT_GT(fused.minutiaCount, 0u);
  EXPECT_GE(onFinger, 0.9 * fused.minutiaCount) << onFinger << " of " << fused.minutiaCount;
  // The maximum keeps the division valid when nothing matched, since the check before this one
  // does not end the test.
  EXPECT_LE(error / std::max(onFinger, 1), 2.0);

  // Recall: minutiae two samples or more show are found.
  int shown = 0, found = 0;
  for (size_t i = 0; i < truth.at.size(); ++i) {
    // A minutia shown by a single sample may rightly be left out of the fusion, so it does not
    // count against the recall.
    if (truth.seenBy[i] < 2) continue;
    ++shown;
    for (uint32_t f = 0; f < fused.minutiaCount; ++f) {
      if (close_to(fused.minutiae[f], truth, e, fusion.reference, i)) {
        ++found;
        break;
      }
    }
  }
  EXPECT_GE(found, 0.9 * shown) << found << " of " << shown;

  // What one sample found alone is the reference's, where nothing else looked.
  const MinutiaeSet& reference = *records[fusion.reference];
  for (uint32_t f = 0; f < fused.minutiaCount; ++f) {
    const Minutia& m = fused.minutiae[f];
    if (m.hits > 1) continue;
    EXPECT_EQ(m.seen, 1) << m.x << ", " << m.y;
    // The coordinates must be equal, not just close: a minutia with one hit was never averaged, so
    // it still has the position it had in the reference.
    const bool ownMinutia = std::any_of(reference.minutiae.begin(), reference.minutiae.begin() + reference.minutiaCount,
                                        [&](const Minutia& r) { return r.x == m.x && r.y == m.y; });
    EXPECT_TRUE(ownMinutia) << m.x << ", " << m.y;
  }
}

std::vector<int> rank(const Records& records) {
  std::vector<MinutiaeSet*> samples;
  for (const auto& r : records) samples.push_back(r.get());
  return enrol::fusion_rank_samples(samples, enrol::consolidation_match_params());
}

TEST(Fusion, SyntheticFingersGiveTheSameTemplateInAnyOrderWithoutTies) {
  // Equal agreements are ranked by input position, so only enrolments
  // without ties in the ranking must fuse alike in reverse.
  int untied = 0;
  for (uint64_t seed = 11; seed < 31; ++seed) {
    const Enrolment e = enrolment_of(seed, 4);
    const Records records = records_of(e);
    Records reversed;
    // With four samples, sample i of the one list is sample 3 - i of the other.
    for (auto r = e.impressions.rbegin(); r != e.impressions.rend(); ++r) reversed.push_back(prepared(*r));
    const std::vector<int> order = rank(records), reversedOrder = rank(reversed);
    bool tied = false;
    // An order of 2, 0, 1, 3 must turn into 1, 3, 2, 0. Any other outcome means that input
    // position decided somewhere, and the seed is passed over.
    for (size_t i = 0; i < order.size(); ++i) tied |= reversedOrder[i] != 3 - order[i];
    if (tied) continue;
    ++untied;
    const FusionResult fusion = fuse(records), again = fuse(reversed);
    ASSERT_TRUE(fusion.fused && again.fused) << seed;
    EXPECT_EQ(again.reference, 3 - fusion.reference) << seed;
    EXPECT_EQ(listed(*again.fused), listed(*fusion.fused)) << seed;
  }
  // Keeps the test from passing empty when most of the twenty seeds have ties.
  EXPECT_GE(untied, 5);
}

TEST_P(SyntheticFingers, MoveWithTheSamples) {
  const FusionResult fusion = fuse(records_of(enrolment_of(GetParam(), 4)));
  const FusionResult shifted = fuse(records_of(enrolment_of(GetParam(), 4, 7, 3)));
  ASSERT_TRUE(fusion.fused && shifted.fused);
  // The fused positions lie in the reference's frame, so the two records can be compared only if
  // both runs chose the same one.
  ASSERT_EQ(shifted.reference, fusion.reference);
  const Fused expected = listed(*fusion.fused, 7, 3);
  int within = 0;
  for (const auto& [x, y, d, type, hits, seen] : listed(*shifted.fused)) {
    // `x = x` and `y = y` are needed because before C++20 a lambda cannot capture structured
    // bindings by plain reference.
    within += std::any_of(expected.begin(), expected.end(), [&, x = x, y = y](const auto& p) {
      return std::abs(std::get<0>(p) - x) <= 1 && std::abs(std::get<1>(p) - y) <= 1;
    });
  }
  EXPECT_GE(within, 0.95 * expected.size()) << within << " of " << expected.size();
}

INSTANTIATE_TEST_SUITE_P(Seeds, SyntheticFingers, ::testing::Values(11, 12, 13, 14, 15, 16));

TEST(Fusion, TwentySamplesOfAHundredMinutiaeFillTheAccumulatedRecordWithoutLosingTheShared) {
  const Finger shared = make_finger(60, 50, 14);
  Records records;
  for (int s = 0; s < 20; ++s) {
    std::vector<TemplateMinutia> minutiae = make_impression(shared, exact_impression(0, 0, 0), 1);
    // The generator is seeded per sample, so the added minutiae differ between samples while the
    // shared ones come from the same call and are identical.
    KitRandom random(700 + static_cast<uint64_t>(s));
    while (minutiae.size() < 100) {
      TemplateMinutia m;
      m.x = static_cast<int16_t>(random.uniform(0, 499));
      m.y = static_cast<int16_t>(random.uniform(0, 499));
      m.angle = static_cast<int16_t>(random.uniform(0, 359));
      minutiae.push_back(m);
    }
    records.push_back(prepared(minutiae));
  }
  const FusionResult fusion = fuse(records);
  ASSERT_TRUE(fusion.fused);
  EXPECT_EQ(fusion.fusedCount, 20);
  // Twenty samples with about 50 random minutiae each bring some 1000 on top of the shared ones,
  // so the limit is reached and must not push out what all samples agree on.
  EXPECT_LE(fusion.fused->minutiaCount, 399u);
  // The random minutiae pull the alignments a little: the shared ones are
  // found by all twenty within a few pixels.
  for (const TemplateMinutia& m : make_impression(shared, exact_impression(0, 0, 0), 1)) {
    EXPECT_TRUE(std::any_of(fusion.fused->minutiae.begin(), fusion.fused->minutiae.begin() + fusion.fused->minutiaCount,
                            [&](const Minutia& f) {
                              return std::abs(f.x - (m.x + kPad)) <= 3 && std::abs(f.y - (m.y + kPad)) <= 3 && f.hits == 20;
                            }))
        << m.x + kPad << ", " << m.y + kPad;
  }
}

// The alternative is run on the same samples as the main fusion. It is expected to take the first
// sample as its reference, to stay below 200 minutiae and to keep at least as many as the main
// fusion does. Its record has quality 0 but is linked.
TEST(Fusion, TheOfferedAlternativeKeepsOnceSeenMinutiaeAndVotesNoTypes) {
  const Enrolment e = enrolment_of(21, 3);
  Records records = records_of(e);
  std::vector<MinutiaeSet*> samples;
  for (const auto& r : records) samples.push_back(r.get());
  const std::vector<const enrol::ByteImage*> none(records.size(), nullptr);
  const FusionResult alt = enrol::fusion_consolidate_alt(samples, none, none, enrol::consolidation_match_params());
  const FusionResult main = enrol::fusion_consolidate(samples, none, none);
  ASSERT_TRUE(alt.fused);
  EXPECT_EQ(alt.fusedCount, 3);
  EXPECT_EQ(alt.reference, 0);
  EXPECT_LE(alt.fused->minutiaCount, 199u);
  EXPECT_GE(alt.fused->minutiaCount, main.fused->minutiaCount);
  EXPECT_EQ(alt.fused->quality, 0);
  EXPECT_GT(alt.fused->linkCount, 0u);
}

}  // namespace
}  // namespace dactyra::test
