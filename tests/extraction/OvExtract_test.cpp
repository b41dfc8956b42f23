// Extraction through the library's exports, on synthetic prints whose
// minutiae are known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dactyra.h"
#include "extraction/MinutiaConversion.h"
#include "support/synthetic_print.h"

namespace {

using dactyra::test::KnownMinutia;
using dactyra::test::SyntheticPrint;

struct Found {
  int x, y, angle;
};

// Minutiae of a format 1 record: 7 bytes each after a 4-byte header.
std::vector<Found> format1_minutiae(const std::vector<unsigned char>& f1) {
  std::vector<Found> out;
  // The count sits in a single byte, so at most 255 minutiae are read, up to byte 4 + 7 * 255 =
  // 1789. Nothing here checks the length, so the caller's buffer must reach that far.
  for (int i = 0; i < f1[3]; ++i) {
    const unsigned char* m = &f1[4 + 7 * i];
    // Coordinates and angle are 16-bit values with the low byte first: bytes 0x2C, 0x01 give 44 +
    // 256 = 300. Byte 4 of the entry is skipped.
    out.push_back({m[0] | (m[1] << 8), m[2] | (m[3] << 8), m[5] | (m[6] << 8)});
  }
  return out;
}

// Smallest turn between two angles in degrees, 0 to 180. The wrap matters near zero: 350 and 10
// differ by 340, which becomes 360 - 340 = 20.
int angle_gap(int a, int b) {
  const int d = std::abs(a - b) % 360;
  return d > 180 ? 360 - d : d;
}

// Share of the true minutiae (at 500 dpi) with a found one within 8 pixels
// and 30 degrees.
double recall(const std::vector<KnownMinutia>& truth, const std::vector<Found>& found) {
  int hits = 0;
  for (const KnownMinutia& t : truth) {
    const int angle = detector_direction_to_degrees(t.direction, 32);
    for (const Found& f : found)
      if (std::hypot(f.x - t.x, f.y - t.y) <= 8 && angle_gap(f.angle, angle) <= 30) {
        ++hits;
        // Stops at the first match so a true minutia counts once, however many found ones crowd
        // around it. A found one may still serve several true ones.
        break;
      }
  }
  // An empty truth gives 0 instead of dividing by zero, so a print without minutiae fails the
  // recall checks.
  return truth.empty() ? 0 : static_cast<double>(hits) / truth.size();
}

// Halves (block means) or doubles (pixel copies) an image.
std::vector<unsigned char> rescale(const SyntheticPrint& p, bool doubled) {
  if (doubled) {
    std::vector<unsigned char> out(static_cast<size_t>(p.width) * p.height * 4);
    // Integer division sends columns 2x and 2x + 1 back to source column x, and rows likewise, so
    // a source pixel becomes a 2 x 2 block.
    for (int y = 0; y < 2 * p.height; ++y)
      for (int x = 0; x < 2 * p.width; ++x) out[static_cast<size_t>(y) * 2 * p.width + x] = p.at(x / 2, y / 2);
    return out;
  }
  // An odd last row or column is dropped, which keeps the 2 x 2 reads below inside the image.
  std::vector<unsigned char> out(static_cast<size_t>(p.width / 2) * (p.height / 2));
  for (int y = 0; y < p.height / 2; ++y)
    for (int x = 0; x < p.width / 2; ++x)
      out[static_cast<size_t>(y) * (p.width / 2) + x] = static_cast<unsigned char>(
          (p.at(2 * x, 2 * y) + p.at(2 * x + 1, 2 * y) + p.at(2 * x, 2 * y + 1) + p.at(2 * x + 1, 2 * y + 1)) / 4);
  return out;
}

class OvExtractExports : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no export is called on a library that
  // did not start.
  void SetUp() override { ASSERT_EQ(OvInitialize(), 0); }
  void TearDown() override { OvFinalize(); }

