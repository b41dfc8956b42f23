// lfs_get_binary_image_V2 and fatalerr: the C-style contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "extraction/lfs/lfs_stages.h"
#include "support/synthetic_print.h"

namespace {

using dactyra::test::SyntheticPrint;

struct BinaryImage {
  int rc = 0;
  unsigned char* data = nullptr;
  int w = -1, h = -1;
  BinaryImage(unsigned char* pixels, int iw, int ih, const LFSPARMS* parms = &lfsparms_dactyra) {
    rc = lfs_get_binary_image_V2(pixels, iw, ih, &data, &w, &h, parms);
  }
  ~BinaryImage() { std::free(data); }
};

TEST(BinaryImageV2, InputSizeAndTheStagesResult) {
  const int sizes[][2] = {{2, 2}, {7, 9}, {20, 20}, {37, 53}, {300, 41}, {500, 500}};
  for (const auto& s : sizes) {
    SyntheticPrint print = dactyra::test::make_rings(s[0], s[1]);
    const std::vector<uint8_t> before = print.pixels;
    BinaryImage b(print.data(), s[0], s[1]);
    ASSERT_EQ(b.rc, 0);
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(b.w, s[0]);
    EXPECT_EQ(b.h, s[1]);
    EXPECT_EQ(print.pixels, before) << "the input is left as it was";
    lfs::ImageMaps maps;
    std::vector<uint8_t> expected;
    ASSERT_EQ(lfs::gen_maps_and_binary(maps, expected, print.data(), s[0], s[1], lfsparms_dactyra), 0);
    EXPECT_EQ(std::memcmp(b.data, expected.data(), expected.size()), 0);
  }
}

TEST(BinaryImageV2, RefusesWhatItCannotProcess) {
  unsigned char pixels[4 * 100] = {};
  LFSPARMS bad = lfsparms_dactyra;
  bad.num_directions = 0;
  struct Case {
    const char* name;
    unsigned char* image;
    int w, h;
    const LFSPARMS* parms;
    int rc;
  };
  const Case cases[] = {
      {"no image", nullptr, 20, 20, &lfsparms_dactyra, lfs::kErrBadImage},
      {"one pixel", pixels, 1, 1, &lfsparms_dactyra, lfs::kErrBadImage},
      {"one column", pixels, 1, 100, &lfsparms_dactyra, lfs::kErrBadImage},
      {"zero width", pixels, 0, 10, &lfsparms_dactyra, lfs::kErrBadImage},
      {"negative height", pixels, 10, -4, &lfsparms_dactyra, lfs::kErrBadImage},
      {"too wide", pixels, lfs::kMaxSide + 1, 2, &lfsparms_dactyra, lfs::kErrBadImage},
      {"no record", pixels, 10, 10, nullptr, lfs::kErrBadParams},
      {"bad record", pixels, 10, 10, &bad, lfs::kErrBadParams},
  };
  for (const Case& c : cases) {
    BinaryImage b(c.image, c.w, c.h, c.parms);
    EXPECT_EQ(b.rc, c.rc) << c.name;
    EXPECT_EQ(b.data, nullptr) << c.name;
  }
  int w = 0, h = 0;
  EXPECT_EQ(lfs_get_binary_image_V2(pixels, 10, 10, nullptr, &w, &h, &lfsparms_dactyra), lfs::kErrBadParams);
}

TEST(Fatalerr, WritesOneTwoOrThreePartsAndReturns) {
  struct Case {
    const char* s1;
    const char* s2;
    const char* s3;
    const char* line;
  };
  const Case cases[] = {
      {"read", nullptr, nullptr, "ERROR: read\n"},
      {"read", "pnn_tmat.bin", nullptr, "ERROR: read: pnn_tmat.bin\n"},
      {"read", "pnn_tmat.bin", "short file", "ERROR: read: pnn_tmat.bin: short file\n"},
      {"read", nullptr, "ignored", "ERROR: read\n"},
      {nullptr, nullptr, nullptr, "ERROR: \n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    fatalerr(c.s1, c.s2, c.s3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
}

}  // namespace
