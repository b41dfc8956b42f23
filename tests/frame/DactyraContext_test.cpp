/*
 * Drives DactyraContext through extraction, conversion, matching, parameters and enrolment with
 * scripted parts in place of the real module, engine and enrolment set. A test sets the result a
 * part shall give, calls the context, and checks the translated code, the output arguments and
 * what reached the part. The parts must be installed before a context is initialised, which is why
 * the fixtures declare them first. Output arguments start at known values, so a failed call that
 * writes to them is noticed.
 */
#include "frame/DactyraContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include <fstream>
#include <iterator>
#include <vector>

#include "FakeContextParts.h"
#include "support/test_data.h"

namespace {

using dactyra::test::FakeContextParts;
using dactyra::test::InstalledParts;

// Preset for score and quality, so that an output left alone can be recognised.
constexpr int kSentinel = -999;

// Members are built in this order and destroyed in reverse, so the context goes first and the
// parts it was given outlive it.
class DactyraContextTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(context.initialize(), 0); }

  FakeContextParts parts;
  InstalledParts installed{parts};
  DactyraContext context;
  unsigned char pixels[16] = {};
  unsigned char templ[64] = {};
  // Capacity on the way in, bytes written on the way out; tests that extract more than once set it
  // again before each call.
  int size = sizeof templ;
};

TEST_F(DactyraContextTest, InitializeSetsTheExtractionSettingsAndBuildsEveryPart) {
  // These values are the context's defaults, and a change to any of them changes the templates it
  // produces. They are spelled out here so that such a change cannot pass unnoticed.
  const ExtractParams& p = context.extractParams();
  EXPECT_EQ(p.minQuality, 2);
  EXPECT_EQ(p.extraFlag1, 1);
  EXPECT_EQ(p.extraFlag2, 1);
  EXPECT_EQ(p.extraValue1, 8);
  EXPECT_EQ(p.extraValue2, 4);
  EXPECT_EQ(p.classify, 0);
  EXPECT_EQ(p.classConfidenceMin, 85);
  EXPECT_STREQ(p.classifierDataPath, "");
  EXPECT_EQ(p.reliabilityFilter, 1);
  EXPECT_EQ(p.centre, 0);
  EXPECT_EQ(p.minMinutiae, 30);
  EXPECT_EQ(p.extraValue3, 50);
  EXPECT_EQ(p.limits.maxWidth, 500);
  EXPECT_EQ(p.limits.maxHeight, 500);
  EXPECT_EQ(p.limits.maxMinutiae, 100);
  EXPECT_EQ(p.limits.maxEdges, 1000);
  EXPECT_EQ(p.traceRidges, 0);
  EXPECT_EQ(p.singularPoints, 0);
  EXPECT_EQ(p.fftEnhance, 0);

  ASSERT_NE(parts.engine, nullptr);
  // Identification starts with a stricter threshold than verification, 35 against 20. These
  // starting values are not the 45 and 25 that a refused setter puts in place.
  EXPECT_EQ(parts.engine->createdIdentify.p4, 35);
  EXPECT_EQ(parts.engine->createdVerify.p4, 20);
  EXPECT_EQ(parts.engine->createdIdentify.p8, 400);
  EXPECT_EQ(parts.engine->createdVerify.p8, 2000);
  // The engine is given the same edge limit as the extraction settings above.
  EXPECT_EQ(parts.engine->createdLimits.maxEdges, 1000);
  EXPECT_EQ(parts.engine->createdArenaKiB, 256);
}

TEST(DactyraContextInitialize, AnExceptionWhileBuildingGivesOutOfMemory) {
  // Round 0 lets the module fail and round 1 the engine, with new parts each time, so that each
  // exception is seen alone. Neither may leave initialize().
  for (int failing = 0; failing < 2; ++failing) {
    FakeContextParts parts;
    parts.throwOnModule = failing == 0;
    parts.throwOnEngine = failing == 1;
    InstalledParts installed(parts);
    DactyraContext context;
    EXPECT_EQ(context.initialize(), -7) << failing;
  }
}

