// All 32 contexts at once, each on its own thread, from a fresh process:
// extraction, reading templates, verification and identification race for
// the tables the library builds on first use and must give what one context
// alone gives afterwards.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "dactyra.h"
#include "support/synthetic_print.h"

namespace {

constexpr int kContexts = 32;

// Equality covers every template byte and every score in order, so a single differing byte fails
// the test.
struct Outcome {
  std::vector<unsigned char> templ;
  std::vector<int> scores;  // verification, then identification of every print's template
  bool operator==(const Outcome& o) const { return templ == o.templ && scores == o.scores; }
};

// The size argument carries the buffer's capacity in and the template's length out. A negative
// result becomes an empty vector, which run() takes as a failure.
std::vector<unsigned char> extract(const dactyra::test::SyntheticPrint& print, int context) {
  std::vector<unsigned char> templ(65536);
  int size = static_cast<int>(templ.size());
  if (OvExtract(print.pixels.data(), print.width, print.height, 500, templ.data(), &size, context) < 0)
    return {};
  templ.resize(static_cast<size_t>(size));
  return templ;
}

Outcome run(const std::vector<dactyra::test::SyntheticPrint>& prints, int which, int context) {
  Outcome out;
  out.templ = extract(prints[which], context);
  const std::vector<unsigned char> other = extract(prints[(which + 1) % prints.size()], context);
  if (out.templ.empty() || other.empty()) return out;
  int score = -1;
  OvVerify(out.templ.data(), other.data(), &score, context);
  out.scores.push_back(score);
  // The prepared template stays with its context, so this call must come before the OvIdentify
  // calls on the same context.
  if (OvIdentifyPrepare(out.templ.data(), context) < 0) return out;
  for (const auto& print : prints) {
    const std::vector<unsigned char> candidate = extract(print, context);
    OvIdentify(candidate.data(), &score, context);
    out.scores.push_back(score);
  }
  return out;
}

TEST(ContextsAtOnce, ThirtyTwoContextsGiveWhatOneContextGives) {
  ASSERT_EQ(OvInitialize(), 0);
  std::vector<dactyra::test::SyntheticPrint> prints;
  for (int i = 0; i < 4; ++i)
    prints.push_back(dactyra::test::make_random_minutiae_print(240, 240, 40 + 25 * i, 9, 60, 20 + i));
  // Context 0 is used without being created, so the loop adds 31 more to reach 32.
  std::vector<int> contexts = {0};
  for (int t = 1; t < kContexts; ++t) {
    int context = -1;
    ASSERT_EQ(OvCreateContext(&context), 0);
    contexts.push_back(context);
  }
  // Sized before the threads start: each one writes only its own element, and no reallocation can
  // move the elements under them.
  std::vector<Outcome> together(kContexts);
  std::vector<std::thread> workers;
  for (int t = 0; t < kContexts; ++t)
    workers.emplace_back([&, t] { together[t] = run(prints, t % 4, contexts[t]); });
  for (auto& w : workers) w.join();
  for (int t = 0; t < kContexts; ++t) {
    // The reference run must follow the joins. Done earlier, it would build the tables first and
    // leave the threads nothing to race for.
    const Outcome alone = run(prints, t % 4, 0);
    // Two failed runs would compare equal, so an empty reference must stop the test.
    ASSERT_FALSE(alone.templ.empty());
    EXPECT_TRUE(together[t] == alone) << "context " << contexts[t];
  }
  OvFinalize();
}

}  // namespace
