/*
 * Checks compute_quality_score against scores worked out by hand. Each row's reliabilities become
 * minutiae and its levels a quality map, which make_outputs turns into detector outputs. The score
 * must match exactly, so 40.83 has to come out as 40, cut and not rounded.
 */
#include "extraction/QualityScore.h"

#include <gtest/gtest.h>

#include "DetectorFixtures.h"

namespace {

using dactyra::test::FakeMinutia;
using dactyra::test::make_outputs;

struct ScoreCase {
  const char* name;
  std::vector<double> reliabilities;
  std::vector<int> levels;  // a 4 x 1 quality map
  int score;
};

// GoogleTest finds this overload by argument type and prints the name in failure messages.
void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }

class QualityScoreTable : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(QualityScoreTable, Scores) {
  const ScoreCase& c = GetParam();
  std::vector<FakeMinutia> minutiae;
  for (size_t i = 0; i < c.reliabilities.size(); ++i)
    minutiae.push_back({static_cast<int>(i), 0, 0, c.reliabilities[i]});
  // 32 x 8 pixels make 4 x 1 blocks of 8 pixels, hence four levels in each row.
  EXPECT_EQ(compute_quality_score(make_outputs(minutiae, 32, 8, c.levels)), c.score);
}

INSTANTIATE_TEST_SUITE_P(
    Formula, QualityScoreTable,
    ::testing::Values(
        ScoreCase{"no_minutiae", {}, {4, 4, 4, 4}, 0},
        ScoreCase{"no_block_above_zero", {0.9, 0.9}, {0, 0, 0, 0}, 0},
        ScoreCase{"capped_at_100_not_130", {0.6, 0.7, 1.0}, {4, 4, 4, 4}, 100},
        // 30 * 1/4 + 100 * 1/3 = 40.83: level-0 blocks do not count.
        ScoreCase{"shares", {0.6, 0.59, 0.1, 0.0}, {0, 4, 3, 1}, 40},
        ScoreCase{"reliable_mark_is_inclusive", {0.6}, {1, 1, 1, 1}, 30},
        ScoreCase{"unreliable_only", {0.5999}, {2, 2, 4, 4}, 50}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
