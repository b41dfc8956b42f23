// Two consolidations at once: matches and link builds on two threads give
// what they give one after the other (the matcher keeps no shared scratch;
// the triangulation takes its lock).
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "KitRecords.h"
#include "enrolment/MinutiaLinks.h"
#include "enrolment/PairMatcher.h"

namespace dactyra::test {
namespace {

struct Outcome {
  int score = 0;
  std::vector<std::pair<int, int>> pairs;
  uint32_t links = 0;
  bool operator==(const Outcome& o) const { return score == o.score && pairs == o.pairs && links == o.links; }
};

// One thread's work: each sample of a finger against the first, its links
// rebuilt first, with one link index reused as a consolidation does.
std::vector<Outcome> consolidate_like(uint64_t seed) {
  const Finger finger = make_finger(seed, 50, 14);
  std::vector<std::unique_ptr<enrol::MinutiaeSet>> samples;
  for (uint64_t k = 0; k < 6; ++k) {
    Impression how;
    how.rotation = static_cast<int>(k * 5) - 12;
    how.tx = static_cast<int>(k * 7) - 20;
    how.typeFlipRate = 0.1;
    samples.push_back(linked_set(make_impression(finger, how, seed * 10 + k)));
  }
  const enrol::MatchParams params = enrol::consolidation_match_params();
  enrol::LinkIndex index;
  std::vector<Outcome> outcomes;
  for (auto& sample : samples) {
    enrol::mset_build_links(*sample, true, true, 8, 4);
    std::unique_ptr<enrol::PairMatchResult> result;
    Outcome o;
    o.score = enrol::cmatch_score(*sample, *samples[0], params, result, &index);
    o.links = sample->linkCount;
    if (result)
      for (const enrol::MinutiaPair& p : result->minutiaPairs) o.pairs.emplace_back(p.first, p.second);
    outcomes.push_back(o);
  }
  return outcomes;
}

TEST(PairMatcherConcurrency, TwoThreadsMatchAsOneAfterTheOther) {
  const std::vector<Outcome> alone[] = {consolidate_like(41), consolidate_like(42)};
  ASSERT_GT(alone[0][1].score, 10);
  std::vector<Outcome> together[2];
  for (int round = 0; round < 3; ++round) {
    std::thread a([&] { together[0] = consolidate_like(41); });
    std::thread b([&] { together[1] = consolidate_like(42); });
    a.join();
    b.join();
    EXPECT_TRUE(together[0] == alone[0]);
    EXPECT_TRUE(together[1] == alone[1]);
  }
}

}  // namespace
}  // namespace dactyra::test
