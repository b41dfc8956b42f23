// The pairwise matcher on records from the synthetic finger kit: samples read
// from format 1 (links from the templates' graph) and records whose links
// the library builds, as the fusion meets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "KitRecords.h"
#include "enrolment/FixedTurn.h"
#include "enrolment/PairMatcher.h"

namespace dactyra::test {
namespace {

using enrol::MinutiaeSet;
using enrol::PairMatchResult;

// Selects how record_of obtains a record's links, and is the parameter that runs each TEST_P below
// once per way.
enum class Links { FromRecord, Built };
// GoogleTest finds this overload through the argument's namespace and uses it to show the
// parameter in its messages instead of raw bytes.
void PrintTo(Links links, std::ostream* out) { *out << (links == Links::Built ? "built links" : "read links"); }

std::unique_ptr<MinutiaeSet> record_of(const std::vector<TemplateMinutia>& minutiae, Links links,
                                       const enrol::GeoTables& tables) {
  // Only the path that reads a sample needs the tables; linked_set works from the minutiae alone.
  return links == Links::Built ? linked_set(minutiae) : sample_set(minutiae, tables);
}

class PairMatcherKit : public ::testing::TestWithParam<Links> {
 protected:
  // GoogleTest creates a new fixture object for every test, so the tables are built again each
  // time and no test sees another's.
  std::unique_ptr<enrol::GeoTables> tables_ = enrol::geo_build_all_tables();
};

TEST_P(PairMatcherKit, SelfMatchPairsEveryLinkedMinutiaWithItself) {
  const auto minutiae = make_impression(make_finger(31, 40), Impression{}, 2);
  // Both records come from the same minutiae in the same order, which is what lets the test
  // compare plain indices: a correct pair has equal first and second.
  auto first = record_of(minutiae, GetParam(), *tables_);
  auto second = record_of(minutiae, GetParam(), *tables_);
  std::vector<uint8_t> linked(first->minutiaCount, 0);
  // Matching works on links, so a minutia that ends no link cannot be paired. Marking both ends of
  // each link gives the exact number of pairs to expect, which may be below minutiaCount.
  for (uint32_t l = 0; l < first->linkCount; ++l) linked[first->links[l].a] = linked[first->links[l].b] = 1;

  std::unique_ptr<PairMatchResult> result;
  EXPECT_GT(enrol::cmatch_score(*first, *second, enrol::consolidation_match_params(), result), 10);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->minutiaPairCount, static_cast<uint32_t>(std::count(linked.begin(), linked.end(), 1)));
  ASSERT_EQ(result->minutiaPairs.size(), result->minutiaPairCount);
  for (const enrol::MinutiaPair& p : result->minutiaPairs) EXPECT_EQ(p.first, p.second);
  EXPECT_EQ(result->rotation, 0);
  EXPECT_EQ(result->dx, 0);
  EXPECT_EQ(result->dy, 0);
  EXPECT_EQ(result->linkPairCount, result->linkPairs.size());
}

// The share of minutia pairs whose first minutia is where the known
// transform puts the second one (rounding aside).
double agreeing_share(const PairMatchResult& r, const MinutiaeSet& first, const MinutiaeSet& second,
                      const Impression& secondToFirst, bool inverse) {
  // The known transform runs one way only, from the untransformed record to the transformed one.
  // The inverse flag says that the untransformed record is the first, so the pair is read the
  // other way round instead of inverting the transform.
  int agree = 0;
  for (const enrol::MinutiaPair& p : r.minutiaPairs) {
    const enrol::Minutia& from = inverse ? first.minutiae[p.first] : second.minutiae[p.second];
    const enrol::Minutia& to = inverse ? second.minutiae[p.second] : first.minutiae[p.first];
    int x = 0, y = 0;
    impression_position(from.x, from.y, secondToFirst, x, y);
    // One unit of slack on either axis absorbs the rounding of positions to whole numbers.
    if (std::abs(to.x - x) <= 1 && std::abs(to.y - y) <= 1) ++agree;
  }
  // A result without pairs counts as no agreement, which fails the callers' bound of 0.9 and
  // avoids dividing by zero.
  return r.minutiaPairs.empty() ? 0.0 : static_cast<double>(agree) / static_cast<double>(r.minutiaPairs.size());
}

TEST_P(PairMatcherKit, KnownTransformsAreRecoveredInBothArgumentOrders) {
  const Finger finger = make_finger(5, 45);
  const auto original = make_impression(finger, exact_impression(0, 0, 0), 1);
  const int translations[][2] = {{30, -20}, {-25, 10}};
  for (int theta : {-15, -5, 5, 15}) {
    for (const auto& t : translations) {
      SCOPED_TRACE(::testing::Message() << "rotation " << theta << ", translation " << t[0] << "," << t[1]);
      const Impression how = exact_impression(theta, t[0], t[1]);
      // Both records are rebuilt for each of the eight cases, so nothing a match leaves in them
      // reaches the next case; within a case they serve both argument orders.
      auto turned = record_of(make_impression(finger, how, 1), GetParam(), *tables_);
      auto plain = record_of(original, GetParam(), *tables_);
      // The smaller record limits how many pairs there can be, so the share is taken of it: with
      // 40 minutiae at least 36 pairs are required.
      const uint32_t fewer = std::min(turned->minutiaCount, plain->minutiaCount);

      // The result carries the second record onto the first.
      std::unique_ptr<PairMatchResult> onto;
      enrol::cmatch_score(*turned, *plain, enrol::consolidation_match_params(), onto);
      ASSERT_TRUE(onto);
      EXPECT_NEAR(onto->rotation, theta, 2);
      EXPECT_GE(onto->minutiaPairCount, 0.9 * fewer);
      EXPECT_GE(agreeing_share(*onto, *turned, *plain, how, false), 0.9);

      std::unique_ptr<PairMatchResult> back;
      enrol::cmatch_score(*plain, *turned, enrol::consolidation_match_params(), back);
      ASSERT_TRUE(back);
      // Swapping the arguments asks for the opposite turn, so a theta of 15 must come back as
      // about -15.
      EXPECT_NEAR(back->rotation, -theta, 2);
      EXPECT_GE(back->minutiaPairCount, 0.9 * fewer);
      // The transform still leads from plain to turned, but plain is now the first record, hence
      // the inverse reading.
      EXPECT_GE(agreeing_share(*back, *plain, *turned, how, true), 0.9);
    }
  }
}

TEST_P(PairMatcherKit, RotationAndTranslationCarryTheSecondOntoTheFirst) {
  const Finger finger = make_finger(8, 50);
  auto first = record_of(make_impression(finger, exact_impression(12, 20, -15), 3), GetParam(), *tables_);
  auto second = record_of(make_impression(finger, exact_impression(0, 0, 0), 3), GetParam(), *tables_);
  std::unique_ptr<PairMatchResult> r;
  enrol::cmatch_score(*first, *second, enrol::consolidation_match_params(), r);
  ASSERT_TRUE(r);
  // Turned about half the second's box extents, in the matcher's integer steps.
  const enrol::FixedTurn turn = enrol::fixed_turn(*tables_, r->rotation);
  // These are half the box's extents, not its centre, and the integer division drops a half. A
  // pivot at the centre would need a different dx and dy for the same placement.
  const int hw = (second->maxX - second->minX) / 2, hh = (second->maxY - second->minY) / 2;
  int close = 0;
  for (const enrol::MinutiaPair& p : r->minutiaPairs) {
    const int x = second->minutiae[p.second].x - hw, y = second->minutiae[p.second].y - hh;
    // The half extent is added back after the turn and the translation comes last. At 90 degrees
    // the offset (x, y) becomes (y, -x), which is counter-clockwise on screen because y grows
    // downwards.
    const int64_t u = hw + enrol::floor_shift8(turn.cosine * x + turn.sine * y) + r->dx;
    const int64_t v = hh + enrol::floor_shift8(turn.cosine * y - turn.sine * x) + r->dy;
    const int64_t ex = u - first->minutiae[p.first].x, ey = v - first->minutiae[p.first].y;
    // Comparing squares avoids a root: an error of (6, 5) gives 61 and counts, while (6, 6) gives
    // 72 and does not.
    if (ex * ex + ey * ey <= 8 * 8) ++close;
  }
  EXPECT_GE(close, 0.9 * r->minutiaPairs.size());
}

TEST_P(PairMatcherKit, AReusedIndexMatchesAsAFreshOne) {
  // Records of different sizes one after the other, as a consolidation
  // ranks its samples and merges into a growing record.
  std::vector<std::unique_ptr<MinutiaeSet>> records;
  // The records are made from fingers of 30, 55, 80 and 105 minutiae. Running all 16 ordered pairs
  // puts small records after large ones, where entries left in the index by a larger record would
  // change the result.
  for (int k = 0; k < 4; ++k)
    records.push_back(record_of(make_impression(make_finger(70 + k, 30 + 25 * k), Impression{}, k), GetParam(), *tables_));
  enrol::LinkIndex shared;
  for (auto& first : records) {
    for (auto& second : records) {
      std::unique_ptr<PairMatchResult> reused, fresh;
      const int score = enrol::cmatch_score(*first, *second, enrol::consolidation_match_params(), reused, &shared);
      // Without the last argument the match does not use the shared index, so this call is the
      // reference for the reused one.
      EXPECT_EQ(score, enrol::cmatch_score(*first, *second, enrol::consolidation_match_params(), fresh));
      // This has to stop the test on a mismatch, since the block below reads through both
      // pointers.
      ASSERT_EQ(static_cast<bool>(reused), static_cast<bool>(fresh));
      if (reused) {
        EXPECT_EQ(reused->minutiaPairCount, fresh->minutiaPairCount);
      }
    }
  }
}

// Impressions of one finger as the enrolment sees them, and fingers that
// are not the same.
struct SeededPairs {
  // Both lists are filled once per seed, so equal positions belong to the same reference record.
  std::vector<int> genuine;
  std::vector<int> impostor;
};

SeededPairs match_seeded_pairs(Links links, const enrol::GeoTables& tables) {
  SeededPairs scores;
  for (uint64_t seed = 1; seed <= 100; ++seed) {
    // The draws below depend on the seed and on their order: the first finger's size, the other's
    // size, then the impression. Adding or moving a draw changes the records and with them the
    // scores on which the bounds rest.
    KitRandom random(seed * 7919);
    const Finger finger = make_finger(1000 + seed, random.uniform(40, 60));
    // Seeds 5001 to 5100 do not overlap 1001 to 1100, so a stranger is not generated from the seed
    // of any reference finger.
    const Finger other = make_finger(5000 + seed, random.uniform(40, 60));
    Impression noisy = enrolment_impression(random);
    noisy.spuriousRate = 0.05;
    auto reference = record_of(make_impression(finger, Impression{}, seed), links, tables);
    auto again = record_of(make_impression(finger, noisy, seed + 1), links, tables);
    auto stranger = record_of(make_impression(other, Impression{}, seed + 2), links, tables);
    std::unique_ptr<PairMatchResult> r;
    scores.genuine.push_back(enrol::cmatch_score(*again, *reference, enrol::consolidation_match_params(), r));
    // The result pointer is shared by both calls because only the scores are kept.
    scores.impostor.push_back(enrol::cmatch_score(*stranger, *reference, enrol::consolidation_match_params(), r));
  }
  return scores;
}

TEST_P(PairMatcherKit, GenuineImpressionsScoreFarAboveImpostors) {
  // Calibrated once on these seeds (genuine at least 87, impostors at most 3
  // from records, the same or better with built links) and kept as a bound.
  const SeededPairs scores = match_seeded_pairs(GetParam(), *tables_);
  EXPECT_GT(*std::min_element(scores.genuine.begin(), scores.genuine.end()), 60);
  EXPECT_LE(*std::max_element(scores.impostor.begin(), scores.impostor.end()), 6);
  // The fusion merges a sample above 10.
  EXPECT_EQ(std::count_if(scores.impostor.begin(), scores.impostor.end(), [](int s) { return s > 10; }), 0);
}

INSTANTIATE_TEST_SUITE_P(Records, PairMatcherKit, ::testing::Values(Links::FromRecord, Links::Built),
                         [](const ::testing::TestParamInfo<Links>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the text from PrintTo, which has a space, cannot be used.
                           return info.param == Links::Built ? std::string("BuiltLinks") : std::string("ReadLinks");
                         });

}  // namespace
}  // namespace dactyra::test