TEST(DactyraContextInitialize, MissingPartsStillInitialiseAndAnswerInternalError) {
  // A factory that delivers no parts does not make initialisation fail; the operations that need a
  // part report it when they are called.
  dactyra::test::NoContextParts none;
  InstalledParts installed(none);
  DactyraContext context;
  ASSERT_EQ(context.initialize(), 0);
  unsigned char buffer[8];
  int size = sizeof buffer, score = kSentinel, quality = kSentinel;
  EXPECT_EQ(context.extract(buffer, 1, 1, 500, buffer, &size, 0), -113);
  EXPECT_EQ(context.verify(buffer, buffer, &score), -113);
  EXPECT_EQ(context.identifyPrepare(buffer), -113);
  EXPECT_EQ(context.identify(buffer, &score), -113);
  EXPECT_EQ(context.startEnroll(), -113);
  EXPECT_EQ(context.enroll(buffer, 1, 1, 500, buffer, &size, &quality, 0), -113);
  // The failed verify and identify calls have not touched the score.
  EXPECT_EQ(score, kSentinel);
  int threshold = 0, rotation = 0;
  // The parameters are kept by the context itself, so setting and reading them works without an
  // engine.
  EXPECT_EQ(context.setIdentifyParameters(50, 90), 0);
  EXPECT_EQ(context.getIdentifyParameters(&threshold, &rotation), 0);
  EXPECT_EQ(threshold, 50);
}

// ---- Extraction -------------------------------------------------------------

TEST_F(DactyraContextTest, ExtractPassesTheImageWithOneResolutionForBothAxes) {
  // Width and height differ, so swapping them would be noticed. The 2 returned is the quality
  // class, not a plain success code.
  EXPECT_EQ(context.extract(pixels, 4, 3, 569, templ, &size, 0), 2);
  EXPECT_EQ(parts.module->lastImage.pixels, pixels);
  EXPECT_EQ(parts.module->lastImage.width, 4);
  EXPECT_EQ(parts.module->lastImage.height, 3);
  EXPECT_EQ(parts.module->lastImage.resX, 569);
  EXPECT_EQ(parts.module->lastImage.resY, 569);
  EXPECT_EQ(parts.module->lastSerializerId, 1);
  EXPECT_EQ(size, 8);
}

TEST_F(DactyraContextTest, ExtractTranslatesModuleResults) {
  struct Case {
    // The export result matters only when the extraction gives 1; in the other rows it stays at 1.
    int extractResult, exportResult, expected;
  };
  // -5 has a code of its own and the other extraction failures, 0 included, share -108. After a
  // good extraction, -10 from the export means that the buffer is too small and -1 becomes the
  // general internal error.
  const Case cases[] = {{-5, 1, -115},  {-2, 1, -108}, {-3, 1, -108},  {-4, 1, -108},
                        {-13, 1, -108}, {-14, 1, -108}, {0, 1, -108}, {1, -10, -114},
                        {1, -1, -113}};
  for (const Case& c : cases) {
    parts.module->extractResult = c.extractResult;
    parts.module->exportResult = c.exportResult;
    size = sizeof templ;
    EXPECT_EQ(context.extract(pixels, 4, 4, 500, templ, &size, 0), c.expected) << c.extractResult;
    EXPECT_EQ(size, static_cast<int>(sizeof templ)) << "size kept on failure";
  }
}

TEST_F(DactyraContextTest, ExtractReturnsTheQualityClass) {
  // The classes change at 20 and at 60, and both sides of each limit are tried. A negative quality
  // falls into the lowest class.
  const std::pair<int, int> cases[] = {{19, 0}, {20, 1}, {59, 1}, {60, 2}, {-3, 0}};
  for (auto [quality, expected] : cases) {
    parts.module->quality = static_cast<int8_t>(quality);
    size = sizeof templ;
    EXPECT_EQ(context.extract(pixels, 4, 4, 500, templ, &size, 0), expected) << quality;
  }
}

