// lfs_get_binary_image_V2 and fatalerr: the C-style contract.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "extraction/lfs/lfs_stages.h"
#include "support/synthetic_print.h"

namespace {

using dactyra::test::SyntheticPrint;

// Runs lfs_get_binary_image_V2 in its constructor and owns the buffer that comes back. Data starts
// as null, so after a refused call the destructor frees nothing and a test can see that no buffer
// was handed out.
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
  // 2 x 2 is the smallest size here, and the refusal test below turns down a side of one pixel.
  // Sizes such as 37 x 53 end in partial blocks, 5 x 7 of them at 8 pixels a block.
  const int sizes[][2] = {{2, 2}, {7, 9}, {20, 20}, {37, 53}, {300, 41}, {500, 500}};
  for (const auto& s : sizes) {
    SyntheticPrint print = dactyra::test::make_rings(s[0], s[1]);
    // The function takes a pointer to non-const pixels, so only a copy made before the call can
    // show that it did not write to them.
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
  // These 400 bytes cover the cases with a valid size, but not the too wide one: kMaxSide is at
  // least 500, since 500 x 500 is accepted above. That case must be refused from its size alone,
  // before a pixel is read.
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
  // A null place for the image pointer counts as a bad parameter, not a bad image. The call is
  // made directly because BinaryImage passes the address of its own member.
  EXPECT_EQ(lfs_get_binary_image_V2(pixels, 10, 10, nullptr, &w, &h, &lfsparms_dactyra), lfs::kErrBadParams);
}

// The detector hands out this binary image after its false-minutia removal
// has filled holes and removed islands in it: the same size and values,
// nearly the same pixels.
TEST(BinaryImageV2, AgreesWithTheDetectorsBinaryImage) {
  dactyra::test::PrintStyle style;
  style.noise = 10;
  SyntheticPrint print = dactyra::test::make_random_minutiae_print(240, 220, 35.0, 12, 60, 4, style);
  // The same pixels go to get_minutiae next, so the comparison relies on this call leaving its
  // input alone.
  BinaryImage b(print.data(), print.width, print.height);
  ASSERT_EQ(b.rc, 0);
  MINUTIAE* minutiae = nullptr;
  int *q = nullptr, *d = nullptr, *lc = nullptr, *lf = nullptr, *hc = nullptr;
  int mw = 0, mh = 0, bw = 0, bh = 0, bd = 0;
  unsigned char* detector = nullptr;
  ASSERT_EQ(get_minutiae(&minutiae, &q, &d, &lc, &lf, &hc, &mw, &mh, &detector, &bw, &bh, &bd, print.data(),
                         print.width, print.height, 8, 19.69, &lfsparms_dactyra),
            0);
  EXPECT_EQ(bw, b.w);
  EXPECT_EQ(bh, b.h);
  EXPECT_EQ(bd, 8);
  size_t same = 0;
  const size_t n = static_cast<size_t>(bw) * bh;
  for (size_t i = 0; i < n; ++i) {
    EXPECT_TRUE(detector[i] == 0 || detector[i] == 255);
    same += detector[i] == b.data[i];
  }
  // Integer form of a 97% share: of the 240 x 220 = 52800 pixels at least 51216 must agree, so up
  // to 1584 may differ.
  EXPECT_GE(same * 100, n * 97);
  free_minutiae(minutiae);
  for (void* p : {static_cast<void*>(q), static_cast<void*>(d), static_cast<void*>(lc), static_cast<void*>(lf),
                  static_cast<void*>(hc), static_cast<void*>(detector)}) {
    std::free(p);
  }
}

TEST(Fatalerr, WritesOneTwoOrThreePartsAndReturns) {
  struct Case {
    const char* s1;
    const char* s2;
    const char* s3;
    const char* line;
  };
  // A null second part ends the message, so a third part after it is dropped. A null first part
  // prints as empty text.
  const Case cases[] = {
      {"read", nullptr, nullptr, "ERROR: read\n"},
      {"read", "pnn_tmat.bin", nullptr, "ERROR: read: pnn_tmat.bin\n"},
      {"read", "pnn_tmat.bin", "short file", "ERROR: read: pnn_tmat.bin: short file\n"},
      {"read", nullptr, "ignored", "ERROR: read\n"},
      {nullptr, nullptr, nullptr, "ERROR: \n"},
  };
  for (const Case& c : cases) {
    // Both streams are captured before the call and read after it, which also shows that fatalerr
    // returns to its caller instead of ending the process.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fatalerr(c.s1, c.s2, c.s3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);  // the library's console
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

}  // namespace