namespace dactyra::test {
namespace {

// The score-only entry and its exhaustive driver, which the library's own
// path does not take.
TEST(PairMatcherKitOffered, ExhaustiveDriverSeparatesGenuineFromImpostorAndRecounts) {
  const auto tables = enrol::geo_build_all_tables();
  for (const int method : {0, 1}) {
    SCOPED_TRACE(method == 0 ? "quadratic" : "piecewise");
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      KitRandom random(seed);
      const Finger finger = make_finger(100 + seed, 45);
      Impression turned;
      turned.rotation = random.uniform(-15, 15);
      turned.tx = random.uniform(-30, 30);
      auto reference = sample_set(make_impression(finger, Impression{}, seed), *tables);
      auto again = sample_set(make_impression(finger, turned, seed + 1), *tables);
      auto stranger = sample_set(make_impression(make_finger(900 + seed, 45), Impression{}, seed + 2), *tables);
      // These are the default parameters with only the method changed, not the consolidation set
      // used by the tests above.
      enrol::MatchParams params;
      params.method = method;
      int score = 0;
      // The return value is not the score: it is 2 even for a stranger, and the score comes back
      // through the reference argument.
      EXPECT_EQ(enrol::cmatch_match(*stranger, *reference, score, params), 2);
      EXPECT_LE(score, 10);

      // The clone is a separate copy, so it shows later whether the run changed the reference.
      const auto before = enrol::mset_clone(*reference);
      std::unique_ptr<PairMatchResult> result;
      std::unique_ptr<enrol::LinkPairList> candidates;
      int recount = 0;
      score = enrol::cmatch_run_exhaustive(*again, *reference, result, params, candidates, recount);
      EXPECT_GT(score, 100);
      ASSERT_TRUE(result);
      ASSERT_TRUE(candidates);
      // The candidates handed back must on average be more alike than the threshold asks for, a
      // check on the generator apart from the final score.
      EXPECT_GT(candidates->meanWeight, params.similarityThreshold);
      EXPECT_NEAR(result->rotation, turned.rotation, 3);
      // Most of the overlap is found again; the records stay as they were.
      EXPECT_GE(recount, 30);
      EXPECT_EQ(reference->minutiaCount, before->minutiaCount);
      EXPECT_EQ(reference->linkCount, before->linkCount);
      EXPECT_EQ(reference->minutiae[0].x, before->minutiae[0].x);
    }
  }
}

TEST(PairMatcherKitOffered, IndexedMethodScoresAsTheLibrarysMatch) {
  const auto tables = enrol::geo_build_all_tables();
  const Finger finger = make_finger(61, 45);
  auto a = sample_set(make_impression(finger, Impression{}, 1), *tables);
  auto b = sample_set(make_impression(finger, exact_impression(8, 10, 5), 2), *tables);
  enrol::MatchParams params = enrol::consolidation_match_params();
  params.method = 2;
  std::unique_ptr<PairMatchResult> result;
  const int expected = enrol::cmatch_score(*b, *a, params, result);
  // The start value of -1 shows up in the comparison below if the call leaves the score untouched.
  int score = -1;
  EXPECT_EQ(enrol::cmatch_match(*b, *a, score, params), 2);
  EXPECT_EQ(score, expected);
  EXPECT_GT(score, 10);
  auto bare = enrol::mset_new(1, 0);
  // The score still holds a value above 10 here, so the 0 checked next proves that the call also
  // writes it when a record has nothing to match.
  EXPECT_EQ(enrol::cmatch_match(*b, *bare, score, params), 0);
  EXPECT_EQ(score, 0);
}

}  // namespace
}  // namespace dactyra::test
