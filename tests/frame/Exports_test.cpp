// The frame's exports as a host calls them, with fake context parts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FakeContextParts.h"
#include "dactyra.h"

namespace {

using dactyra::test::FakeContextParts;
using dactyra::test::InstalledParts;

// Marks an output cell that no call has written. The table of refusals also uses it to mean that
// no error code is expected.
constexpr int kSentinel = -999;

class ExportsTest : public ::testing::Test {
 protected:
  void TearDown() override { OvFinalize(); }

  // Declared before the installer that refers to it, so it is built first and destroyed last.
  // TearDown finalises the library while both still exist.
  FakeContextParts parts;
  InstalledParts installed{parts};
};

// One context export, called with the pointer of position `nullAt` null (-1:
// none) on the given context. Output cells start as sentinels.
struct ContextExport {
  const char* name;
  // Positions run from 0 to this number less one and are the test's own numbering, not the
  // argument order: for OvExtractEx the destination is 0 and the pixels are 1.
  int checkedPointers;
  std::function<int(int nullAt, int context)> call;
};

struct Outputs {
  unsigned char pixels[16] = {};
  unsigned char templ[32] = {};
  unsigned char destination[32];
  int size = sizeof templ;
  int score = kSentinel;
  int quality = kSentinel;
  int threshold = kSentinel;
  int rotation = kSentinel;
  // The fill makes any byte written to the destination visible to untouched().
  Outputs() { std::memset(destination, 0xEE, sizeof destination); }

