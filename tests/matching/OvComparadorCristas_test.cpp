// The ridge comparer on ridge lines drawn from synthetic polylines read from
// format 3 records: attempts and their seeds, the agreement of identical,
// moved and reversed ridges, split counting, the continuation of ridge ends,
// and ids that name nothing.
#include "matching/OvComparadorCristas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RidgeFixtures.h"
#include "matching/OvMapaCristas.h"

namespace dactyra::test {
namespace {

// Both templates read and prepared by one ridge map.
struct Prepared {
  std::unique_ptr<OvTemplate> probe, reference;
};

Prepared prepare(const RidgePattern& probe, const RidgePattern& reference) {
  Prepared p{read_pattern(probe), read_pattern(reference)};
  OvMapaCristas map(500, 500);
  if (p.probe) map.preparaTemplate(*p.probe);
  if (p.reference) map.preparaTemplate(*p.reference);
  return p;
}

ResultadoCristas compare(Prepared& p, const std::vector<std::pair<int, int>>& seeds) {
  if (!p.probe || !p.reference) {
    ADD_FAILURE() << "a pattern did not read back";
    return {};
  }
  std::vector<int32_t> probe, reference;
  for (auto [a, b] : seeds) probe.push_back(a), reference.push_back(b);
  OvComparadorCristas comparer(*p.probe, *p.reference);
  ResultadoCristas out;
  comparer.compara(out, probe.data(), reference.data(), static_cast<int>(seeds.size()));
  return out;
}

bool same_counts(const TentativaCristas& a, const TentativaCristas& b) {
  return a.linkedPoints == b.linkedPoints && a.totalPoints == b.totalPoints && a.linkedLines == b.linkedLines &&
         a.totalLines == b.totalLines && a.splitTwo == b.splitTwo && a.splitThree == b.splitThree &&
         a.splitMore == b.splitMore && a.sideSwaps == b.sideSwaps && a.reversedRuns == b.reversedRuns &&
         a.neighbourAgree == b.neighbourAgree && a.neighbourDisagree == b.neighbourDisagree &&
         a.driftAgree == b.driftAgree && a.driftDisagree == b.driftDisagree;
}

// Minutia 4 is the left end of the third of twelve parallel ridges.
constexpr int kSeed = 4;

TEST(OvComparadorCristas, MatchingRidgesAgreeAtEveryCheck) {
  const RidgePattern ridges = parallel_ridges();
  Prepared same = prepare(ridges, ridges);
  const ResultadoCristas identical = compare(same, {{kSeed, kSeed}});
  const TentativaCristas& a = identical.attempts[0];
  EXPECT_EQ(identical.attemptPairs, 0);
  EXPECT_EQ(a.totalLines, 24);
  int points = 0;
  for (int k = 0; k < same.probe->ridgeLineCount(); ++k) points += same.probe->ridgeLine(k).count();
  EXPECT_EQ(a.totalPoints, 2 * points);
  // Correspondence spread from the seed to every ridge.
  EXPECT_EQ(a.linkedLines, 24);
  EXPECT_GT(a.linkedPoints, a.totalPoints / 2);
  EXPECT_GT(a.neighbourAgree, 1000);
  EXPECT_GT(a.driftAgree, 100);
  EXPECT_EQ(a.neighbourDisagree, 0);
  EXPECT_EQ(a.driftDisagree, 0);
  EXPECT_EQ(a.reversedRuns, 0);
  EXPECT_EQ(a.sideSwaps, 0);
  EXPECT_EQ(a.splitTwo + a.splitThree + a.splitMore, 0);
  for (int k = 1; k < ResultadoCristas::kAttempts; ++k) EXPECT_TRUE(same_counts(identical.attempts[k], {}));

  // Moved, the same ridges give the same counts.
  Prepared moved = prepare(ridges, ridges.moved(7, -5));
  EXPECT_TRUE(same_counts(compare(moved, {{kSeed, kSeed}}).attempts[0], a));

  // Drawn from their other ends, the reference ridges run against the
  // probe's and their sides are the other way round; they still agree.
  Prepared reversed = prepare(ridges, ridges.reversed());
  const TentativaCristas& r = compare(reversed, {{kSeed, kSeed}}).attempts[0];
  EXPECT_GT(r.reversedRuns, 0);
  EXPECT_GT(r.sideSwaps, 0);
  EXPECT_GT(r.neighbourAgree, 1000);
  EXPECT_EQ(r.neighbourDisagree, 0);
  EXPECT_EQ(r.driftDisagree, 0);
  EXPECT_EQ(r.linkedLines, 24);
}

TEST(OvComparadorCristas, AComparisonLeavesTheProbeAsItFoundIt) {
  // Identification keeps one prepared probe for every candidate: the sides a
  // comparison swaps on its lines must be back when the next one starts.
  const RidgePattern ridges = parallel_ridges();
  std::unique_ptr<OvTemplate> probe = read_pattern(ridges), mate = read_pattern(ridges.moved(7, -5)),
                              facing = read_pattern(ridges.reversed());
  ASSERT_TRUE(probe && mate && facing);
  OvMapaCristas map(500, 500);
  for (OvTemplate* t : {probe.get(), mate.get(), facing.get()}) map.preparaTemplate(*t);
  auto attempt = [&](OvTemplate& reference) {
    OvComparadorCristas comparer(*probe, reference);
    ResultadoCristas out;
    const int32_t seed = kSeed;
    comparer.compara(out, &seed, &seed, 1);
    return out.attempts[0];
  };
  const TentativaCristas alone = attempt(*mate);
  ASSERT_GT(attempt(*facing).sideSwaps, 0);
  EXPECT_TRUE(same_counts(attempt(*mate), alone));
}

TEST(OvComparadorCristas, EachAttemptStartsFromTheNextTiedPair) {
  RidgePattern ridges = parallel_ridges();
  ridges.minutiae.push_back(ridge_ending(450, 450));  // 24: tied to no ridge
  Prepared p = prepare(ridges, ridges);
  ASSERT_EQ(p.probe->minutia(24).ridgeLine, 0);
  struct Case {
    std::string name;
    std::vector<std::pair<int, int>> seeds;
    int attemptPairs;
    std::vector<bool> counted;  // per attempt: whether it found a seed
  };
  const std::vector<Case> cases = {
      {"one tied pair", {{4, 4}}, 0, {true, false, false, false}},
      {"probe minutia not tied", {{24, 4}}, 0, {false, false, false, false}},
      {"reference minutia not tied", {{4, 24}}, 0, {false, false, false, false}},
      {"no such minutia", {{999, 4}, {4, -1}}, 0, {false, false, false, false}},
      {"three", {{4, 4}, {6, 6}, {8, 8}}, 1, {true, true, true, false}},
      {"four", {{4, 4}, {6, 6}, {8, 8}, {10, 10}}, 2, {true, true, true, true}},
      {"five: four attempts at most", {{4, 4}, {6, 6}, {8, 8}, {10, 10}, {12, 12}}, 2, {true, true, true, true}},
      {"an untied pair is passed over", {{4, 4}, {24, 24}, {6, 6}}, 1, {true, true, false, false}},
      {"none left: an empty attempt", {{4, 4}, {24, 24}}, 1, {true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResultadoCristas r = compare(p, c.seeds);
    EXPECT_EQ(r.attemptPairs, c.attemptPairs);
    for (int k = 0; k < ResultadoCristas::kAttempts; ++k) {
      EXPECT_EQ(r.attempts[k].totalLines > 0, c.counted[static_cast<size_t>(k)]) << k;
      if (!c.counted[static_cast<size_t>(k)]) {
        EXPECT_TRUE(same_counts(r.attempts[k], {})) << k;
      }
    }
    if (!c.counted[0]) {
      EXPECT_EQ(r.attempts[0].ridgeBonus(), 0);
    }
  }
  // Attempts start from clean links: the same seed counts the same again.
  const ResultadoCristas twice = compare(p, {{4, 4}, {4, 4}});
  EXPECT_TRUE(same_counts(twice.attempts[0], twice.attempts[1]));
}

// Lines of one template labelled by hand, ranges of points naming lines of
// the other.
struct Labels {
  int line, from, to, otherLine;
};

void label(OvTemplate& t, const std::vector<Labels>& labels) {
  for (const Labels& l : labels)
    for (int i = l.from; i <= l.to; ++i) {
      RidgeLinePoint& p = t.ridgeLine(l.line - 1).point(i);
      p.label = static_cast<int16_t>(l.otherLine);
      p.link = static_cast<int16_t>(i);
    }
}

TEST(OvComparadorCristas, ALineMatchingSeparateRidgesCountsAsASplit) {
  // Probe ridges 1..3 of 40 points, reference ridges 1 and 2 of 30. Reference
  // ridge 1 is linked along its length to the three probe ridges in turn.
  const std::vector<Polyline> sideBySide = {run(100, 100, 100, 139), run(150, 100, 150, 139), run(200, 100, 200, 139)};
  const std::vector<Polyline> endToEnd = {run(100, 100, 100, 139), run(100, 145, 100, 184), run(100, 190, 100, 229)};
  const std::vector<Labels> threeToOne = {{1, 0, 9, 1}, {2, 0, 9, 1}, {3, 0, 9, 1}};
  const std::vector<Labels> oneToThree = {{1, 0, 9, 1}, {1, 10, 19, 2}, {1, 20, 29, 3}};
  struct Case {
    std::string name;
    std::vector<Polyline> probeLines;
    std::vector<Labels> probeLabels, referenceLabels;
    int splitTwo, splitThree, linkedLines, linkedPoints;
  };
  std::vector<Labels> probeWithSecond = threeToOne, referenceWithSecond = oneToThree;
  probeWithSecond.push_back({2, 20, 29, 2});
  referenceWithSecond.push_back({2, 0, 9, 2});
  const std::vector<Case> cases = {
      // Every other probe ridge meets only reference ridge 1: the split is
      // explained by that one longer ridge and counts one less, once per
      // probe ridge.
      {"three ridges side by side", sideBySide, threeToOne, oneToThree, 3, 0, 4, 60},
      // Probe ridge 2 also meets reference ridge 2, which does not continue
      // ridge 1: nothing explains the split.
      {"one of them also meets another ridge", sideBySide, probeWithSecond, referenceWithSecond, 0, 3, 5, 80},
      {"three pieces of one ridge", endToEnd, threeToOne, oneToThree, 0, 0, 4, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RidgePattern probe, reference;
    probe.polylines = c.probeLines;
    reference.polylines = {run(300, 100, 329, 100), run(300, 200, 329, 200)};
    for (RidgePattern* pattern : {&probe, &reference}) pattern->minutiae = {ridge_ending(20, 20), ridge_ending(200, 200)};
    Prepared p = prepare(probe, reference);
    ASSERT_TRUE(p.probe && p.reference);
    label(*p.probe, c.probeLabels);
    label(*p.reference, c.referenceLabels);
    OvComparadorCristas comparer(*p.probe, *p.reference);
    TentativaCristas counts;
    comparer.contabiliza(counts);
    EXPECT_EQ(counts.splitTwo, c.splitTwo);
    EXPECT_EQ(counts.splitThree, c.splitThree);
    EXPECT_EQ(counts.splitMore, 0);
    EXPECT_EQ(counts.linkedLines, c.linkedLines);
    EXPECT_EQ(counts.linkedPoints, c.linkedPoints);
    EXPECT_EQ(counts.totalLines, 5);
    EXPECT_EQ(counts.totalPoints, 3 * 40 + 2 * 30);
  }
}

TEST(OvComparadorCristas, RidgeEndsContinueWhenTheyFaceEachOther) {
  RidgePattern pattern;
  pattern.polylines = {
      run(10, 50, 30, 50),  // 1: 21 points
      run(40, 50, 60, 50),  // 2: straight on from 1's last end
      run(40, 50, 40, 10),  // 3: starts beside 1's last end, runs away upward
      run(40, 50, 49, 50),  // 4: 10 points
      run(70, 50, 90, 50),  // 5: straight on from 2
  };
  pattern.minutiae = {ridge_ending(200, 200), ridge_ending(400, 400)};
  auto t = read_pattern(pattern);
  ASSERT_TRUE(t);
  t->buildRidgeLines();
  auto line = [&t](int id) -> const RidgeLine& { return t->ridgeLine(id - 1); };
  struct Case {
    std::string name;
    int l1, e1, l2, e2;
    bool continues;
  };
  const Case cases[] = {
      {"collinear, facing", 1, 20, 2, 0, true},
      {"an index within 6 of the start", 1, 20, 2, 6, true},
      {"the reverse order", 2, 0, 1, 20, true},
      {"one end points away", 1, 20, 3, 0, false},
      {"the far end", 1, 20, 2, 20, false},
      {"an index inside the line", 1, 10, 2, 0, false},
      {"a line of 10 points", 1, 20, 4, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OvComparadorCristas::continuaExtremos(line(c.l1), c.e1, line(c.l2), c.e2), c.continues) << c.name;

  struct Chains {
    std::vector<int> ids;
    int chains;
  };
  // Three pieces of one ridge make one in whatever order they come.
  const Chains chains[] = {{{1, 2}, 1},    {{1, 3}, 2},    {{1, 2, 5}, 1}, {{5, 1, 2}, 1}, {{2, 5, 1}, 1},
                           {{1, 2, 3}, 2}, {{1}, 1},       {{1, 4}, 2}};
  for (const Chains& c : chains) {
    std::vector<const RidgeLine*> lines;
    for (int id : c.ids) lines.push_back(&line(id));
    EXPECT_EQ(OvComparadorCristas::contaCadeias(lines), c.chains) << c.ids.size() << " lines from " << c.ids[0];
  }
}

TEST(OvComparadorCristas, DirectionsTurnTheYAxisUpward) {
  struct Case {
    int x0, y0, x1, y1;
    double degrees;
  };
  for (const Case& c : {Case{0, 0, 5, 0, 0}, Case{0, 0, 0, -5, 90}, Case{0, 0, -5, 0, 180}, Case{0, 0, 0, 5, 270},
                        Case{3, 3, 4, 2, 45}, Case{2, 2, 2, 2, 0}})
    EXPECT_NEAR(OvComparadorCristas::direcaoVetor(c.x0, c.y0, c.x1, c.y1), c.degrees, 1e-9) << c.x1 << "," << c.y1;
  EXPECT_EQ(OvComparadorCristas::diferencaAngular(350, 10), 20);
  EXPECT_EQ(OvComparadorCristas::diferencaAngular(10, 190), 180);
  EXPECT_EQ(OvComparadorCristas::diferencaAngular(90, 45), 45);
}

TEST(OvComparadorCristas, IdsThatNameNothingAreLeftAlone) {
  const RidgePattern ridges = parallel_ridges();
  struct Case {
    std::string name;
    void (*spoil)(OvTemplate&);
  };
  const Case cases[] = {
      {"a seed point beyond its line", [](OvTemplate& t) { t.minutia(kSeed).ridgeFlag = 5000; }},
      {"a seed line beyond the lines", [](OvTemplate& t) { t.minutia(kSeed).ridgeLine = 9999; }},
      {"a negative seed point", [](OvTemplate& t) { t.minutia(kSeed).ridgeFlag = -3; }},
      {"side links to no line", [](OvTemplate& t) {
         for (int k = 0; k < t.ridgeLineCount(); ++k)
           for (int i = 0; i < t.ridgeLine(k).count(); ++i) t.ridgeLine(k).point(i).sideALine = 9999;
       }},
      {"side links beyond their line", [](OvTemplate& t) {
         for (int k = 0; k < t.ridgeLineCount(); ++k)
           for (int i = 0; i < t.ridgeLine(k).count(); ++i) t.ridgeLine(k).point(i).sideAPoint = 4000;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepared p = prepare(ridges, ridges);
    c.spoil(*p.probe);
    const TentativaCristas& a = compare(p, {{kSeed, kSeed}}).attempts[0];
    EXPECT_EQ(a.linkedPoints, 0);
    EXPECT_EQ(a.totalLines, 24);
  }
  // Labels naming no line are counted as links but name no split.
  Prepared p = prepare(ridges, ridges);
  label(*p.probe, {{3, 0, 20, 9999}, {4, 0, 20, -5}});
  OvComparadorCristas comparer(*p.probe, *p.reference);
  TentativaCristas counts;
  comparer.contabiliza(counts);
  EXPECT_EQ(counts.linkedPoints, 42);
  EXPECT_EQ(counts.splitTwo + counts.splitThree + counts.splitMore, 0);
}

}  // namespace
}  // namespace dactyra::test