TEST_F(DactyraContextTest, ExtractWithAnUnknownFormatStillReplacesTheTemplate) {
  // The format is looked up only after the extraction has run, so the module is called once and
  // the export not at all. Enrolment does it the other way round and refuses the format first.
  EXPECT_EQ(context.extract(pixels, 4, 4, 500, templ, &size, 150), -208);
  EXPECT_EQ(parts.module->extractCalls, 1);
  EXPECT_EQ(parts.module->exportCalls, 0);
  EXPECT_EQ(size, static_cast<int>(sizeof templ));
}

TEST_F(DactyraContextTest, ExtractMapsFormatCodesToSerialisers) {
  // Codes 0 and 1 share a serialiser and 100 maps to 99, so a format code must not be used as a
  // serialiser number directly.
  const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {100, 99}, {200, 200}, {201, 201}};
  for (auto [format, id] : cases) {
    size = sizeof templ;
    EXPECT_GE(context.extract(pixels, 4, 4, 500, templ, &size, format), 0);
    EXPECT_EQ(parts.module->lastSerializerId, id) << format;
  }
}

TEST_F(DactyraContextTest, ANegativeCapacityIsTooSmallNotHuge) {
  // Converted to an unsigned type, -1 would become the largest capacity there is and any template
  // would seem to fit.
  size = -1;
  EXPECT_EQ(context.extract(pixels, 4, 4, 500, templ, &size, 0), -114);
  EXPECT_EQ(size, -1);
}

TEST_F(DactyraContextTest, AnExceptionDuringExtractionIsAnInternalError) {
  // An exception thrown in the module must end inside the context and come out as a result code.
  parts.module->throwOnExtract = true;
  EXPECT_EQ(context.extract(pixels, 4, 4, 500, templ, &size, 0), -113);
}

// ---- Conversion -------------------------------------------------------------

TEST_F(DactyraContextTest, ConvertRefusesUnknownFormatsAndUnreadableSources) {
  std::memset(templ, 0, sizeof templ);
  unsigned char destination[64];
  std::memset(destination, 0xEE, sizeof destination);
  // Values just outside 0 to 3, one between the accepted 100 and 200, and the smallest int.
  for (int format : {-1, 4, 150, INT_MIN}) {
    EXPECT_EQ(context.convertTemplate(templ, destination, &size, format), -208) << format;
  }
  // Here the format is known and the source is at fault. The call is given no source format, so it
  // has to recognise the template from its bytes, and it answers with the same code as for an
  // unknown format.
  EXPECT_EQ(context.convertTemplate(templ, destination, &size, 1), -208) << "zero bytes are no template";
  EXPECT_EQ(size, static_cast<int>(sizeof templ));
  for (unsigned char b : destination) ASSERT_EQ(b, 0xEE);
}

