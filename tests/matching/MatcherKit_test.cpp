// The matcher on the synthetic kit, through the comparison engine: records are
// written as format 1 and read back exactly as OvVerify reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include "support/SyntheticFinger.h"
#include "TemplateFixtures.h"
#include "matching/OvIdentificaLog.h"
#include "matching/OvIdentificadorV1.h"
#include "matching/OvSessaoComparacao.h"
#include "matching/OvVerificaLog.h"
#include "platform/OvMaquinaVirtualIT.h"

namespace dactyra::test {
namespace {

constexpr int kIdentifyThreshold = 35;
constexpr int kVerifyThreshold = 20;
const TemplateLimits kContextLimits{500, 500, 100, 1000};

// An engine set up as a context sets it up.
std::unique_ptr<OvSessaoComparacao> context_engine(int identifyRotation = 180,
                                                   int verifyRotation = 180) {
  ParametrosComparacao identify = ParametrosComparacao::identificationDefaults();
  identify.p4 = kIdentifyThreshold;
  identify.p5 = identifyRotation;
  ParametrosComparacao verify = ParametrosComparacao::verificationDefaults();
  verify.p4 = kVerifyThreshold;
  verify.p5 = verifyRotation;
  return std::make_unique<OvSessaoComparacao>(&identify, &verify, &kContextLimits, 256);
}

int circular_distance(int a, int b) {
  const int d = ((a - b) % 360 + 360) % 360;
  return std::min(d, 360 - d);
}

TEST(MatcherKit, RotationPeakFollowsTheSenseOfTheTurn) {
  // The probe is the finger turned 20 degrees counter-clockwise: rotation
  // probe - reference = +20, and no translation left.
  const Finger finger = make_finger(11, 40);
  const auto reference = format_one_record(make_impression(finger, exact_impression(0, 0, 0), 1));
  const auto probe = format_one_record(make_impression(finger, exact_impression(20, 0, 0), 1));
  auto engine = context_engine();
  int score = 0;
  ASSERT_EQ(engine->preparaIdentificacao(probe.data()), 1);
  EXPECT_EQ(engine->identifica(reference.data(), &score), 2);
  EXPECT_EQ(engine->identifyLog().rotation, 20);
  EXPECT_LE(std::abs(engine->identifyLog().tx), 10);
  EXPECT_LE(std::abs(engine->identifyLog().ty), 10);
}

TEST(MatcherKit, RigidTransformsMatchAtEveryRotation) {
  const Finger finger = make_finger(21, 40);
  const auto reference = format_one_record(make_impression(finger, exact_impression(0, 0, 0), 1));
  auto engine = context_engine();
  const int translations[][2] = {{0, 0}, {25, -20}, {-40, 15}};
  int lowest = 1 << 30;
  for (int rotation = -150; rotation <= 180; rotation += 15) {
    for (const auto& t : translations) {
      const auto probe =
          format_one_record(make_impression(finger, exact_impression(rotation, t[0], t[1]), 1));
      int score = 0;
      ASSERT_EQ(engine->preparaIdentificacao(probe.data()), 1);
      EXPECT_EQ(engine->identifica(reference.data(), &score), 2) << rotation;
      EXPECT_LE(circular_distance(engine->identifyLog().rotation, rotation), 2) << rotation;
      EXPECT_GE(score, 2 * kIdentifyThreshold) << rotation << " " << t[0] << "," << t[1];
      // Verification keeps the best of three peaks, and with its wide
      // tolerances a side peak may score a little higher: only the match is
      // pinned there.
      int verifyScore = 0;
      EXPECT_EQ(engine->verifica(probe.data(), reference.data(), &verifyScore), 2) << rotation;
      lowest = std::min(lowest, score);
    }
  }
  std::printf("lowest identification score of a rigid pair: %d\n", lowest);
}

struct Separation {
  std::vector<int> genuine;
  std::vector<int> impostor;
};

void print_distribution(const char* name, std::vector<int> scores) {
  std::sort(scores.begin(), scores.end());
  const size_t n = scores.size();
  std::printf("%s (%zu): min %d  p05 %d  p25 %d  median %d  p75 %d  max %d\n", name, n, scores[0],
              scores[n / 20], scores[n / 4], scores[n / 2], scores[3 * n / 4], scores[n - 1]);
}

// 60 fingers, two distorted impressions of each: one genuine pair per finger
// and five impostor pairs per finger.
Separation kit_scores(bool verification) {
  constexpr int kFingers = 60;
  std::vector<std::vector<uint8_t>> first, second;
  KitRandom random(2024);
  for (int f = 0; f < kFingers; ++f) {
    const Finger finger = make_finger(5000 + f, random.uniform(30, 60));
    Impression a, b;
    for (Impression* how : {&a, &b}) {
      how->positionJitter = 3;
      how->angleJitter = 8;
      how->dropRate = 0.12;
      how->spuriousRate = 0.12;
      how->distortion = 4;
      how->visibleShift = 30;
    }
    a.rotation = random.uniform(-20, 20);
    a.tx = random.uniform(-25, 25);
    a.ty = random.uniform(-25, 25);
    b.rotation = random.uniform(-30, 30);
    b.tx = random.uniform(-25, 25);
    b.ty = random.uniform(-25, 25);
    first.push_back(format_one_record(make_impression(finger, a, 7000 + f)));
    second.push_back(format_one_record(make_impression(finger, b, 9000 + f)));
  }
  auto engine = context_engine();
  Separation out;
  auto compare = [&](const std::vector<uint8_t>& probe, const std::vector<uint8_t>& candidate) {
    int score = 0;
    if (verification) {
      engine->verifica(probe.data(), candidate.data(), &score);
    } else {
      engine->preparaIdentificacao(probe.data());
      engine->identifica(candidate.data(), &score);
    }
    return score;
  };
  for (int f = 0; f < kFingers; ++f) {
    out.genuine.push_back(compare(first[f], second[f]));
    for (int k = 1; k <= 5; ++k) out.impostor.push_back(compare(first[f], second[(f + k) % kFingers]));
  }
  return out;
}

double acceptance(const std::vector<int>& scores, int threshold) {
  return static_cast<double>(std::count_if(scores.begin(), scores.end(),
                                           [&](int s) { return s >= threshold; })) /
         static_cast<double>(scores.size());
}

TEST(MatcherKit, SeparatesGenuineFromImpostorPairs) {
  for (const bool verification : {false, true}) {
    const Separation s = kit_scores(verification);
    const int threshold = verification ? kVerifyThreshold : kIdentifyThreshold;
    std::printf("%s:\n", verification ? "verification" : "identification");
    print_distribution("  genuine ", s.genuine);
    print_distribution("  impostor", s.impostor);
    std::printf("  genuine acceptance %.3f at %d\n", acceptance(s.genuine, threshold), threshold);
    const long genuineTotal = std::accumulate(s.genuine.begin(), s.genuine.end(), 0L);
    const long impostorTotal = std::accumulate(s.impostor.begin(), s.impostor.end(), 0L);
    std::printf("  score totals: genuine %ld, impostor %ld\n", genuineTotal, impostorTotal);
    // Golden totals of this kit: any change to a table, a window, a filter or
    // the graph moves them. Update them only for an intended change.
    EXPECT_EQ(genuineTotal, verification ? 5462 : 4074);
    EXPECT_EQ(impostorTotal, verification ? 489 : 17);
    const int worstImpostor = *std::max_element(s.impostor.begin(), s.impostor.end());
    EXPECT_LT(worstImpostor, kVerifyThreshold);
    EXPECT_LT(worstImpostor, kIdentifyThreshold);
    // Fixed from the first run that passed: 55 of 60 and 60 of 60.
    EXPECT_GE(acceptance(s.genuine, threshold), verification ? 60 / 60.0 : 55 / 60.0);
  }
}

}  // namespace
}  // namespace dactyra::test
