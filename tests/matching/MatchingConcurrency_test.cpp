// 1:N identification on separate contexts from several threads at once: every
// thread must see the scores a lone context sees.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/SyntheticFinger.h"
#include "dactyra.h"

namespace dactyra::test {
namespace {

// Each probe is scored against the gallery twice: first one after another on context 0, then on
// four contexts of their own at once, and the two score lists must be equal. Candidates cycle
// through fingers 100 to 107, so probe t meets five impressions of its own finger among the 40.
TEST(MatchingConcurrency, ContextsIdentifyIndependentlyOnTheirOwnThreads) {
  ASSERT_EQ(OvInitialize(), OV_SUCCESS);
  constexpr int kThreads = 4;
  const Finger finger = make_finger(3, 40);
  Impression turned;
  turned.rotation = 15;
  std::vector<std::vector<uint8_t>> probes, gallery;
  for (int t = 0; t < kThreads; ++t)
    probes.push_back(format_one_record(make_impression(make_finger(100 + t, 40), Impression{}, t)));
  for (int i = 0; i < 40; ++i)
    gallery.push_back(format_one_record(make_impression(make_finger(100 + i % 8, 40), turned, 50 + i)));

  auto run = [&](int context, const std::vector<uint8_t>& probe) {
    std::vector<int> scores;
    // A failed preparation gives an empty list, not partial scores; the size check at the end
    // keeps two empty lists from passing as equal.
    if (OvIdentifyPrepare(probe.data(), context) != OV_SUCCESS) return scores;
    for (const auto& candidate : gallery) {
      int score = -1;
      OvIdentify(candidate.data(), &score, context);
      scores.push_back(score);
    }
    return scores;
  };
  std::vector<std::vector<int>> alone;
  for (int t = 0; t < kThreads; ++t) alone.push_back(run(0, probes[t]));

  std::vector<int> contexts(kThreads, -1);
  for (int& c : contexts) ASSERT_EQ(OvCreateContext(&c), OV_SUCCESS);
  // Sized before the threads start, so each writes only its own element and no lock is needed.
  std::vector<std::vector<int>> together(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { together[t] = run(contexts[t], probes[t]); });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(together[t], alone[t]) << "thread " << t;
    EXPECT_EQ(together[t].size(), gallery.size());
  }
  OvFinalize();
}

}  // namespace
}  // namespace dactyra::test