TEST_F(DactyraContextTest, ConvertWritesOnlyWhenTheWholeTemplateFits) {
  DACTYRA_REQUIRE_DATA(path, "records/open-extractor/a001_03p.ist");
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration.
  const std::vector<unsigned char> record((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
  std::vector<unsigned char> destination(20000, 0xEE);
  // The first conversion has ample room and serves to measure the size, which the capacities below
  // are then built on.
  int needed = static_cast<int>(destination.size());
  ASSERT_EQ(context.convertTemplate(record.data(), destination.data(), &needed, 1), 0);
  ASSERT_GT(needed, 0);
  ASSERT_LT(needed, 20000);

  // One byte too few, none at all, and a negative capacity must each be refused as a whole, with
  // no partial template left behind.
  for (int capacity : {needed - 1, 0, -1}) {
    std::vector<unsigned char> small(static_cast<size_t>(needed), 0xEE);
    int size = capacity;
    EXPECT_EQ(context.convertTemplate(record.data(), small.data(), &size, 1), -114) << capacity;
    EXPECT_EQ(size, capacity);
    EXPECT_EQ(small[0], 0xEE);
  }
  int size = needed;
  // The same source in another format, with the capacity that format 1 needed.
  EXPECT_EQ(context.convertTemplate(record.data(), destination.data(), &size, 200), 0);
  EXPECT_GT(size, 0);
}

// ---- Matching ---------------------------------------------------------------

TEST_F(DactyraContextTest, VerifyTranslatesAndRemembersOnlySuccessfulComparisons) {
  constexpr MatchOperation kNone = MatchOperation::kNone;
  constexpr MatchOperation kVerification = MatchOperation::kVerification;
  struct Case {
    int engineResult, expected;
    MatchOperation lastOperation;
  };
  // An engine result of 0 is a completed comparison without a match, so it counts as success and
  // is remembered. Failures leave the record at kNone, and an unexpected value such as -9 becomes
  // the internal error.
  const Case cases[] = {{2, 1, kVerification},
                        {0, 0, kVerification},
                        {-1, -8, kNone},
                        {-7, -7, kNone},
                        {-9, -113, kNone}};
  for (const Case& c : cases) {
    // Each case needs a new context, since a success remembered from an earlier row would hide
    // whether a failure was recorded.
    DactyraContext fresh;
    ASSERT_EQ(fresh.initialize(), 0);
    // Set after initialize(), which creates the engine that this pointer leads to.
    parts.engine->verifyResult = c.engineResult;
    int score = kSentinel;
    EXPECT_EQ(fresh.verify(templ, templ, &score), c.expected) << c.engineResult;
    EXPECT_EQ(fresh.lastMatchOperation(), c.lastOperation) << c.engineResult;
  }
}

TEST_F(DactyraContextTest, IdentifyRemembersItsOperationAndPrepareDoesNot) {
  int score = kSentinel;
  EXPECT_EQ(context.verify(templ, templ, &score), 1);
  EXPECT_EQ(context.identifyPrepare(templ), 0);
  // Preparing is not a comparison, so the verification before it stays the last operation.
  EXPECT_EQ(context.lastMatchOperation(), MatchOperation::kVerification);

  parts.engine->identifyResult = 0;
  // The engine's 0 is passed on here and still counts as a completed identification, with its
  // score delivered.
  EXPECT_EQ(context.identify(templ, &score), 0);
  EXPECT_EQ(context.lastMatchOperation(), MatchOperation::kIdentification);
  EXPECT_EQ(score, 77);

  // -107 goes through unchanged while -1 is translated to -8. Neither failure clears the operation
  // remembered from before.
  parts.engine->identifyResult = -107;
  EXPECT_EQ(context.identify(templ, &score), -107);
  parts.engine->identifyResult = -1;
  EXPECT_EQ(context.identify(templ, &score), -8);
  EXPECT_EQ(context.lastMatchOperation(), MatchOperation::kIdentification);
}

TEST_F(DactyraContextTest, PrepareTranslatesEngineResults) {
  // The engine reports success as 1 and the context as 0. -5 and -7 pass through, and a value
  // outside the expected set, such as 3, turns into the internal error.
  const std::pair<int, int> cases[] = {{1, 0}, {-5, -5}, {-7, -7}, {3, -113}};
  for (auto [engineResult, expected] : cases) {
    parts.engine->prepareResult = engineResult;
    EXPECT_EQ(context.identifyPrepare(templ), expected) << engineResult;
  }
}

TEST_F(DactyraContextTest, ExceptionsWhileMatchingAreInternalErrors) {
  parts.engine->throwOnMatch = true;
  int score = kSentinel;
  EXPECT_EQ(context.verify(templ, templ, &score), -113);
  EXPECT_EQ(context.identifyPrepare(templ), -113);
  EXPECT_EQ(context.identify(templ, &score), -113);
  // A comparison that ended in an exception is not remembered either.
  EXPECT_EQ(context.lastMatchOperation(), MatchOperation::kNone);
}

TEST_F(DactyraContextTest, MatchedPairsComeFromTheLastOperation) {
  // Before the first comparison there is no last operation, and the result is a null block that
  // callers have to check for.
  EXPECT_EQ(context.lastMatchedPairs().block, nullptr);
  int score;
  context.identify(templ, &score);
  MatchedPairs pairs = context.lastMatchedPairs();
  // The pointers themselves are compared, so the pairs refer to the engine's own block and are not
  // a copy.
  EXPECT_EQ(pairs.block, parts.engine->block);
  EXPECT_EQ(pairs.minutiae, 2);
}

// ---- Parameters -------------------------------------------------------------

TEST_F(DactyraContextTest, AFreshContextReportsItsThresholdsAndRotations) {
  int threshold = 0, rotation = 0;
  EXPECT_EQ(context.getIdentifyParameters(&threshold, &rotation), 0);
  // These are the starting thresholds, which differ from the row that a refused setter restores.
  EXPECT_EQ(threshold, 35);
  EXPECT_EQ(rotation, 180);
  EXPECT_EQ(context.getVerifyParameters(&threshold, &rotation), 0);
  EXPECT_EQ(threshold, 20);
  EXPECT_EQ(rotation, 180);
}

TEST_F(DactyraContextTest, SettersAcceptTheRangeAndRestoreTheDefaultRowOtherwise) {
  struct Case {
    int threshold, rotation, expected;
  };
  // Accepted are thresholds from 10 to 200 and rotations from 0 to 180, limits included. One value
  // out of range is enough to refuse both.
  const Case cases[] = {{200, 180, 0}, {10, 0, 0},    {9, 90, 3},      {201, 90, 3},
                        {50, 181, 3},  {50, -1, 3},   {INT_MIN, 0, 3}, {INT_MAX, 0, 3},
                        {50, INT_MIN, 3}};
  for (const Case& c : cases) {
    for (bool identification : {true, false}) {
      int threshold = 0, rotation = 0;
      if (identification) {
        EXPECT_EQ(context.setIdentifyParameters(c.threshold, c.rotation), c.expected);
        context.getIdentifyParameters(&threshold, &rotation);
      } else {
        EXPECT_EQ(context.setVerifyParameters(c.threshold, c.rotation), c.expected);
        context.getVerifyParameters(&threshold, &rotation);
      }
      // A refused call does not keep the previous values. After {10, 0} is accepted, {9, 90}
      // returns 3 and identification then reads 45 and 180, although the rotation of 90 was in
      // range.
      const int restored = identification ? 45 : 25;
      EXPECT_EQ(threshold, c.expected == 0 ? c.threshold : restored) << c.threshold;
      EXPECT_EQ(rotation, c.expected == 0 ? c.rotation : 180) << c.rotation;
    }
  }
}

TEST_F(DactyraContextTest, SettersHandTheRecordToTheEngine) {
  context.setIdentifyParameters(60, 30);
  // A threshold of 5 is refused, but the engine must still receive a record, now holding the
  // restored 25. Otherwise context and engine would work with different thresholds.
  context.setVerifyParameters(5, 30);
  ASSERT_EQ(parts.engine->identifyHanded.size(), 1u);
  EXPECT_EQ(parts.engine->identifyHanded[0].p4, 60);
  EXPECT_EQ(parts.engine->identifyHanded[0].p5, 30);
  // The setters replace threshold and rotation only; p8 keeps the value the engine was created
  // with.
  EXPECT_EQ(parts.engine->identifyHanded[0].p8, 400);
  ASSERT_EQ(parts.engine->verifyHanded.size(), 1u);
  EXPECT_EQ(parts.engine->verifyHanded[0].p4, 25);
  EXPECT_EQ(parts.engine->verifyHanded[0].p8, 2000);
}

TEST_F(DactyraContextTest, ReservedOperationDoesNothing) {
  EXPECT_EQ(context.reservedOperation(1, 2), 0);
}

// ---- Enrolment --------------------------------------------------------------

// A context whose conversion of the fused template is scripted, reached through
// the same virtual operation the enrolment uses.
class ScriptedConversionContext : public DactyraContext {
 public:
  int conversionResult = 0;
  int conversions = 0;
  int convertTemplate(const unsigned char*, unsigned char* destination, int* size,
                      int) override {
    // Counted before the result is looked at, so failed conversions are included.
    ++conversions;
    // A scripted failure writes nothing, as the enrolment expects of the real conversion.
    if (conversionResult != 0) return conversionResult;
    // The fused template is always 12 bytes here, a size the enrolment tests can recognise.
    std::memset(destination, 0x33, 12);
    *size = 12;
    return 0;
  }
};

class EnrolmentTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(context.initialize(), 0); }
  // Resets both outputs before each call, so the check for untouched values speaks about the
  // latest call only.
  int enroll(int format = 0) {
    size = sizeof templ;
    quality = kSentinel;
    return context.enroll(pixels, 4, 4, 500, templ, &size, &quality, format);
  }
  void sizeAndQualityUntouched() {
    EXPECT_EQ(size, static_cast<int>(sizeof templ));
    EXPECT_EQ(quality, kSentinel);
  }

  FakeContextParts parts;
  InstalledParts installed{parts};
  ScriptedConversionContext context;
  unsigned char pixels[16] = {};
  unsigned char templ[64] = {};
  int size = 0;
  int quality = 0;
};