  template <typename T>
  static T* unless(bool isNull, T* p) {
    return isNull ? nullptr : p;
  }
  // Size is compared with its starting value because it is an input as well as an output; a
  // refused call must not change it either.
  bool untouched() const {
    for (unsigned char b : destination) {
      if (b != 0xEE) return false;
    }
    return size == static_cast<int>(sizeof templ) && score == kSentinel && quality == kSentinel &&
           threshold == kSentinel && rotation == kSentinel;
  }
};

// The calls hold the outputs by reference, so these must outlive the returned list. The order of
// entries matters when they are run in sequence: parameters are set before they are read back, and
// enrolment starts before a sample is added.
std::vector<ContextExport> contextExports(Outputs& o) {
  // Passes null for the chosen position and the real pointer for the others. With nullAt 1,
  // OvExtract gets null pixels but a valid destination and size; with -1 every pointer is valid.
  auto u = [](int nullAt, int position, auto* p) { return Outputs::unless(nullAt == position, p); };
  return {
      {"OvExtractEx", 3,
       [&o, u](int n, int c) {
         return OvExtractEx(u(n, 1, o.pixels), 4, 4, 500, u(n, 0, o.destination), u(n, 2, &o.size), c, 0);
       }},
      {"OvExtract", 3,
       [&o, u](int n, int c) {
         return OvExtract(u(n, 1, o.pixels), 4, 4, 500, u(n, 0, o.destination), u(n, 2, &o.size), c);
       }},
      {"OvConvertTemplate", 3,
       [&o, u](int n, int c) {
         return OvConvertTemplate(u(n, 0, o.templ), u(n, 1, o.destination), u(n, 2, &o.size), c, 0);
       }},
      {"OvVerify", 3,
       [&o, u](int n, int c) { return OvVerify(u(n, 0, o.templ), u(n, 1, o.templ), u(n, 2, &o.score), c); }},
      {"OvIdentifyPrepare", 1, [&o, u](int n, int c) { return OvIdentifyPrepare(u(n, 0, o.templ), c); }},
      {"OvIdentify", 2,
       [&o, u](int n, int c) { return OvIdentify(u(n, 0, o.templ), u(n, 1, &o.score), c); }},
      {"OvSetIdentifyParameters", 0, [](int, int c) { return OvSetIdentifyParameters(50, 90, c); }},
      {"OvSetVerifyParameters", 0, [](int, int c) { return OvSetVerifyParameters(50, 90, c); }},
      {"OvGetIdentifyParameters", 2,
       [&o, u](int n, int c) {
         return OvGetIdentifyParameters(u(n, 0, &o.threshold), u(n, 1, &o.rotation), c);
       }},
      {"OvGetVerifyParameters", 2,
       [&o, u](int n, int c) {
         return OvGetVerifyParameters(u(n, 0, &o.threshold), u(n, 1, &o.rotation), c);
       }},
      {"OvStartEnroll", 0, [](int, int c) { return OvStartEnroll(c); }},
      {"OvEnroll", 4,
       [&o, u](int n, int c) {
         return OvEnroll(u(n, 1, o.pixels), 4, 4, 500, u(n, 0, o.destination), u(n, 2, &o.size),
                         u(n, 3, &o.quality), 0, c);
       }},
  };
}

TEST_F(ExportsTest, ContextExportsCheckInitialisationThenPointersThenTheContext) {
  // The uninitialised pass has to come first, since the library stays initialised from the second
  // pass until TearDown.
  for (bool initialised : {false, true}) {
    if (initialised) {
      ASSERT_EQ(OvInitialize(), 0);
    }
    // One set of outputs serves the whole pass: every call made here is refused, so the cells must
    // still be untouched at the end.
    Outputs o;
    for (const ContextExport& e : contextExports(o)) {
      for (int nullAt = -1; nullAt < e.checkedPointers; ++nullAt) {
        // Context 0 exists once initialised, -1 and 32 lie just outside the table, and 5 is inside
        // it but empty.
        for (int context : {0, -1, 32, 5}) {
          // The first failing check decides. A null pointer on context 32 gives OV_NOT_INITIALISED
          // before initialisation and OV_NULL_POINTER after it; with valid pointers the same
          // context gives OV_INVALID_CONTEXT.
          int expected = !initialised  ? OV_NOT_INITIALISED
                         : nullAt >= 0 ? OV_NULL_POINTER
                         : context == 0 ? kSentinel
                                        : OV_INVALID_CONTEXT;
          if (expected == kSentinel) continue;  // reaches the worker
          EXPECT_EQ(e.call(nullAt, context), expected)
              << e.name << " null at " << nullAt << " context " << context;
          EXPECT_TRUE(o.untouched()) << e.name;
        }
      }
    }
  }
  // The fakes count their calls, so zeros show that the refused calls did no work behind their
  // error codes.
  EXPECT_EQ(parts.module->extractCalls, 0);
  EXPECT_EQ(parts.enrollment->sampleCount(), 0);
}

TEST_F(ExportsTest, ContextExportsReachTheirWorker) {
  ASSERT_EQ(OvInitialize(), 0);
  Outputs o;
  const std::vector<ContextExport> exports = contextExports(o);
  // Matched by position with the list from contextExports, so a new export needs its result
  // inserted at the same place.
  const int expected[] = {2, 2, OV_UNKNOWN_FORMAT, 1, 0, 1, 0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < exports.size(); ++i) {
    // Earlier calls may have replaced the capacity with a written length.
    o.size = sizeof o.templ;
    EXPECT_EQ(exports[i].call(-1, 0), expected[i]) << exports[i].name;
  }
  EXPECT_EQ(o.score, 77);
  EXPECT_EQ(o.threshold, 50);
  EXPECT_EQ(o.rotation, 90);
  // The three exports that take an image each extract once: OvExtractEx, OvExtract and OvEnroll.
  EXPECT_EQ(parts.module->extractCalls, 3);
  EXPECT_EQ(parts.enrollment->sampleCount(), 1);
}

TEST_F(ExportsTest, ExtractExTakesTheContextBeforeTheFormat) {
  ASSERT_EQ(OvInitialize(), 0);
  unsigned char pixels[16] = {}, templ[32];
  int size = sizeof templ;
  // Context and format are both plain ints, so swapping them would still compile. Here 150 is
  // refused as a format; taken as a context it would give OV_INVALID_CONTEXT instead.
  EXPECT_EQ(OvExtractEx(pixels, 4, 4, 500, templ, &size, 0, 150), OV_UNKNOWN_FORMAT);
  EXPECT_EQ(parts.module->extractCalls, 1) << "the image was extracted before the format was refused";
  EXPECT_EQ(OvExtractEx(pixels, 4, 4, 500, templ, &size, 0, 3), 2);
  EXPECT_EQ(parts.module->lastSerializerId, 3);
}

TEST_F(ExportsTest, InitializeTwiceChangesNothing) {
  ASSERT_EQ(OvInitialize(), 0);
  // The pointer is kept to show that the second call did not replace the module, and the count
  // that it did not build another one beside it.
  dactyra::test::FakeModule* first = parts.module;
  EXPECT_EQ(OvInitialize(), OV_ALREADY_INITIALISED);
  EXPECT_EQ(parts.module, first);
  EXPECT_EQ(parts.modulesAlive, 1);
}

TEST_F(ExportsTest, ContextsAreNumberedFromTheFirstFreeSlot) {
  ASSERT_EQ(OvInitialize(), 0);
  // Initialisation has already taken slot 0, so 31 more contexts fill the table of 32.
  for (int expected = 1; expected < 32; ++expected) {
    int context = kSentinel;
    ASSERT_EQ(OvCreateContext(&context), 0);
    EXPECT_EQ(context, expected);
  }
  int context = kSentinel;
  EXPECT_EQ(OvCreateContext(&context), OV_OUT_OF_MEMORY);
  // With the table full no number is written, unlike a creation that finds a slot and then fails
  // to build.
  EXPECT_EQ(context, kSentinel);
  EXPECT_EQ(parts.modulesAlive, 32);

  // Context 0 can be destroyed like the others. The library stays initialised without it, and the
  // next creation takes its slot.
  EXPECT_EQ(OvDestroyContext(0), 0);
  EXPECT_EQ(OvDestroyContext(0), OV_CONTEXT_EMPTY);
  EXPECT_EQ(OvStartEnroll(0), OV_INVALID_CONTEXT);
  EXPECT_EQ(OvCreateContext(&context), 0);
  EXPECT_EQ(context, 0);
  EXPECT_EQ(OvDestroyContext(7), 0);
  EXPECT_EQ(OvDestroyContext(31), 0);
  // With 7 and 31 both free the lower one is taken. Slot 31 stays empty, which leaves 31 modules
  // alive.
  EXPECT_EQ(OvCreateContext(&context), 0);
  EXPECT_EQ(context, 7);
  EXPECT_EQ(parts.modulesAlive, 31);
}

TEST_F(ExportsTest, DestroyRefusesNumbersOutsideTheTable) {
  ASSERT_EQ(OvInitialize(), 0);
  for (int context : {32, -1, INT32_MIN, 1000}) {
    EXPECT_EQ(OvDestroyContext(context), OV_INVALID_CONTEXT) << context;
  }
  // A number inside the table with no context gets its own code, different from one outside it.
  EXPECT_EQ(OvDestroyContext(1), OV_CONTEXT_EMPTY);
}

TEST_F(ExportsTest, FinalizeEndsEveryContextAndInitializeStartsAgain) {
  EXPECT_EQ(OvFinalize(), OV_NOT_INITIALISED);
  int context = kSentinel;
  EXPECT_EQ(OvCreateContext(&context), OV_NOT_INITIALISED);
  // Initialisation is checked before the pointer, so null gives a different code here than after
  // OvInitialize.
  EXPECT_EQ(OvCreateContext(nullptr), OV_NOT_INITIALISED);
  EXPECT_EQ(OvDestroyContext(0), OV_NOT_INITIALISED);

  ASSERT_EQ(OvInitialize(), 0);
  EXPECT_EQ(OvCreateContext(nullptr), OV_NULL_POINTER);
  EXPECT_EQ(parts.modulesAlive, 1);
  ASSERT_EQ(OvCreateContext(&context), 0);
  // Moves context 0 away from its defaults, so that reading 20 after the restart proves it was
  // built anew.
  ASSERT_EQ(OvSetVerifyParameters(100, 10, 0), 0);
  EXPECT_EQ(OvFinalize(), 0);
  EXPECT_EQ(parts.modulesAlive, 0);
  EXPECT_EQ(OvStartEnroll(0), OV_NOT_INITIALISED);
  EXPECT_EQ(OvFinalize(), OV_NOT_INITIALISED);

  ASSERT_EQ(OvInitialize(), 0);
  int threshold = 0, rotation = 0;
  EXPECT_EQ(OvGetVerifyParameters(&threshold, &rotation, 0), 0);
  EXPECT_EQ(threshold, 20) << "a fresh context 0";
  EXPECT_EQ(OvStartEnroll(1), OV_INVALID_CONTEXT);
}

TEST_F(ExportsTest, AContextThatCannotBeBuiltLeavesItsSlotEmpty) {
  parts.throwOnEngine = true;
  // When context 0 cannot be built the whole initialisation fails: the library stays
  // uninitialised, as the next creation shows, and a later attempt can succeed.
  EXPECT_EQ(OvInitialize(), OV_OUT_OF_MEMORY);
  EXPECT_EQ(parts.modulesAlive, 0);
  int context = kSentinel;
  EXPECT_EQ(OvCreateContext(&context), OV_NOT_INITIALISED);

  // The fault is switched off for context 0 and on again for the next, so that this time a single
  // creation fails inside a working library.
  parts.throwOnEngine = false;
  ASSERT_EQ(OvInitialize(), 0);
  parts.throwOnEngine = true;
  EXPECT_EQ(OvCreateContext(&context), OV_OUT_OF_MEMORY);
  EXPECT_EQ(context, 1) << "the number is written before the context is built";
  EXPECT_EQ(OvStartEnroll(1), OV_INVALID_CONTEXT);
  parts.throwOnEnrollmentSet = true;
  EXPECT_EQ(OvCreateContext(&context), OV_OUT_OF_MEMORY);
  // Only context 0's module is left; the failed creations kept none.
  EXPECT_EQ(parts.modulesAlive, 1);
}

TEST_F(ExportsTest, VersionAndBase64NeedNoInitialisation) {
  char major = 0, minor = 1;
  EXPECT_EQ(OvGetDactyraVersion(&major, &minor), 0);
  EXPECT_EQ(major, DACTYRA_VERSION_MAJOR);
  EXPECT_EQ(minor, DACTYRA_VERSION_MINOR);
  EXPECT_EQ(OvGetDactyraVersion(nullptr, &minor), OV_NULL_POINTER);
  EXPECT_EQ(OvGetDactyraVersion(&major, nullptr), OV_NULL_POINTER);

  const unsigned char data[] = {'A', 'B', 'C'};
  char text[8];
  // Goes in as the buffer's capacity and comes back as the text's length, which is why the string
  // is built from size rather than from a terminator. Three bytes become four characters.
  int size = sizeof text;
  EXPECT_EQ(OvEncodeBase64(data, 3, text, &size), 0);
  EXPECT_EQ(std::string(text, static_cast<size_t>(size)), "QUJD");
  EXPECT_EQ(OvIsBase64Encoding(text, size), 1);
  EXPECT_EQ(OvIsBase64Encoding("QUJD!", 5), 0);
  unsigned char decoded[8];
  size = sizeof decoded;
  EXPECT_EQ(OvDecodeBase64(text, 4, decoded, &size), 0);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(OvEncodeBase64(nullptr, 3, text, &size), OV_NULL_POINTER);
  // A negative length is reported with the same code as a null pointer.
  EXPECT_EQ(OvDecodeBase64(text, -1, decoded, &size), OV_NULL_POINTER);
}

}  // namespace
