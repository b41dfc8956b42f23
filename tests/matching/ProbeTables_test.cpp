/*
 * Checks the lookup tables that prepare builds from a probe's segments, using small templates
 * whose expected entries are worked out by hand or by a plain loop. Columns stand for probe
 * segments in edge order, and rows for a property of the reference segment: its direction, ridge
 * count or end direction. Length queries return an interval of columns, rotation queries a
 * rotation or kSentinel, and the remaining rows are bit sets read through accepts. Every test
 * calls prepare before it reads, and several prepare the same object again to switch mode or
 * maximum rotation.
 */
#include "matching/ProbeTables.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TemplateFixtures.h"

namespace dactyra::test {
namespace {

const ParametrosComparacao kDefaults = ParametrosComparacao::identificationDefaults();

TEST(ProbeTables, LengthIntervalsFollowTheTolerancesOfBothModes) {
  std::vector<TemplateMinutia> m = {minutia_at(0, 0, 0), minutia_at(10, 0, 0)};
  std::vector<TemplateEdge> edges;
  // The expected start and end are positions in this list. For length 49 in identification, 0.1 L
  // truncates to 4 and is raised to 5, so 44 to 54 holds 45 and 50, positions 1 and 2.
  // Verification widens by 7 and takes in 55 as well.
  for (int length : {10, 45, 50, 55, 120, 130, 700}) edges.push_back(edge_of(0, 1, 0, length));
  auto probe = make_template(m, edges);
  struct Case {
    int length;
    bool verification;
    int start, end;
  } cases[] = {
      // identification: c = clamp(0.1 L, 5, 12)
      {0, false, 0, -1},
      {49, false, 1, 2},   // 44..54
      {50, false, 1, 3},   // 45..55
      {120, false, 4, 5},  // 108..132
      {706, false, 6, 6},  // 694..707
      // verification: c = clamp(0.15 L, 7, 22)
      {0, true, 0, -1},
      {49, true, 1, 3},   // 42..56
      {50, true, 1, 3},   // 43..57
      {120, true, 4, 5},  // 102..138
      {706, true, 6, 6},  // 684..707
  };
  ProbeTables tables(1000, 707);
  for (const Case& c : cases) {
    tables.prepare(*probe, 180, c.verification, kDefaults, 255);
    EXPECT_EQ(tables.interval(c.length).start, c.start) << c.length << " " << c.verification;
    EXPECT_EQ(tables.interval(c.length).end, c.end) << c.length << " " << c.verification;
  }
}

TEST(ProbeTables, IntervalsOfSortedSegmentsHoldEveryLengthWithinTheTolerance) {
  // Sorted lengths with repeats, negative ones (a hostile classic record) and
  // ones past the diagonal: the interval of L runs from the first segment of
  // length at least L - c to the last one of length at most L + c.
  std::vector<int> lengths = {-40, -1, 0, 0, 3, 7, 7, 7, 12, 30, 31, 45, 60, 61, 200, 704, 800};
  std::vector<TemplateEdge> edges;
  for (int length : lengths) edges.push_back(edge_of(0, 1, 0, length));
  auto probe = make_template({minutia_at(0, 0, 0), minutia_at(10, 0, 0)}, edges);
  ProbeTables tables(1000, 707);
  for (bool verification : {false, true}) {
    tables.prepare(*probe, 180, verification, kDefaults, 255);
    for (int L = 0; L < 707; ++L) {
      // The cast truncates before the clamp: L = 79 gives 7, not 8, in identification.
      const int c = verification ? std::clamp(static_cast<int>(0.15 * L), 7, 22)
                                 : std::clamp(static_cast<int>(0.1 * L), 5, 12);
      const int lo = std::max(0, L - c), hi = std::min(707, L + c);
      int start = 0, end = -1;
      while (start < static_cast<int>(lengths.size()) && lengths[start] < lo) ++start;
      // Negative lengths count as 0 for the end but are still skipped by the start, as lo is never
      // below 0. For L = 3 in identification the window is 0 to 8: start is 2, the first 0, and
      // end is 7, the last 7.
      for (int j = 0; j < static_cast<int>(lengths.size()); ++j)
        if (std::max(0, lengths[j]) <= hi) end = j;
      if (start == static_cast<int>(lengths.size())) start = 0, end = -1;
      // A window that falls between two lengths gives a start one past its end. For L = 100 in
      // identification, 90 to 110 holds nothing, so start is 14 (length 200) and end is 13 (length
      // 61).
      EXPECT_EQ(tables.interval(L).start, start) << L << " " << verification;
      EXPECT_EQ(tables.interval(L).end, end) << L << " " << verification;
    }
  }
}

TEST(ProbeTables, ShorterSegmentsOnlyGiveEmptyIntervals) {
  auto probe = make_template({minutia_at(0, 0, 0), minutia_at(10, 0, 0)}, {edge_of(0, 1, 0, 10)});
  ProbeTables tables(1000, 707);
  // Length 300 looks for 288 to 312 and the only segment has 10. With no segment long enough the
  // interval is 0 to -1, not 1 to 0.
  tables.prepare(*probe, 180, false, kDefaults, 255);
  EXPECT_EQ(tables.interval(300).start, 0);
  EXPECT_EQ(tables.interval(300).end, -1);
}

TEST(ProbeTables, RotationsStayWithinTheMaximumRotation) {
  auto probe = make_template({minutia_at(0, 0, 0), minutia_at(10, 0, 0)}, {edge_of(0, 1, 50, 10)});
  ProbeTables tables(1000, 707);
  tables.prepare(*probe, 30, false, kDefaults, 255);
  EXPECT_EQ(tables.directRotation(20, 0), 30);  // |u - k| = a
  EXPECT_EQ(tables.directRotation(80, 0), -30);
  EXPECT_EQ(tables.directRotation(19, 0), ProbeTables::kSentinel);
  EXPECT_EQ(tables.directRotation(81, 0), ProbeTables::kSentinel);
  // With u = 50 and a = 30 neither inverted case opens: 50 is not below 30, and 50 + 30 does not
  // exceed 180.
  EXPECT_EQ(tables.invertedRotation(50, 0), ProbeTables::kSentinel);

  tables.prepare(*probe, 180, false, kDefaults, 255);
  // At k = u both inverted formulas would fit, giving 180 or -180. The one that adds 180 wins,
  // which keeps rotations in -179 to 180, the range the votes are compared over.
  EXPECT_EQ(tables.invertedRotation(50, 0), 180);  // not -180
  EXPECT_EQ(tables.invertedRotation(49, 0), -179);
  EXPECT_EQ(tables.invertedRotation(51, 0), 179);

  tables.prepare(*probe, 0, false, kDefaults, 255);
  for (int k = 0; k < 180; ++k) {
    EXPECT_EQ(tables.directRotation(k, 0), k == 50 ? 0 : ProbeTables::kSentinel) << k;
    EXPECT_EQ(tables.invertedRotation(k, 0), ProbeTables::kSentinel) << k;
  }
}

TEST(ProbeTables, InvertedRotationsNearTheEndsOfTheHalfCircle) {
  // u = 170, a = 20: k <= 10 gives u - 180 - k; u = 5, a = 20: k >= 165 gives u + 180 - k.
  auto probe = make_template({minutia_at(0, 0, 0), minutia_at(10, 0, 0)},
                             {edge_of(0, 1, 170, 10), edge_of(0, 1, 5, 10)});
  ProbeTables tables(1000, 707);
  tables.prepare(*probe, 20, false, kDefaults, 255);
  EXPECT_EQ(tables.invertedRotation(10, 0), -20);
  EXPECT_EQ(tables.invertedRotation(0, 0), -10);
  // One degree past the limit: k = 11 would need a rotation of -21, and k = 164 in the other
  // column one of 21.
  EXPECT_EQ(tables.invertedRotation(11, 0), ProbeTables::kSentinel);
  EXPECT_EQ(tables.invertedRotation(165, 1), 20);
  EXPECT_EQ(tables.invertedRotation(179, 1), 6);
  EXPECT_EQ(tables.invertedRotation(164, 1), ProbeTables::kSentinel);
}

TEST(ProbeTables, RidgeCountWindows) {
  auto probe = make_template({minutia_at(0, 0, 0), minutia_at(10, 0, 0)},
                             {edge_of(0, 1, 0, 10, 63), edge_of(0, 1, 0, 10, 10),
                              edge_of(0, 1, 0, 10, 1), edge_of(0, 1, 0, 10, 255)});
  ProbeTables tables(1000, 707);
  tables.prepare(*probe, 180, false, kDefaults, 255);
  for (int r = 0; r < 64; ++r) {
    const ProbeTables::Word* row = tables.ridgeRow(r);
    EXPECT_TRUE(ProbeTables::accepts(row, 0)) << r;  // 63 takes all
    EXPECT_EQ(ProbeTables::accepts(row, 1), (r >= 7 && r <= 13) || r == 63) << r;  // |d| <= 3
    // A window around a count of 1 would begin at -2; it stops at row 0 and must not wrap to the
    // high rows.
    EXPECT_EQ(ProbeTables::accepts(row, 2), r <= 4 || r == 63) << r;
    EXPECT_TRUE(ProbeTables::accepts(row, 3)) << r;  // a built edge's 255 carries no count
  }
  EXPECT_EQ(ProbeTables::ridgeRowOf(255), 63);
  EXPECT_EQ(ProbeTables::ridgeRowOf(12), 12);
}

TEST(ProbeTables, EndDirectionWindowsWrapAroundTheCircle) {
  // u = 0: A1 = 5, A2 = 170 - 180 = 350, both widened by 15 degrees.
  auto probe = make_template({minutia_at(0, 0, 5), minutia_at(10, 0, 170)}, {edge_of(0, 1, 0, 10)});
  ProbeTables tables(1000, 707);
  tables.prepare(*probe, 180, false, kDefaults, 255);
  for (int row = 0; row < 360; ++row) {
    EXPECT_EQ(ProbeTables::accepts(tables.firstEndRow(row), 0), row <= 20 || row >= 350) << row;
    // 350 widened by 15 runs from 335 to 365, so it continues as rows 0 to 5.
    EXPECT_EQ(ProbeTables::accepts(tables.secondEndRow(row), 0), row <= 5 || row >= 335) << row;
  }
}

TEST(ProbeTables, SegmentsOutsideTheTablesNeverPair) {
  // Ends beyond the minutiae, a direction of 180 or 400, and minutia angles
  // far past 359 (format 1 sets no bound): nothing may index past a table.
  auto probe = make_template({minutia_at(0, 0, 32000), minutia_at(10, 0, 725)},
                             {edge_of(0, 7, 10, 10), edge_of(0, 1, 180, 10), edge_of(0, 1, 400, 10),
                              edge_of(0, 1, 20, 10)});
  ProbeTables tables(1000, 707);
  tables.prepare(*probe, 180, false, kDefaults, 255);
  for (int column = 0; column < 3; ++column) {
    // Row 63 takes any ridge count, so a refusal here shows that the column itself is shut out.
    EXPECT_FALSE(ProbeTables::accepts(tables.ridgeRow(63), column)) << column;
    for (int k = 0; k < 180; ++k)
      EXPECT_EQ(tables.directRotation(k, column), ProbeTables::kSentinel);
  }
  EXPECT_TRUE(ProbeTables::accepts(tables.ridgeRow(63), 3));
  // The valid segment's first end is 32000 - 20 = 31980, which reduces to row 300; the large angle
  // is wrapped, not dropped.
  EXPECT_TRUE(ProbeTables::accepts(tables.firstEndRow((32000 - 20) % 360), 3));
}

TEST(ProbeTables, KeepsOnlyAsManySegmentsAsItHasColumns) {
  std::vector<TemplateEdge> edges(12, edge_of(0, 1, 0, 10));
  auto probe = make_template({minutia_at(0, 0, 0), minutia_at(10, 0, 0)}, edges);
  ProbeTables tables(8, 707);
  tables.prepare(*probe, 180, false, kDefaults, 255);
  EXPECT_EQ(tables.usedColumns(), 8);
  // All 12 segments have the length asked for, yet the interval must end at the last column, 7,
  // because callers use its positions as columns.
  EXPECT_EQ(tables.interval(10).end, 7);
}

}  // namespace
}  // namespace dactyra::test