TEST_F(EnrolmentTest, TheFirstTwoSamplesWriteNothingAndTheThirdIsFused) {
  EXPECT_EQ(enroll(), 0);
  sizeAndQualityUntouched();
  EXPECT_EQ(enroll(), 0);
  sizeAndQualityUntouched();
  // Two samples are not enough to fuse, so the set is not asked before the third arrives.
  EXPECT_EQ(parts.enrollment->consolidateCalls, 0);
  EXPECT_EQ(parts.module->lastSerializerId, 1) << "samples are held in format 1";
  EXPECT_EQ(parts.enrollment->samples[0].quality, 70);

  parts.enrollment->fusedQuality = 80;
  parts.enrollment->coverage = 150;
  EXPECT_EQ(enroll(), 3);
  EXPECT_EQ(size, 12);
  // The caller gets the quality of the fused template, not the 70 of the single sample.
  EXPECT_EQ(quality, 80);
  // Only the fused template goes through convertTemplate.
  EXPECT_EQ(context.conversions, 1);
}

TEST_F(EnrolmentTest, TwentySamplesAreTheMost) {
  for (int i = 0; i < 20; ++i) ASSERT_GE(enroll(), 0) << i;
  const int extractions = parts.module->extractCalls;
  EXPECT_EQ(enroll(), 4);
  // The set is found full before the image is processed, so the 21st call costs no extraction and
  // the stored samples stay as they are.
  EXPECT_EQ(parts.module->extractCalls, extractions);
  EXPECT_EQ(parts.enrollment->sampleCount(), 20);
  // Starting again is what empties a full set.
  EXPECT_EQ(context.startEnroll(), 0);
  EXPECT_EQ(parts.enrollment->sampleCount(), 0);
}

