#include "matching/OvSessaoComparacao.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "RidgeFixtures.h"
#include "TemplateFixtures.h"
#include "matching/OvComparadorCristas.h"
#include "matching/OvMapaCristas.h"
#include "matching/OvIdentificaLog.h"
#include "matching/OvIdentificadorV1.h"
#include "matching/OvVerificaLog.h"
#include "platform/OvMaquinaVirtualIT.h"

namespace dactyra::test {
namespace {

const TemplateLimits kContextLimits{500, 500, 100, 1000};

struct Records {
  std::vector<uint8_t> probe, mate, stranger;
};

Records kit_records(uint64_t seed) {
  const Finger finger = make_finger(seed, 40);
  Impression a, b;
  b.rotation = 12;
  b.tx = -10;
  return {format_one_record(make_impression(finger, a, seed + 1)),
          format_one_record(make_impression(finger, b, seed + 2)),
          format_one_record(make_impression(make_finger(seed + 3, 40), a, seed + 4))};
}

TEST(OvSessaoComparacao, DefaultsWhenNothingIsGiven) {
  OvSessaoComparacao engine(nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(engine.identifyParams().p4, 45);
  EXPECT_EQ(engine.identifyParams().p7, 16);
  EXPECT_EQ(engine.verifyParams().p4, 25);
  EXPECT_EQ(engine.verifyParams().p7, 45);
  EXPECT_EQ(engine.limits().maxWidth, 640);
  EXPECT_EQ(engine.limits().maxEdges, 8192);
  EXPECT_EQ(engine.platform().arenaBytes(), 262144);
  OvSessaoComparacao small(nullptr, nullptr, &kContextLimits, 512);
  EXPECT_EQ(small.platform().arenaBytes(), 512 * 1024);
}

TEST(OvSessaoComparacao, AnArenaTooSmallForTheGraphFailsTheConstruction) {
  EXPECT_THROW(OvSessaoComparacao(nullptr, nullptr, &kContextLimits, 64), std::bad_alloc);
}

TEST(OvSessaoComparacao, IdentificationResultIsExportedOnceAndOnlyAfterScoring) {
  const Records r = kit_records(300);
  OvSessaoComparacao engine(nullptr, nullptr, &kContextLimits, 256);
  int score = 0;
  ASSERT_EQ(engine.preparaIdentificacao(r.probe.data()), 1);
  engine.identifica(r.stranger.data(), &score);
  if (!engine.identifyLog().graph) {
    EXPECT_EQ(engine.resultadoIdentificacao(), nullptr);
  }
  EXPECT_EQ(engine.matchedPairs(MatchOperation::kIdentification).block == nullptr,
            engine.identifyLog().graph == nullptr);

  ASSERT_EQ(engine.identifica(r.mate.data(), &score), 2);
  ResultadoComparacao& block = engine.matcher().result();
  block.values[0] = -99;
  ResultadoComparacao* first = engine.resultadoIdentificacao();
  ASSERT_EQ(first, &block);
  EXPECT_NE(block.values[0], -99);
  block.values[0] = -99;
  EXPECT_EQ(engine.resultadoIdentificacao(), first);
  EXPECT_EQ(block.values[0], -99);  // not exported again
  const MatchedPairs pairs = engine.matchedPairs(MatchOperation::kIdentification);
  EXPECT_EQ(pairs.block, block.values);
  EXPECT_EQ(pairs.minutiae, engine.identifyLog().matchedMinutiae);
  EXPECT_EQ(pairs.segments, engine.identifyLog().matchedSegments);
  EXPECT_GT(pairs.segments, 0);
}

TEST(OvSessaoComparacao, AnUnexportedIdentificationIsForgottenOnceItsTemplatesAreReadOver) {
  const Records r = kit_records(350);
  const std::vector<uint8_t> garbage(64, 0x33);
  OvSessaoComparacao engine(nullptr, nullptr, &kContextLimits, 256);
  int score = 0;
  ASSERT_EQ(engine.preparaIdentificacao(r.probe.data()), 1);
  ASSERT_EQ(engine.identifica(r.mate.data(), &score), 2);
  EXPECT_EQ(engine.identifica(garbage.data(), &score), -1);
  EXPECT_EQ(engine.resultadoIdentificacao(), nullptr);  // not pairs of the wrong templates

  ASSERT_EQ(engine.identifica(r.mate.data(), &score), 2);
  ASSERT_NE(engine.resultadoIdentificacao(), nullptr);  // exported: it stays
  EXPECT_EQ(engine.identifica(garbage.data(), &score), -1);
  EXPECT_NE(engine.resultadoIdentificacao(), nullptr);
}

TEST(OvSessaoComparacao, TheDisplayDrawsTheVerifiedPairs) {
  const Records r = kit_records(400);
  OvSessaoComparacao engine(nullptr, nullptr, &kContextLimits, 256);
  int score = 0;
  ASSERT_EQ(engine.verifica(r.probe.data(), r.mate.data(), &score), 2);
  const MatchedPairs pairs = engine.matchedPairs(MatchOperation::kVerification);
  ASSERT_EQ(pairs.block, engine.matcher().result().values);
  EXPECT_EQ(pairs.minutiae, engine.verifyLog().matchedMinutiae);
  EXPECT_EQ(pairs.segments, engine.verifyLog().matchedSegments);
  // Every drawn segment joins two drawn correspondences.
  auto probe = read_kit_template(r.probe);
  auto mate = read_kit_template(r.mate);
  const ResultadoComparacao& block = engine.matcher().result();
  for (int k = 0; k < pairs.segments; ++k) {
    const int e = block.probeSegments()[k];
    if (e < 0) continue;
    const int a = probe->edge(e).a, b = probe->edge(e).b;
    bool aDrawn = false, bDrawn = false;
    for (int i = 0; i < pairs.minutiae; ++i) {
      aDrawn = aDrawn || block.probeMinutiae()[i] == a;
      bDrawn = bDrawn || block.probeMinutiae()[i] == b;
    }
    EXPECT_TRUE(aDrawn && bDrawn) << k;
  }
  EXPECT_EQ(engine.matchedPairs(MatchOperation::kNone).block, nullptr);
}

// The kit's records with ridges: format 3, each impression's minutiae with
// the twelve parallel ridges.
Records ridge_records(uint64_t seed) {
  const std::vector<Polyline> ridges = parallel_ridges().polylines;
  const Finger finger = make_finger(seed, 40);
  Impression a, b;
  b.rotation = 12;
  b.tx = -10;
  return {format_three_record(make_impression(finger, a, seed + 1), ridges),
          format_three_record(make_impression(finger, b, seed + 2), ridges),
          format_three_record(make_impression(make_finger(seed + 3, 40), a, seed + 4), ridges)};
}

ParametrosComparacao with_gate(ParametrosComparacao p, int gate, int32_t value) {
  (gate == 0 ? p.p0 : gate == 1 ? p.p1 : gate == 2 ? p.p2 : p.p3) = value;
  return p;
}

TEST(OvSessaoComparacao, NoRefinementRunsWithTheLibrarysRecords) {
  // Records that carry polylines, compared below the thresholds: neither
  // the library's records nor refinement records whose gates stay shut
  // make the ridge map or prepare a template.
  const Records r = ridge_records(500);
  ParametrosComparacao identify = ParametrosComparacao::identificationDefaults();
  identify.p4 = 35;
  ParametrosComparacao verify;
  verify.p4 = 20;
  struct Case {
    std::string name;
    ParametrosComparacao identify, verify;
  };
  const Case cases[] = {
      {"the context's records", identify, verify},
      {"a gate above every score", with_gate(identify, 0, 1000), with_gate(verify, 0, 1000)},
      {"pairs only for fewer minutiae", with_gate(identify, 1, 5), with_gate(verify, 2, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OvSessaoComparacao engine(&c.identify, &c.verify, &kContextLimits, 256);
    int score = 0;
    ASSERT_EQ(engine.verifica(r.probe.data(), r.stranger.data(), &score), 0);
    EXPECT_EQ(engine.ridgeBonus(), 0);
    ASSERT_EQ(engine.preparaIdentificacao(r.probe.data()), 1);
    ASSERT_EQ(engine.identifica(r.stranger.data(), &score), 0);
    EXPECT_EQ(engine.ridgeBonus(), 0);
    EXPECT_EQ(engine.ridgeMap(), nullptr);
    for (const OvTemplate* t : {&engine.probe(), &engine.candidate()}) {
      EXPECT_GT(t->polylineCount(), 0);
      EXPECT_FALSE(t->hasRidgeLines());
      EXPECT_EQ(t->ridgeLinesPrepared(), 0);
    }
  }
}

TEST(OvSessaoComparacao, RefinementGateFindsItsCandidatesWhenAsked) {
  // With p1 above the minutia counts every pair of minutiae is a candidate;
  // format 1 carries no polylines, so no minutia lies on a ridge line and
  // the outcome stays.
  const Records r = kit_records(600);
  ParametrosComparacao identify = ParametrosComparacao::identificationDefaults();
  identify.p1 = 255;
  OvSessaoComparacao engine(&identify, nullptr, &kContextLimits, 256);
  int score = 0;
  ASSERT_EQ(engine.preparaIdentificacao(r.probe.data()), 1);
  EXPECT_EQ(engine.identifica(r.stranger.data(), &score), 0);
  EXPECT_EQ(engine.ridgeBonus(), 0);
  ASSERT_NE(engine.ridgeMap(), nullptr);
  EXPECT_EQ(engine.ridgeMap()->width(), 500);
  for (const OvTemplate* t : {&engine.probe(), &engine.candidate()}) {
    EXPECT_EQ(t->ridgeLinesPrepared(), 1);
    EXPECT_EQ(t->ridgeLineCount(), 0);
  }
}

// Every gate on a ridge pattern and the same ridges moved: the minutiae
// score with the ridge bonus must exceed the threshold, reaching it is not
// enough.
TEST(OvSessaoComparacao, ARefinedScoreMustExceedTheThreshold) {
  const RidgePattern ridges = parallel_ridges();
  const std::vector<uint8_t> probe = ridges.record(), mate = ridges.moved(6, -4).record();
  const char* gates[] = {"matched minutiae (p0)", "every pair (p1)", "the pair list (p2)", "the graph (p3)"};
  for (int gate = 0; gate < 4; ++gate) {
    SCOPED_TRACE(gates[gate]);
    auto verify = [&](int32_t threshold, bool refine, int* score) {
      ParametrosComparacao v = ParametrosComparacao::verificationDefaults();
      v.setThreshold(threshold);
      if (refine) v = with_gate(v, gate, gate == 0 ? 1 : 255);
      OvSessaoComparacao engine(nullptr, &v, &kContextLimits, 256);
      const int result = engine.verifica(probe.data(), mate.data(), score);
      return std::make_pair(result, engine.ridgeBonus());
    };
    int plain = 0, refined = 0;
    ASSERT_EQ(verify(100000, false, &plain).first, 0);
    const auto [result, bonus] = verify(100000, true, &refined);
    ASSERT_EQ(result, 0);
    ASSERT_GE(bonus, 2);
    EXPECT_EQ(refined, plain + bonus);
    int score = 0;
    EXPECT_EQ(verify(refined, true, &score).first, 0);  // the sum reaches the threshold
    EXPECT_EQ(score, refined);
    EXPECT_EQ(verify(refined - 1, true, &score).first, 2);  // and exceeds it by one
    EXPECT_EQ(score, refined);
    EXPECT_EQ(verify(plain, true, &score).first, 2);  // unrefined, reaching it matches
    EXPECT_EQ(score, plain);
  }
  // Identification refines the same way.
  ParametrosComparacao identify = with_gate(ParametrosComparacao::identificationDefaults(), 1, 255);
  identify.setThreshold(100000);
  OvSessaoComparacao engine(&identify, nullptr, &kContextLimits, 256);
  int refined = 0;
  ASSERT_EQ(engine.preparaIdentificacao(probe.data()), 1);
  ASSERT_EQ(engine.identifica(mate.data(), &refined), 0);
  ASSERT_GE(engine.ridgeBonus(), 2);
  const int plain = refined - engine.ridgeBonus();
  EXPECT_EQ(engine.identifyLog().score, plain);
  identify.setThreshold(refined);
  engine.defineParametrosIdentificacao(&identify);
  int score = 0;
  EXPECT_EQ(engine.identifica(mate.data(), &score), 0);
  identify.setThreshold(refined - 1);
  engine.defineParametrosIdentificacao(&identify);
  EXPECT_EQ(engine.identifica(mate.data(), &score), 2);
  EXPECT_EQ(score, refined);
}

TEST(OvSessaoComparacao, TheRidgeBonusIsTheBestFirstAttempt) {
  // The first-attempt value of every candidate worked out on templates of
  // their own; the engine's bonus is the best of them, or 0.
  const RidgePattern ridges = parallel_ridges();
  const std::vector<uint8_t> probe = ridges.record(), mate = ridges.moved(6, -4).record();
  for (int gate : {0, 1}) {
    SCOPED_TRACE(gate == 0 ? "matched minutiae" : "every pair");
    ParametrosComparacao v = with_gate(ParametrosComparacao::verificationDefaults(), gate, gate == 0 ? 1 : 255);
    v.setThreshold(100000);
    OvSessaoComparacao engine(nullptr, &v, &kContextLimits, 256);
    int score = 0;
    ASSERT_EQ(engine.verifica(probe.data(), mate.data(), &score), 0);

    std::vector<std::pair<int, int>> candidates;
    const ResultadoComparacao& block = engine.matcher().result();
    if (gate == 0) {
      for (int i = 0; i < engine.verifyLog().matchedMinutiae; ++i)
        candidates.emplace_back(block.probeMinutiae()[i], block.referenceMinutiae()[i]);
    } else {
      for (int j = 0; j < engine.probe().minutiaCount(); ++j)
        for (int k = 0; k < engine.candidate().minutiaCount(); ++k) candidates.emplace_back(j, k);
    }
    ASSERT_GT(candidates.size(), 1u);
    auto a = read_pattern(ridges), b = read_pattern(ridges.moved(6, -4));
    OvMapaCristas map(500, 500);
    map.preparaTemplate(*a);
    map.preparaTemplate(*b);
    OvComparadorCristas comparer(*a, *b);
    int best = 0, lowest = 0;
    for (auto [j, k] : candidates) {
      const int32_t probeMinutia = j, referenceMinutia = k;
      ResultadoCristas result;
      comparer.compara(result, &probeMinutia, &referenceMinutia, 1);
      best = std::max(best, result.attempts[0].ridgeBonus());
      lowest = std::min(lowest, result.attempts[0].ridgeBonus());
    }
    EXPECT_EQ(engine.ridgeBonus(), best);
    EXPECT_GT(best, 0);
    // Seeds on ridges that do not correspond find splits: values below 0,
    // which the bonus passes over.
    if (gate == 1) {
      EXPECT_LT(lowest, 0);
    }
  }
}

TEST(OvSessaoComparacao, VerificationIsAtLeastTheFirstPeakOfIdentification) {
  // Candidate 0 of a verification is the identification run, so on fresh
  // matchers with one preparation the verification never scores lower.
  for (uint64_t seed = 700; seed < 720; ++seed) {
    const Records r = kit_records(seed);
    auto probe = read_kit_template(r.probe);
    for (const auto* candidateRecord : {&r.mate, &r.stranger}) {
      auto candidate = read_kit_template(*candidateRecord);
      ParametrosComparacao params = ParametrosComparacao::identificationDefaults();
      OvMaquinaVirtualIT platformA(262144), platformB(262144);
      OvIdentificadorV1 a(&platformA, nullptr, params, kContextLimits);
      OvIdentificadorV1 b(&platformB, nullptr, params, kContextLimits);
      a.preparaTemplate(*probe, 180, false);
      b.preparaTemplate(*probe, 180, false);
      EXPECT_GE(a.identificaImpressao(*probe, *candidate, 180),
                b.identificaImpressaoUnica(*probe, *candidate, 180))
          << seed;
    }
  }
}

}  // namespace
}  // namespace dactyra::test
