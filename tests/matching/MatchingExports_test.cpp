// Matching through the exported interface, as a host sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/SyntheticFinger.h"
#include "TemplateFixtures.h"
#include "dactyra.h"
#include "templates/RegistroSerializadores.h"

namespace dactyra::test {
namespace {

using Record = std::vector<uint8_t>;

// Both impressions of a pair get the same shift and noise levels, so rotation is the only setting
// that differs between them.
Impression mild(int rotation) {
  Impression how;
  how.rotation = rotation;
  how.tx = 12;
  how.ty = -9;
  how.positionJitter = 2;
  how.angleJitter = 5;
  how.dropRate = 0.08;
  how.spuriousRate = 0.05;
  return how;
}

// Both are format 1 records, ready to pass to the exports.
struct Pair {
  Record probe, reference;
};

// A genuine pair whose probe is turned `rotation` degrees from the reference.
Pair genuine_pair(uint64_t seed, int rotation, int minutiae = 40) {
  const Finger finger = make_finger(seed, minutiae);
  // Probe and reference get different seeds but share the finger. The reference stays at rotation
  // 0, so `rotation` is the whole nominal turn between them.
  return {format_one_record(make_impression(finger, mild(rotation), seed + 1)),
          format_one_record(make_impression(finger, mild(0), seed + 2))};
}

// Each test gets its own OvInitialize and OvFinalize, so parameters changed or a probe prepared on
// context 0 by one test are not meant to reach the next. The helpers all work on context 0 and
// return the export's raw result code.
class MatchingExports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OvInitialize(), OV_SUCCESS); }
  void TearDown() override { OvFinalize(); }

  int verify(const Record& probe, const Record& reference, int* score = nullptr) {
    // Starts at -1, so a caller that then sees 0 or more knows the export wrote the score.
    int s = -1;
    const int r = OvVerify(probe.data(), reference.data(), &s, 0);
    if (score) *score = s;
    return r;
  }
  int identify(const Record& candidate, int* score = nullptr) {
    int s = -1;
    const int r = OvIdentify(candidate.data(), &s, 0);
    if (score) *score = s;
    return r;
  }
  std::pair<int, int> identifyParameters() {
    // -1 lies outside both accepted ranges, so a getter that left a value unwritten would show up
    // in the comparison.
    int threshold = -1, rotation = -1;
    EXPECT_EQ(OvGetIdentifyParameters(&threshold, &rotation, 0), OV_SUCCESS);
    return {threshold, rotation};
  }
  std::pair<int, int> verifyParameters() {
    int threshold = -1, rotation = -1;
    EXPECT_EQ(OvGetVerifyParameters(&threshold, &rotation, 0), OV_SUCCESS);
    return {threshold, rotation};
  }
};

// The ranges are 10 to 200 for the threshold and 0 to 180 for the rotation, ends included. One bad
// argument resets both values: {9, 90} reports 180, not 90. The values restored, 45 and 25, are
// not the 35 and 20 a context starts with.
TEST_F(MatchingExports, ParameterSettersAcceptTheirRangesAndRestoreDefaultsOtherwise) {
  EXPECT_EQ(identifyParameters(), std::make_pair(35, 180));
  EXPECT_EQ(verifyParameters(), std::make_pair(20, 180));
  struct Case {
    int threshold, rotation, result;
    std::pair<int, int> identify, verify;  // what the getters then report
  } cases[] = {
      {10, 0, 0, {10, 0}, {10, 0}},        {200, 180, 0, {200, 180}, {200, 180}},
      {9, 90, 3, {45, 180}, {25, 180}},    {201, 90, 3, {45, 180}, {25, 180}},
      {50, -1, 3, {45, 180}, {25, 180}},   {50, 181, 3, {45, 180}, {25, 180}},
      {-5, 90, 3, {45, 180}, {25, 180}},
  };
  // The cases share one context and their order matters: the accepted pair {200, 180} comes just
  // before the first refused one, so the fall to 45 and 25 is a visible change.
  for (const Case& c : cases) {
    EXPECT_EQ(OvSetIdentifyParameters(c.threshold, c.rotation, 0), c.result) << c.threshold;
    EXPECT_EQ(OvSetVerifyParameters(c.threshold, c.rotation, 0), c.result) << c.threshold;
    EXPECT_EQ(identifyParameters(), c.identify) << c.threshold << " " << c.rotation;
    EXPECT_EQ(verifyParameters(), c.verify) << c.threshold << " " << c.rotation;
  }
}