TEST_F(EnrolmentTest, ExtractionFailuresAddNothing) {
  const std::pair<int, int> cases[] = {{-5, -115}, {-2, -108}, {-13, -108}};
  for (auto [extractResult, expected] : cases) {
    parts.module->extractResult = extractResult;
    EXPECT_EQ(enroll(), expected);
  }
  // Each fault is put back before the next one is set, so every expected code has a single cause.
  parts.module->extractResult = 1;
  parts.module->exportedBytes = 10001;
  EXPECT_EQ(enroll(), -114) << "format-1 sample larger than the work buffer";
  parts.module->exportedBytes = 8;
  // The extraction succeeds here and the set itself turns the sample down, which must not be
  // reported as an accepted capture.
  parts.enrollment->addResult = -4;
  EXPECT_EQ(enroll(), -115);
  parts.enrollment->addResult = 0;
  parts.module->throwOnExtract = true;
  EXPECT_EQ(enroll(), -113);
  // No failing path above may have left a sample behind.
  EXPECT_EQ(parts.enrollment->sampleCount(), 0);
}

TEST_F(EnrolmentTest, AnUnknownFormatIsRefusedBeforeTheCaptureIsTaken) {
  EXPECT_EQ(enroll(150), -208);
  // The format is checked before the image is extracted, so a call with a wrong format can be
  // repeated with the same capture without adding it twice.
  EXPECT_EQ(parts.module->extractCalls, 0);
  EXPECT_EQ(parts.enrollment->sampleCount(), 0);
}

