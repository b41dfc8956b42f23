// Error rates that `dactyra eval` reports, on score sets worked by hand.
#include <gtest/gtest.h>

#include "../../tools/common/ScoreSet.h"

namespace {

ScoreSet make(std::initializer_list<int> genuine, std::initializer_list<int> impostor) {
  ScoreSet s;
  for (int g : genuine) s.addGenuine(g);
  for (int i : impostor) s.addImpostor(i);
  return s;
}

TEST(EvalScores, SeparatedScoresHaveNoErrors) {
  const ScoreSet s = make({50, 60, 70}, {0, 5, 12});
  EXPECT_EQ(s.equalErrorRate(), 0.0);
  EXPECT_EQ(s.fnmrAtFmr(0.0), 0.0);
  EXPECT_EQ(s.at(20).fmr, 0.0);
  EXPECT_EQ(s.at(20).fnmr, 0.0);
}

TEST(EvalScores, OverlappingScores) {
  // Thresholds 0, 10, 15, 20, 25, 30, 40, 41: FMR 1 .75 .5 .25 .25 0 0 0,
  // FNMR 0 0 .25 .25 .5 .5 .75 1. The curves meet at 20.
  const ScoreSet s = make({10, 20, 30, 40}, {0, 10, 15, 25});
  EXPECT_DOUBLE_EQ(s.equalErrorRate(), 0.25);
  EXPECT_DOUBLE_EQ(s.fnmrAtFmr(0.0), 0.5);
  EXPECT_DOUBLE_EQ(s.fnmrAtFmr(0.25), 0.25);
  EXPECT_DOUBLE_EQ(s.at(15).fmr, 0.5);   // a score equal to the threshold matches
  EXPECT_DOUBLE_EQ(s.at(15).fnmr, 0.25);
}

TEST(EvalScores, CurvesThatJumpPastEachOtherTakeTheFvcMidpoint) {
  // FMR 1 .5 .5 0 at 10, 30, 35, 40; FNMR 0 0 .5 .5: t1 = t2 = 35.
  const ScoreSet s = make({30, 40}, {10, 35});
  EXPECT_DOUBLE_EQ(s.equalErrorRate(), 0.5);
  // Genuine all below every impostor: every threshold errs on one side.
  EXPECT_DOUBLE_EQ(make({1, 2}, {5, 6}).equalErrorRate(), 1.0);
}

TEST(EvalScores, DetPointsRunFromEveryMatchToNone) {
  const auto points = make({10, 20}, {0, 15}).detPoints();
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.front(), std::make_pair(1.0, 0.0));
  EXPECT_EQ(points.back(), std::make_pair(0.0, 1.0));
}

}  // namespace