TEST_F(MatchingExports, IdentifyNeedsAPreparedProbe) {
  const Pair pair = genuine_pair(31, 10);
  int score = -1;
  // Without a probe the call has its own result code, apart from the 0 of a plain non-match, and
  // it still writes a score of 0.
  EXPECT_EQ(identify(pair.reference, &score), OV_NO_MATCH_RESULT);
  EXPECT_EQ(score, 0);
  ASSERT_EQ(OvIdentifyPrepare(pair.probe.data(), 0), OV_SUCCESS);
  EXPECT_EQ(identify(pair.reference), 1);
  // A verification ends the identification run.
  EXPECT_EQ(verify(pair.probe, pair.reference), 1);
  EXPECT_EQ(identify(pair.reference, &score), OV_NO_MATCH_RESULT);
  EXPECT_EQ(score, 0);
  // So does a failed preparation, and a verification whose reference is unreadable.
  const Record garbage(64, 0x5A);
  // Prepared again so that the failure that follows has a probe to drop; without this the next
  // identification would fail anyway and show nothing.
  ASSERT_EQ(OvIdentifyPrepare(pair.probe.data(), 0), OV_SUCCESS);
  // Preparation reports an unreadable record as OV_NULL_POINTER, though the pointer is valid,
  // while verification and identification report it as OV_TEMPLATE_REJECTED.
  EXPECT_EQ(OvIdentifyPrepare(garbage.data(), 0), OV_NULL_POINTER);
  EXPECT_EQ(identify(pair.reference), OV_NO_MATCH_RESULT);
  ASSERT_EQ(OvIdentifyPrepare(pair.probe.data(), 0), OV_SUCCESS);
  EXPECT_EQ(verify(pair.probe, garbage), OV_TEMPLATE_REJECTED);
  EXPECT_EQ(identify(pair.reference), OV_NO_MATCH_RESULT);
  EXPECT_EQ(verify(garbage, pair.reference), OV_TEMPLATE_REJECTED);
  // With a probe in place, the refusal below can only concern the candidate.
  ASSERT_EQ(OvIdentifyPrepare(pair.probe.data(), 0), OV_SUCCESS);
  EXPECT_EQ(identify(garbage), OV_TEMPLATE_REJECTED);
}

TEST_F(MatchingExports, AThresholdAppliesAtOnceAndARotationAtTheNextPreparation) {
  const Pair pair = genuine_pair(41, 40);
  ASSERT_EQ(OvIdentifyPrepare(pair.probe.data(), 0), OV_SUCCESS);
  int score = 0;
  ASSERT_EQ(identify(pair.reference, &score), 1);
  // The score is about to serve as a threshold, and the setter refuses anything under 10.
  ASSERT_GT(score, 10);
  // A score equal to the threshold matches; one above it does not.
  ASSERT_EQ(OvSetIdentifyParameters(score, 180, 0), OV_SUCCESS);
  EXPECT_EQ(identify(pair.reference), 1);
  ASSERT_EQ(OvSetIdentifyParameters(score + 1, 180, 0), OV_SUCCESS);
  EXPECT_EQ(identify(pair.reference), 0);
  // Rotation 30 set after the preparation: still a match until the next one.
  ASSERT_EQ(OvSetIdentifyParameters(35, 30, 0), OV_SUCCESS);
  EXPECT_EQ(identify(pair.reference), 1);
  ASSERT_EQ(OvIdentifyPrepare(pair.probe.data(), 0), OV_SUCCESS);
  // The turn of 40 degrees now exceeds the limit of 30, so the pair that matched one call earlier
  // no longer does.
  EXPECT_EQ(identify(pair.reference), 0);
}

