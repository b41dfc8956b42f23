#include "matching/OvSessaoComparacao.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/SyntheticFinger.h"
#include "TemplateFixtures.h"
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

TEST(OvSessaoComparacao, NoRefinementRunsWithTheLibrarysRecords) {
  const Records r = kit_records(500);
  ParametrosComparacao identify = ParametrosComparacao::identificationDefaults();
  identify.p4 = 35;
  ParametrosComparacao verify;
  verify.p4 = 20;
  OvSessaoComparacao engine(&identify, &verify, &kContextLimits, 256);
  int score = 0;
  EXPECT_EQ(engine.verifica(r.probe.data(), r.stranger.data(), &score), 0);
  EXPECT_EQ(engine.ridgeBonus(), 0);
  EXPECT_EQ(engine.probe().ridgeLinesPrepared(), 0);
  EXPECT_EQ(engine.candidate().ridgeLinesPrepared(), 0);
}

TEST(OvSessaoComparacao, RefinementGateFindsItsCandidatesWhenAsked) {
  // With p1 above the minutia counts every pair of minutiae is a candidate;
  // the ridge comparison behind it adds nothing, so the outcome stays.
  const Records r = kit_records(600);
  ParametrosComparacao identify = ParametrosComparacao::identificationDefaults();
  identify.p1 = 255;
  OvSessaoComparacao engine(&identify, nullptr, &kContextLimits, 256);
  int score = 0;
  ASSERT_EQ(engine.preparaIdentificacao(r.probe.data()), 1);
  EXPECT_EQ(engine.identifica(r.stranger.data(), &score), 0);
  EXPECT_EQ(engine.ridgeBonus(), 0);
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
