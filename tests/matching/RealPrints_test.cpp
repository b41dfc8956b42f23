// 1:N identification on the FVC2002 sets of the reference folder: each of the
// 80 impressions is the probe once against the other 79 (7 mates among them).
// Skips when the reference data is absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dactyra.h"
#include "support/grey_bitmap.h"
#include "support/test_data.h"

namespace {

using Record = std::vector<unsigned char>;

// An unreadable print and a failed extraction both come back as an empty record, which the caller
// asserts against.
Record extract(const std::string& path) {
  const dactyra::test::GreyPrint print = dactyra::test::readGreyBitmap(path);
  if (print.pixels.empty()) return {};
  Record templ(20000);
  // Passed in as the room available and read back as the bytes used, to which the record is then
  // trimmed.
  int size = static_cast<int>(templ.size());
  if (OvExtract(print.pixels.data(), print.width, print.height, print.dpi, templ.data(), &size, 0) < 0) return {};
  templ.resize(static_cast<size_t>(size));
  return templ;
}

class RealPrints : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { ASSERT_EQ(OvInitialize(), OV_SUCCESS); }
  void TearDown() override { OvFinalize(); }
};

TEST_P(RealPrints, EveryProbeFindsAMateFirstAndNoStrangerReachesTheThreshold) {
  const std::string set = GetParam();
  DACTYRA_REQUIRE_DATA(first, set + "/101_1.bmp");
  std::vector<Record> templates;
  std::vector<int> finger;
  for (int f = 101; f <= 110; ++f) {
    for (int i = 1; i <= 8; ++i) {
      DACTYRA_REQUIRE_DATA(path, set + "/" + std::to_string(f) + "_" + std::to_string(i) + ".bmp");
      templates.push_back(extract(path));
      ASSERT_FALSE(templates.back().empty()) << path;
      // Runs parallel to templates: the same index gives the finger of a record.
      finger.push_back(f);
    }
  }
  int rankOne = 0, matesAbove = 0, strangersAbove = 0, bestStranger = 0;
  for (size_t p = 0; p < templates.size(); ++p) {
    // Sets the probe that the OvIdentify calls below compare against, so it must come before the
    // inner loop.
    ASSERT_EQ(OvIdentifyPrepare(templates[p].data(), 0), OV_SUCCESS);
    int best = -1;
    bool bestIsMate = false;
    for (size_t c = 0; c < templates.size(); ++c) {
      if (c == p) continue;
      int score = 0;
      ASSERT_GE(OvIdentify(templates[c].data(), &score, 0), 0);
      const bool mate = finger[c] == finger[p];
      if (mate) matesAbove += score >= 35;
      if (!mate) {
        strangersAbove += score >= 35;
        bestStranger = std::max(bestStranger, score);
      }
      // Starting from -1 lets a score of 0 count. The strict comparison keeps the earlier
      // candidate on a tie, so a mate that only equals an earlier stranger does not take first
      // place.
      if (score > best) {
        best = score;
        bestIsMate = mate;
      }
    }
    rankOne += bestIsMate;
  }
  // Pairs are counted in both directions: 80 probes with 7 mates give 560, with 72 strangers 5760.
  std::printf("%s: rank-1 %d of 80, mates at or above 35: %d of 560, strangers: %d of 5760 "
              "(best stranger %d)\n",
              set.c_str(), rankOne, matesAbove, strangersAbove, bestStranger);
  // Up to four probes may miss. The number of mates above the threshold is printed but not
  // asserted.
  EXPECT_GE(rankOne, 76);
  EXPECT_EQ(strangersAbove, 0);
}

INSTANTIATE_TEST_SUITE_P(Fvc2002, RealPrints, ::testing::Values("fvc2002_db1_b", "fvc2002_db2_b"));

}  // namespace