// Turns of +40 and -40 must behave alike: limits 180 and 45 let the pair match and 30 does not.
// The limit is set before the preparation because identification takes it up only there, and
// verification runs last because it ends the identification run.
TEST_F(MatchingExports, TheRotationLimitBoundsTheTurnBetweenTemplates) {
  for (const int turn : {40, -40}) {
    const Pair pair = genuine_pair(51, turn);
    for (const int limit : {180, 45, 30}) {
      const int expected = limit >= 40 ? 1 : 0;
      ASSERT_EQ(OvSetIdentifyParameters(35, limit, 0), OV_SUCCESS);
      ASSERT_EQ(OvSetVerifyParameters(20, limit, 0), OV_SUCCESS);
      ASSERT_EQ(OvIdentifyPrepare(pair.probe.data(), 0), OV_SUCCESS);
      int score = 0;
      EXPECT_EQ(identify(pair.reference, &score), expected) << turn << " at " << limit << ": " << score;
      EXPECT_EQ(verify(pair.probe, pair.reference, &score), expected)
          << turn << " at " << limit << ": " << score;
    }
  }
}

// The pair is scored on context 0 before anything else, then on a second context after 51 other
// comparisons of each kind. Equal scores show that no working state of one comparison leaks into
// the next.
TEST_F(MatchingExports, ScoresDoNotDependOnEarlierComparisons) {
  const Pair pair = genuine_pair(61, 15);
  std::vector<Record> others;
  for (int i = 0; i < 50; ++i) {
    // Sizes run from 30 to 69 minutiae, so that larger and smaller templates come before the pair.
    const Finger finger = make_finger(700 + i, 30 + i % 40);
    Impression wide = mild(0);
    wide.tx = -60 + 3 * i;  // translations spread over the histogram
    others.push_back(format_one_record(make_impression(finger, wide, 800 + i)));
  }
  others.push_back(pair.reference);  // and one genuine one
  ASSERT_EQ(OvIdentifyPrepare(pair.probe.data(), 0), OV_SUCCESS);
  int fresh = 0;
  ASSERT_EQ(identify(pair.reference, &fresh), 1);
  int freshVerify = 0;
  // Taken after the identification score, since a verification drops the prepared probe.
  verify(pair.probe, pair.reference, &freshVerify);

  int used = -1;
  ASSERT_EQ(OvCreateContext(&used), OV_SUCCESS);
  ASSERT_EQ(OvIdentifyPrepare(pair.probe.data(), used), OV_SUCCESS);
  int score = 0;
  for (const Record& other : others) OvIdentify(other.data(), &score, used);
  ASSERT_EQ(OvIdentify(pair.reference.data(), &score, used), 1);
  EXPECT_EQ(score, fresh);
  // Verification names both records in every call, so this half needs no preparation.
  for (const Record& other : others) OvVerify(pair.probe.data(), other.data(), &score, used);
  OvVerify(pair.probe.data(), pair.reference.data(), &score, used);
  EXPECT_EQ(score, freshVerify);
  OvDestroyContext(used);
}