  // Extracts in ISO form, then reads the result back in format 1 through the
  // converter.
  int extract(const unsigned char* pixels, int width, int height, int dpi, std::vector<Found>* found) {
    std::vector<unsigned char> iso(65536), f1(65536);
    int size = static_cast<int>(iso.size());
    const int quality = OvExtractEx(pixels, width, height, dpi, iso.data(), &size, 0, OV_FORMAT_ISO_19794_2);
    // A refusal is handed back as it is and leaves *found untouched, so callers check the result
    // before reading it.
    if (quality < 0) return quality;
    int f1Size = static_cast<int>(f1.size());
    // EXPECT is used because gtest's ASSERT macros cannot return from a function that yields a
    // value.
    EXPECT_EQ(OvConvertTemplate(iso.data(), f1.data(), &f1Size, 0, OV_FORMAT_1), 0);
    *found = format1_minutiae(f1);
    return quality;
  }

  // gtest builds a new fixture object for each test, so every test starts from a print made with
  // these same arguments.
  SyntheticPrint print_ = dactyra::test::make_random_minutiae_print(400, 400, 30, 16, 80, 7);
};

TEST_F(OvExtractExports, SyntheticPrintGivesItsMinutiaeAtGoodQuality) {
  std::vector<Found> found;
  ASSERT_EQ(extract(print_.data(), print_.width, print_.height, 500, &found), 2);
  // Guards the share below against a print with too few minutiae: with 12, one miss gives 11/12 =
  // 0.917 and passes, two give 0.833 and fail.
  ASSERT_GE(print_.minutiae.size(), 12u);
  const double share = recall(print_.minutiae, found);
  RecordProperty("recall", std::to_string(share));
  RecordProperty("found", std::to_string(found.size()));
  EXPECT_GE(share, 0.9);
}

// Positions must come back in 500 dpi pixels whatever the input resolution, since the truth is not
// rescaled. A minutia at (100, 80) lies at (50, 40) in the half-size image and must still be
// reported near (100, 80).
TEST_F(OvExtractExports, SamePrintAtOtherResolutionsLandsOnTheScaledTruth) {
  std::vector<Found> found;
  const auto half = rescale(print_, false);
  ASSERT_GE(extract(half.data(), print_.width / 2, print_.height / 2, 250, &found), 1);
  RecordProperty("recall_250", std::to_string(recall(print_.minutiae, found)));
  EXPECT_GE(recall(print_.minutiae, found), 0.9) << "250 dpi";
  const auto doubled = rescale(print_, true);
  ASSERT_GE(extract(doubled.data(), print_.width * 2, print_.height * 2, 1000, &found), 1);
  RecordProperty("recall_1000", std::to_string(recall(print_.minutiae, found)));
  EXPECT_GE(recall(print_.minutiae, found), 0.9) << "1000 dpi";
}

TEST_F(OvExtractExports, BlankImageIsTooLowInQuality) {
  const SyntheticPrint blank = dactyra::test::make_blank(300, 300);
  std::vector<unsigned char> templ(4096);
  int size = static_cast<int>(templ.size());
  EXPECT_EQ(OvExtract(blank.pixels.data(), 300, 300, 500, templ.data(), &size, 0), OV_LOW_QUALITY);
}

TEST_F(OvExtractExports, RefusedImagesAndFormats) {
  std::vector<unsigned char> templ(65536);
  int size = static_cast<int>(templ.size());
  EXPECT_EQ(OvExtract(print_.data(), print_.width, print_.height, 49, templ.data(), &size, 0), OV_IMAGE_REFUSED);
  EXPECT_EQ(OvExtract(print_.data(), 19, print_.height, 500, templ.data(), &size, 0), OV_IMAGE_REFUSED);
  // The size argument carries the buffer's capacity into the call, so a small number stands in for
  // a small buffer although templ itself is large.
  size = 8;
  EXPECT_EQ(OvExtract(print_.data(), print_.width, print_.height, 500, templ.data(), &size, 0),
            OV_BUFFER_TOO_SMALL);
  // Full capacity is restored first, otherwise the unknown format would be tested together with a
  // buffer that is too small.
  size = static_cast<int>(templ.size());
  EXPECT_EQ(OvExtractEx(print_.data(), print_.width, print_.height, 500, templ.data(), &size, 0, 7),
            OV_UNKNOWN_FORMAT);
}

}  // namespace
