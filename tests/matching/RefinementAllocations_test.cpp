// The ridge refinement draws ridge lines for both work templates on every
// comparison: a hostile format 3 record stays within the ridge-line budget
// (the probe counts every global operator new of the binary).
#include <gtest/gtest.h>

#include "AllocationProbe.h"
#include "RidgeFixtures.h"
#include "matching/OvSessaoComparacao.h"

namespace dactyra::test {
namespace {

TEST(RefinementAllocations, AHostileRecordStaysWithinTheRidgeLineBudget) {
  // 10,000 polylines of 1000 pixels, one pixel apart, with minutiae at
  // their starts: drawn in full, each template's ridge lines would take
  // 220 MB, and every refinement draws both.
  RidgePattern hostile;
  for (int k = 0; k < OvTemplate::kPolylineCapacity; ++k) hostile.polylines.push_back(run(0, k % 400, 999, k % 400));
  for (int y : {2, 40, 80}) hostile.minutiae.push_back(ridge_ending(2, y, 180));
  const std::vector<uint8_t> record = hostile.record();
  ASSERT_FALSE(record.empty());

  const TemplateLimits limits{500, 500, 100, 1000};
  ParametrosComparacao verify = ParametrosComparacao::verificationDefaults();
  verify.setThreshold(100000);
  verify.p1 = 255;
  OvSessaoComparacao engine(nullptr, &verify, &limits, 256);
  int score = 0;
  AllocationProbe heap;
  EXPECT_EQ(engine.verifica(record.data(), record.data(), &score), 0);
  // Both templates' lines at the budget (2.2 MB of points each, with the
  // room the lines grow into), the 1 MB ridge map and the comparer.
  EXPECT_LT(heap.requestedBytes(), 24u << 20);
  EXPECT_LE(heap.largestRequest(), 1u << 20);
  for (const OvTemplate* t : {&engine.probe(), &engine.candidate()}) {
    ASSERT_EQ(t->ridgeLineCount(), OvTemplate::kPolylineCapacity);
    int points = 0;
    for (int k = 0; k < t->ridgeLineCount(); ++k) points += t->ridgeLine(k).count();
    EXPECT_EQ(points, OvTemplate::kRidgeLinePointBudget);
  }
}

}  // namespace
}  // namespace dactyra::test