// The mate sits at index 499 among 499 other fingers, and the gallery is walked in three shuffled
// orders. It must come first in each, whatever was compared before it.
TEST_F(MatchingExports, OneMateInAGalleryOf500RanksFirstAndAloneAboveTheThreshold) {
  const Pair pair = genuine_pair(71, -12, 40);
  std::vector<Record> gallery;
  KitRandom random(99);
  for (int i = 0; i < 499; ++i) {
    const Finger finger = make_finger(10000 + i, random.uniform(25, 60));
    gallery.push_back(format_one_record(make_impression(finger, mild(random.uniform(-25, 25)),
                                                        20000 + i)));
  }
  gallery.push_back(pair.reference);
  for (int order = 0; order < 3; ++order) {
    std::vector<int> indices(gallery.size());
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i);
    // Seeded with the order number, so each of the three orders is the same on every run.
    KitRandom shuffle(order);
    for (size_t i = indices.size() - 1; i > 0; --i)
      std::swap(indices[i], indices[shuffle.uniform(0, static_cast<int>(i))]);
    // One preparation serves all 500 candidates.
    ASSERT_EQ(OvIdentifyPrepare(pair.probe.data(), 0), OV_SUCCESS);
    int best = -1, bestIndex = -1, matches = 0, runnerUp = 0;
    for (const int i : indices) {
      int score = 0;
      if (identify(gallery[i], &score) == 1) ++matches;
      // Best starts at -1, so even a first score of 0 takes the lead. Scores 3, 50, 8 leave best
      // 50 and runnerUp 8: the 3 is handed down when 50 arrives, and the 8 then replaces it. A tie
      // with the best counts as runner-up.
      if (score > best) {
        runnerUp = std::max(runnerUp, best);
        best = score;
        bestIndex = i;
      } else {
        runnerUp = std::max(runnerUp, score);
      }
    }
    EXPECT_EQ(bestIndex, 499) << "order " << order;
    EXPECT_EQ(matches, 1) << "order " << order;
    EXPECT_LT(runnerUp, 35) << "order " << order;
    std::printf("order %d: mate %d, best other %d\n", order, best, runnerUp);
  }
}

// Records that no honest writer makes, read through the registry.
Record classic_record(const std::vector<TemplateMinutia>& m, const std::vector<TemplateEdge>& e) {
  auto t = make_template(m, e);
  Record out(4096);
  // Holds the buffer's capacity going in and the record's length coming out.
  int size = static_cast<int>(out.size());
  // A refusal by the writer becomes an empty record, which the caller must check for.
  if (!writeTemplateById(*t, out.data(), &size, kFormatClassic)) return {};
  // Cut to the written length, because the patching below finds its fields by counting back from
  // the end.
  out.resize(size);
  return out;
}

