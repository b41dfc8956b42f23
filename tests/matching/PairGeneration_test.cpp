// Pair generation walks the probe tables a word of 64 probe segments at a
// time. Here it is checked against the rules evaluated pair by pair: the same
// pairs in the same order, and the same rotation votes, on kit prints and on
// hostile templates (ends naming no minutia, directions and lengths out of
// range, unsorted edges, more segments than the tables hold).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "TemplateFixtures.h"
#include "matching/OvIdentificadorV1.h"
#include "platform/OvMaquinaVirtualIT.h"
#include "templates/GeometryMath.h"

namespace dactyra::test {
namespace {

const TemplateLimits kLimits{500, 500, 100, 1000};
constexpr int kSlots = 255;

struct Setting {
  int maxRotation;
  int endTolerance;
  bool verification;
};

// Runs before an end is used as an index: reference_pairs reads minutia(e.a) and minutia(e.b) only
// for segments that pass. Minutiae past the first 255 count as absent, so with 300 of them an end
// of 260 never pairs. Directions cover a half circle, 0 to 179, so 180 itself is refused.
bool can_pair(const OvTemplate& t, const TemplateEdge& e) {
  const int minutiae = std::min(t.minutiaCount(), kSlots);
  return e.a < minutiae && e.b < minutiae && e.a != e.b && e.angle >= 0 && e.angle < 180;
}

// The difference is taken round the circle and the bound is inclusive: 350 and 5 lie 15 apart and
// pass at a tolerance of 15.
bool within(int value, int centre, int tolerance) {
  return std::abs(circular_difference(value, centre)) <= tolerance;
}

// The pairs of probe segment j with reference segment i by the matcher's rules.
void reference_pairs(const OvTemplate& probe, const OvTemplate& reference,
                     const ProbeTables& tables, const Setting& s, ListaParesSegmentos& list,
                     HistogramaRotacao& votes) {
  const int diagonal = tables.lengths();
  // Settings out of range are clamped, not refused: a maximum rotation of -5 acts as 0 and a
  // tolerance of 400 as 179. At 179 only exactly opposite directions still fail.
  const int a = std::clamp(s.maxRotation, 0, 180);
  const int tolerance = std::clamp(s.endTolerance, 0, 179);
  // Reference segments outside, probe segments inside, both ascending. The order matters because
  // check compares the two lists entry by entry.
  for (int i = 0; i < std::min(reference.edgeCount(), tables.columns()); ++i) {
    const TemplateEdge& r = reference.edge(i);
    if (!can_pair(reference, r) || r.length < 0 || r.length >= diagonal) continue;
    const int k = r.angle;
    // Each end's minutia direction is measured against the segment seen from that end, hence the
    // extra 180 at end b. Turning the whole print leaves both values unchanged, so they can be
    // compared before the rotation is known.
    const int r1 = positive_modulo(reference.minutia(r.a).angle - k, 360);
    const int r2 = positive_modulo(reference.minutia(r.b).angle - k - 180, 360);
    const int rr = ProbeTables::ridgeRowOf(r.flag);
    // The interval comes from the tables under test, so a wrong length window would not show here;
    // ProbeTables_test.cpp checks those. It is also the only place where the verification flag has
    // an effect. An empty interval is 0 to -1 and skips the loop.
    const ProbeTables::Interval range = tables.interval(r.length);
    for (int j = range.start; j <= range.end; ++j) {
      const TemplateEdge& p = probe.edge(j);
      if (!can_pair(probe, p)) continue;
      const int u = p.angle;
      const int rp = ProbeTables::ridgeRowOf(p.flag);
      const bool ridge = rr == 63 || rp == 63 || std::abs(rr - rp) <= 3;
      const int a1 = positive_modulo(probe.minutia(p.a).angle - u, 360);
      const int a2 = positive_modulo(probe.minutia(p.b).angle - u - 180, 360);
      const bool direct = ridge && within(r1, a1, tolerance) && within(r2, a2, tolerance);
      // The ends are compared crosswise, as if the probe segment ran from b to a.
      const bool inverted = ridge && within(r2, a1, tolerance) && within(r1, a2, tolerance);
      int rotation = 0;
      bool swapped = false;
      // The direct reading is tried first, so a pair that fits both ways is stored once,
      // uninverted. The inverted cases add or take 180 to keep the rotation within a: with a = 20,
      // u = 5 and k = 165 give 5 + 180 - 165 = 20, while u = 170 and k = 10 give 170 - 180 - 10 =
      // -20.
      if (direct && std::abs(u - k) <= a) {
        rotation = u - k;
      } else if (inverted && u < a && k >= u - a + 180) {
        rotation = u + 180 - k;
        swapped = true;
      } else if (inverted && u + a > 180 && k <= u + a - 180) {
        rotation = u - 180 - k;
        swapped = true;
      } else {
        continue;
      }
      // A pair the list refuses casts no vote, so the votes describe just the stored pairs.
      if (list.insere(j, i, swapped, rotation)) votes.adiciona(rotation);
    }
  }
}

class PairGeneration : public ::testing::Test {
 protected:
  void check(const OvTemplate& probe, const OvTemplate& reference, const Setting& s) {
    ParametrosComparacao params = ParametrosComparacao::identificationDefaults();
    params.p11 = s.endTolerance;
    OvMaquinaVirtualIT platform(262144);
    OvIdentificadorV1 matcher(&platform, nullptr, params, kLimits);
    // The tables must be filled before geraPares, and reference_pairs later reads the same filled
    // tables.
    matcher.preparaTemplate(probe, s.maxRotation, s.verification);
    HistogramaRotacao votes;
    matcher.geraPares(votes, probe, reference);

    // Equal capacity makes both lists stop at the same pair when there are more pairs than room.
    ListaParesSegmentos expected(matcher.mainList().capacity());
    HistogramaRotacao expectedVotes;
    expectedVotes.limpa();
    reference_pairs(probe, reference, matcher.tables(), s, expected, expectedVotes);

    const ListaParesSegmentos& got = matcher.mainList();
    // Equal counts are asserted first, so the loop below indexes neither list past its end. A
    // failed ASSERT leaves only this helper, so the caller goes on with its next setting.
    ASSERT_EQ(got.count(), expected.count());
    for (int n = 0; n < got.count(); ++n) {
      ASSERT_EQ(got[n].probeSegment, expected[n].probeSegment) << n;
      ASSERT_EQ(got[n].referenceSegment, expected[n].referenceSegment) << n;
      ASSERT_EQ(got[n].inverted, expected[n].inverted) << n;
      ASSERT_EQ(got[n].rotation, expected[n].rotation) << n;
    }
    for (int r = -179; r <= 180; ++r) ASSERT_EQ(votes.valor(r), expectedVotes.valor(r)) << r;
    pairsSeen += got.count();
  }
  // Totals the pairs compared over all check calls of one test; the final expectation on it keeps
  // a test from passing on empty lists.
  int pairsSeen = 0;
};

const Setting kSettings[] = {{180, 15, false}, {180, 15, true}, {30, 15, false},
                             {0, 15, true},    {180, 0, false}, {90, 179, false},
                             {180, 400, true}, {-5, 15, false}};

TEST_F(PairGeneration, KitPrintsGiveThePairsOfThePlainRules) {
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    KitRandom random(seed);
    const Finger finger = make_finger(seed, 30 + 15 * static_cast<int>(seed));
    Impression how;
    how.rotation = random.uniform(-40, 40);
    how.tx = random.uniform(-30, 30);
    auto probe = read_kit_template(format_one_record(make_impression(finger, how, seed + 1)));
    // The mate shares finger and pose with the probe and differs only in the impression seed.
    auto mate = read_kit_template(format_one_record(make_impression(finger, how, seed + 2)));
    auto stranger = read_kit_template(
        format_one_record(make_impression(make_finger(seed + 50, 60), how, seed + 3)));
    ASSERT_TRUE(probe && mate && stranger);
    for (const Setting& s : kSettings) {
      check(*probe, *mate, s);
      check(*probe, *stranger, s);
    }
  }
  EXPECT_GT(pairsSeen, 10000);
}

// Random templates whose few directions make many pairs pass the end tests.
std::unique_ptr<OvTemplate> hostile_template(KitRandom& random, int minutiae, int edges,
                                             bool sorted) {
  // The index drawn below runs from 0 to 12, so its upper bound must change with the number of
  // entries.
  const int angles[] = {0, 5, 10, 90, 175, 180, 185, 270, 355, 359, 725, -30, 32000};
  std::vector<TemplateMinutia> m;
  for (int i = 0; i < minutiae; ++i)
    m.push_back(minutia_at(random.uniform(0, 499), random.uniform(0, 499),
                           angles[random.uniform(0, 12)]));
  std::vector<TemplateEdge> e;
  for (int i = 0; i < edges; ++i) {
    // Draws of minutiae and above name no minutia, and a may equal b; can_pair must refuse both.
    const int a = random.uniform(0, minutiae + 2), b = random.uniform(0, minutiae + 2);
    const int direction =
        random.chance(0.05) ? random.uniform(-3, 400) : random.uniform(0, 12) * 15;
    const int length = random.chance(0.05) ? random.uniform(-40, 900) : random.uniform(20, 60);
    const int flag = random.chance(0.3) ? 63 : random.chance(0.1) ? 255 : random.uniform(0, 70);
    e.push_back(edge_of(a, b, direction, length, flag));
  }
  auto shorter = [](const TemplateEdge& p, const TemplateEdge& q) { return p.length < q.length; };
  // The stable sort keeps segments of equal length in drawing order. Rounds 2, 5, 8 and 11 leave
  // the probe unsorted.
  if (sorted) std::stable_sort(e.begin(), e.end(), shorter);
  return make_template(m, e);
}

TEST_F(PairGeneration, HostileTemplatesGiveThePairsOfThePlainRules) {
  KitRandom random(77);
  for (int round = 0; round < 12; ++round) {
    const int probeEdges = round == 0 ? 1200 : random.uniform(1, 300);  // past the 1000 columns
    auto probe = hostile_template(random, random.uniform(2, 40), probeEdges, round % 3 != 2);
    auto reference = hostile_template(random, random.uniform(2, 40), random.uniform(1, 1100), true);
    for (const Setting& s : kSettings) check(*probe, *reference, s);
  }
  EXPECT_GT(pairsSeen, 10000);
}

}  // namespace
}  // namespace dactyra::test
