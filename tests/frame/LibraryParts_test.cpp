// The exports with the library's own context parts, on reference prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dactyra.h"
#include "support/pgm_image.h"
#include "support/test_data.h"

namespace {

using dactyra::test::readPgm;

// Initializes and finalizes the library around each test, so no prepared probe is carried from one
// test to the next.
class LibraryPartsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OvInitialize(), 0); }
  void TearDown() override { OvFinalize(); }

  // The template of a reference print in the given format.
  std::vector<unsigned char> extract(const std::string& path, int format, int* result) {
    const dactyra::test::PgmImage image = readPgm(path);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_FALSE(image.pixels.empty()) << path;
    std::vector<unsigned char> templ(20000);
    int size = static_cast<int>(templ.size());
    *result = OvExtractEx(image.pixels.data(), image.width, image.height, 500, templ.data(), &size,
                          0, format);
    // On success the buffer shrinks from 20000 bytes to the size written; on failure it becomes
    // empty, so no stale bytes pass for a template.
    templ.resize(*result >= 0 ? static_cast<size_t>(size) : 0);
    return templ;
  }
};

TEST_F(LibraryPartsTest, AnUnknownFormatIsRefusedAfterTheImageWasExtracted) {
  DACTYRA_REQUIRE_DATA(path, "images/a001_03p.pgm");
  int result = 0;
  extract(path, 150, &result);
  EXPECT_EQ(result, OV_UNKNOWN_FORMAT);
  // The same print succeeds with format 0, which ties the refusal to the format and shows that the
  // failed call does not block the next one.
  std::vector<unsigned char> templ = extract(path, 0, &result);
  EXPECT_GE(result, 0);
  EXPECT_LE(result, 2);
  EXPECT_FALSE(templ.empty());
}

TEST_F(LibraryPartsTest, IdentificationNeedsAPreparedProbeAgainAfterAVerification) {
  DACTYRA_REQUIRE_DATA(first, "images/a001_03p.pgm");
  DACTYRA_REQUIRE_DATA(second, "images/b001_04p.pgm");
  int result = 0;
  std::vector<unsigned char> probe = extract(first, 0, &result);
  ASSERT_GE(result, 0);
  std::vector<unsigned char> candidate = extract(second, 0, &result);
  ASSERT_GE(result, 0);

  int score = -1;
  // No probe has been prepared yet, so there is nothing to compare the candidate with.
  EXPECT_EQ(OvIdentify(candidate.data(), &score, 0), OV_NO_MATCH_RESULT);
  ASSERT_EQ(OvIdentifyPrepare(probe.data(), 0), 0);
  EXPECT_GE(OvIdentify(candidate.data(), &score, 0), 0);
  EXPECT_GE(OvIdentify(candidate.data(), &score, 0), 0) << "the probe stays prepared";
  // The verification succeeds, yet it drops the prepared probe: the identification that worked
  // just before is refused on the next line.
  EXPECT_EQ(OvVerify(probe.data(), probe.data(), &score, 0), 1) << "a template matches itself";
  EXPECT_EQ(OvIdentify(candidate.data(), &score, 0), OV_NO_MATCH_RESULT);
}

}  // namespace