TEST_F(MatchingExports, HostileTemplatesGiveADefinedResult) {
  std::vector<TemplateMinutia> m;
  // The angle is (37 * i) % 360, so minutia 10 gets 370 - 360 = 10 degrees.
  for (int i = 0; i < 12; ++i) m.push_back(minutia_at(100 + 23 * i, 120 + 17 * (i % 5), 37 * i % 360));
  const Record flag255 = classic_record(m, {edge_of(0, 1, 30, 40, 255), edge_of(1, 2, 60, 45, 255),
                                            edge_of(2, 3, 90, 41, 255), edge_of(0, 2, 10, 60, 255)});
  // The writer refuses these geometries, so they are patched into a record:
  // each edge is a, b, angle, length, flag (16 bits each), before a 4-byte trailer.
  auto patched = [&](int field, uint16_t value) {
    Record r = classic_record(m, {edge_of(0, 1, 30, 40), edge_of(1, 2, 60, 45)});
    // Steps back over the trailer and both 10-byte edges to the first edge, the only one patched.
    // Field 2 is then at byte 4 and field 3 at byte 6.
    const size_t first = r.size() - 4 - 2 * 10;
    // The low byte goes first: 400 is 0x0190, stored as 0x90 then 0x01.
    r[first + 2 * field] = static_cast<uint8_t>(value & 0xFF);
    r[first + 2 * field + 1] = static_cast<uint8_t>(value >> 8);
    return r;
  };
  const Record angle400 = patched(2, 400);
  const Record length30000 = patched(3, 30000);
  ASSERT_FALSE(flag255.empty());
  ASSERT_FALSE(angle400.empty());
  ASSERT_FALSE(length30000.empty());

  // ISO with 200 minutiae and 3000 segments in its graph block.
  std::vector<TemplateMinutia> many;
  KitRandom random(5);
  for (int i = 0; i < 255; ++i)
    many.push_back(minutia_at(random.uniform(0, 499), random.uniform(0, 499), random.uniform(0, 359)));
  std::vector<TemplateEdge> segments;
  // Ends stay within 0 to 199 because only the first 200 minutiae go into this template. The zero
  // angle and length are placeholders, filled in by computeEdgeGeometry below.
  for (int i = 0; i < 3000; ++i)
    segments.push_back(edge_of(random.uniform(0, 199), random.uniform(0, 199), 0, 0));
  std::vector<TemplateMinutia> two00(many.begin(), many.begin() + 200);
  auto iso = make_template(two00, segments);
  for (int e = 0; e < iso->edgeCount(); ++e) iso->computeEdgeGeometry(e);
  Record isoRecord(200000);
  int isoSize = static_cast<int>(isoRecord.size());
  ASSERT_NE(writeTemplateById(*iso, isoRecord.data(), &isoSize, kFormatIso), nullptr);
  isoRecord.resize(isoSize);
  {
    // Reading the record back proves that writer and reader keep every segment; if they were
    // trimmed, the comparisons below would no longer put the engine past its column count.
    const TemplateLimits frame = kit_frame();
    OvTemplate back(&frame);
    ASSERT_TRUE(back.deserializa(isoRecord.data(), isoRecord.size()));
    EXPECT_EQ(back.minutiaCount(), 200);
    EXPECT_EQ(back.edgeCount(), 3000);  // more than the engine's 1000 columns
  }
  const Record full = format_one_record(many);  // 255 minutiae
  ASSERT_EQ(read_kit_template(full)->minutiaCount(), 255);

  // The classic reader keeps a flag of 255 and refuses the other two.
  int score = 0;
  // The odd flag is accepted, so the result is a plain non-match, not a refusal.
  EXPECT_EQ(verify(flag255, flag255, &score), 0);
  EXPECT_EQ(verify(angle400, angle400), OV_TEMPLATE_REJECTED);
  EXPECT_EQ(verify(length30000, length30000), OV_TEMPLATE_REJECTED);
  const Pair pair = genuine_pair(81, 5);
  const Record* hostiles[] = {&flag255, &angle400, &length30000, &isoRecord, &full};
  for (const Record* hostile : hostiles) {
    // Each record meets itself and an ordinary probe, in both argument positions, so that each
    // side of the comparison has to cope with it.
    for (const Record* other : {hostile, static_cast<const Record*>(&pair.probe)}) {
      // A match, no match, or the reader's refusal: nothing else.
      auto defined = [](int r) { return r == 0 || r == 1 || r == OV_TEMPLATE_REJECTED; };
      int score = -1;
      EXPECT_TRUE(defined(verify(*hostile, *other, &score)));
      EXPECT_GE(score, 0);
      EXPECT_TRUE(defined(verify(*other, *hostile, &score)));
      for (const Record* prepared : {hostile, other}) {
        // Whichever record was prepared, the other one of the pair is the candidate.
        const Record& compared = prepared == hostile ? *other : *hostile;
        const int r = OvIdentifyPrepare(prepared->data(), 0);
        if (r == OV_SUCCESS) {
          EXPECT_TRUE(defined(identify(compared)));
        } else {
          EXPECT_EQ(r, OV_NULL_POINTER);
          // After a failed preparation there must be no probe left from an earlier round to
          // compare with.
          EXPECT_EQ(identify(compared), OV_NO_MATCH_RESULT);
        }
      }
    }
  }
  // A template matches itself even when it is this large.
  int self = 0;
  EXPECT_EQ(verify(full, full, &self), 1);
}

}  // namespace
}  // namespace dactyra::test
