// An engine allocates what it needs once: identifying a candidate, mate or
// stranger, asks the heap for nothing (the probe counts every global
// operator new of the binary).
#include <gtest/gtest.h>

#include "AllocationProbe.h"
#include "support/SyntheticFinger.h"
#include "matching/OvSessaoComparacao.h"

namespace dactyra::test {
namespace {

TEST(IdentificationAllocations, NonePerCandidate) {
  const TemplateLimits limits{500, 500, 100, 1000};
  const Finger finger = make_finger(41, 40);
  Impression turned;
  turned.rotation = 10;
  turned.tx = 8;
  const std::vector<uint8_t> probe = format_one_record(make_impression(finger, {}, 42));
  const std::vector<std::vector<uint8_t>> candidates = {
      format_one_record(make_impression(finger, turned, 43)),
      format_one_record(make_impression(make_finger(44, 40), {}, 45)),
      format_one_record(make_impression(make_finger(46, 60), turned, 47))};

  OvSessaoComparacao engine(nullptr, nullptr, &limits, 256);
  ASSERT_EQ(engine.preparaIdentificacao(probe.data()), 1);
  int score = 0;
  for (const auto& c : candidates) engine.identifica(c.data(), &score);  // first use settles

  int mateScore = 0;
  AllocationProbe probeHeap;
  for (int round = 0; round < 3; ++round) {
    for (const auto& c : candidates) {
      EXPECT_GE(engine.identifica(c.data(), &score), 0);
      if (&c == &candidates[0]) mateScore = score;
    }
  }
  EXPECT_EQ(probeHeap.requests(), 0u);
  EXPECT_GE(mateScore, engine.identifyParams().p4);  // the comparisons did real work
}

}  // namespace
}  // namespace dactyra::test