TEST_F(EnrolmentTest, ConsolidationResultsAndTheSamplesKept) {
  struct Case {
    // samplesAfter counts the third sample only if it was kept: 3 when the call is accepted, 2
    // when it is taken out again.
    int consolidateResult, conversionResult, expected, samplesAfter;
  };
  const Case cases[] = {
      {-1, 0, 0, 3},       // too few fused: accepted, nothing written
      {-3, 0, -114, 2},    // fused template too large
      {-2, 0, -113, 2},
      {0, -114, -114, 2},  // caller's buffer too small: retry must not duplicate
      {0, -113, -113, 2},
  };
  for (const Case& c : cases) {
    // The previous case leaves two or three samples behind, so each one starts from an empty set.
    context.startEnroll();
    parts.enrollment->consolidateResult = 0;
    context.conversionResult = 0;
    ASSERT_EQ(enroll(), 0);
    ASSERT_EQ(enroll(), 0);
    parts.enrollment->consolidateResult = c.consolidateResult;
    context.conversionResult = c.conversionResult;
    EXPECT_EQ(enroll(), c.expected) << c.consolidateResult << " " << c.conversionResult;
    // Holds for the accepted case too: returning 0 means that the sample was taken but no template
    // was written.
    sizeAndQualityUntouched();
    // With {0, -114} the fusion works and the conversion fails, so the set goes back from 3 to 2.
    // Calling again with a larger buffer brings it to 3 and not to 4.
    EXPECT_EQ(parts.enrollment->sampleCount(), c.samplesAfter) << c.consolidateResult;
  }
}

TEST_F(EnrolmentTest, AnExceptionWhileFusingLeavesTheSetAsItWas) {
  enroll();
  enroll();
  parts.enrollment->throwOnConsolidate = true;
  EXPECT_EQ(enroll(), -113);
  // The third sample had already been added when the exception came, so it has to be taken out on
  // this path as well.
  EXPECT_EQ(parts.enrollment->sampleCount(), 2);
}

TEST_F(EnrolmentTest, QualityClassUsesQualityFusedCountAndCoverage) {
  struct Case {
    int quality, fused, coverage, expected;
  };
  // Neighbouring rows sit on both sides of a limit. At quality 50, coverage 119 gives class 1 and
  // 120 gives class 2. Starting from 70, 10 and 140, which give class 3, lowering either the
  // quality or the coverage by one gives class 2.
  const Case cases[] = {{9, 5, 200, 0}, {39, 5, 200, 1}, {50, 9, 119, 1}, {50, 9, 120, 2},
                        {70, 10, 140, 3}, {69, 10, 140, 2}, {70, 10, 139, 2}};
  for (const Case& c : cases) {
    context.startEnroll();
    // The first two calls only bring the set to the size at which the third one fuses.
    enroll();
    enroll();
    parts.enrollment->fusedQuality = c.quality;
    // A non-negative consolidation result is the number of samples fused, and it enters the class.
    parts.enrollment->consolidateResult = c.fused;
    parts.enrollment->coverage = c.coverage;
    EXPECT_EQ(enroll(), c.expected) << c.quality << " " << c.fused << " " << c.coverage;
    // The quality itself is handed out unchanged, whatever class it leads to.
    EXPECT_EQ(quality, c.quality);
  }
}

}  // namespace
