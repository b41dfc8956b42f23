// The display exports with the library's own context parts.
#include <gtest/gtest.h>

#include <vector>

#include "DisplayPictures.h"
#include "dactyra.h"
#include "ovgdi.h"
#include "support/grey_bitmap.h"
#include "support/test_data.h"

namespace {

using dactyra::test::GreyPrint;
using dactyra::test::minutiaAt;
using dactyra::test::Picture;
using dactyra::test::readGreyBitmap;
using dactyra::test::templateBytes;

// Both colours have unequal bytes, so on a grey picture their pixels are counted by both count and
// coloured.
constexpr COLORREF kDot = 0x0000C0;
constexpr COLORREF kMatched = 0x00C0C0;
constexpr COLORREF kNone = OV_COLOR_NONE;

// Puts back the six colours that the default-colour checks below count on. As ASSERT_EQ needs a
// void function, a failure here ends only this helper and not the test that called it.
void defaultColours() {
  ASSERT_EQ(OvSetBiometricDisplayColors(0xFF0000, 0xFF00FF, 0x00FF00, 0xFF00FF, 0x0000FF, 0xFF00FF), 0);
}

// Runs without the fixture, so OvInitialize has not been called by this test. The pointers passed
// are null as well, which shows that the missing initialisation is reported ahead of them.
TEST(DisplayExportsUninitialised, DrawingNeedsTheLibraryButColoursDoNot) {
  unsigned char rgb[3];
  HBITMAP bitmap = nullptr;
  EXPECT_EQ(OvBiometricDisplayRaw(nullptr, nullptr, 1, 1, 500, rgb, -1), OV_NOT_INITIALISED);
  EXPECT_EQ(OvBiometricDisplay(nullptr, nullptr, 1, 1, 500, nullptr, &bitmap, 0), OV_NOT_INITIALISED);
  EXPECT_EQ(OvSetBiometricDisplayColors(1, 2, 3, 4, 5, 6), OV_SUCCESS);
  // There is no TearDown here to undo the six odd values just set, so the test restores the
  // colours itself.
  defaultColours();
}

// Starts and ends the library around each test and restores the colours, which belong to no
// context and would otherwise reach the next test in the same process.
class DisplayExportsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OvInitialize(), 0); }
  void TearDown() override {
    defaultColours();
    OvFinalize();
  }

  // The two points lie well apart and away from the borders of the 100 by 80 image, so their dots
  // neither overlap nor get cut off. The exact pixel counts below depend on that.
  std::vector<unsigned char> templ = templateBytes({minutiaAt(30, 30), minutiaAt(60, 20, 90)});
  // A uniform grey image has no coloured pixel of its own, so whatever Picture::coloured finds was
  // drawn.
  std::vector<unsigned char> pixels = std::vector<unsigned char>(100 * 80, 128);
};

TEST_F(DisplayExportsTest, NullPointersAreRefused) {
  Picture picture(100, 80);
  HBITMAP bitmap = nullptr;
  EXPECT_EQ(OvBiometricDisplayRaw(nullptr, pixels.data(), 100, 80, 500, picture.data(), -1), OV_NULL_POINTER);
  EXPECT_EQ(OvBiometricDisplayRaw(templ.data(), nullptr, 100, 80, 500, picture.data(), -1), OV_NULL_POINTER);
  EXPECT_EQ(OvBiometricDisplayRaw(templ.data(), pixels.data(), 100, 80, 500, nullptr, -1), OV_NULL_POINTER);
  EXPECT_EQ(OvBiometricDisplay(nullptr, pixels.data(), 100, 80, 500, nullptr, &bitmap, -1), OV_NULL_POINTER);
  EXPECT_EQ(OvBiometricDisplay(templ.data(), nullptr, 100, 80, 500, nullptr, &bitmap, -1), OV_NULL_POINTER);
  EXPECT_EQ(OvBiometricDisplay(templ.data(), pixels.data(), 100, 80, 500, nullptr, nullptr, -1), OV_NULL_POINTER);
  // A null pointer is reported before an unknown context.
  EXPECT_EQ(OvBiometricDisplayRaw(templ.data(), pixels.data(), 100, 80, 500, nullptr, 5), OV_NULL_POINTER);
}

TEST_F(DisplayExportsTest, ContextsAreLookedUpExceptMinusOne) {
  Picture picture(100, 80);
  HBITMAP bitmap = nullptr;
  for (int context : {5, 31, 32, -2, 1000})
    EXPECT_EQ(OvBiometricDisplayRaw(templ.data(), pixels.data(), 100, 80, 500, picture.data(), context),
              OV_INVALID_CONTEXT)
        << context;
  // The device context is null here and the answer is still OV_INVALID_CONTEXT, so a null device
  // context is not reported as a null pointer.
  EXPECT_EQ(OvBiometricDisplay(templ.data(), pixels.data(), 100, 80, 500, nullptr, &bitmap, 5),
            OV_INVALID_CONTEXT);
  EXPECT_EQ(OvBiometricDisplayRaw(templ.data(), pixels.data(), 100, 80, 500, picture.data(), -1), 0);
  EXPECT_GT(picture.coloured(), 0);
}

TEST_F(DisplayExportsTest, ResolutionZeroIsRefusedAndTheBufferLeftAlone) {
  // The fill of 0xA5 makes an untouched buffer recognisable: its three equal bytes count as grey,
  // while a copied image would turn pixel (0, 0) into 0x808080.
  Picture picture(100, 80, 0xA5);
  EXPECT_EQ(OvBiometricDisplayRaw(templ.data(), pixels.data(), 100, 80, 0, picture.data(), -1), OV_NULL_POINTER);
  EXPECT_EQ(picture.coloured(), 0);
  EXPECT_EQ(picture.at(0, 0), 0xA5A5A5u);
}

TEST_F(DisplayExportsTest, ColoursPersistAcrossCallsAndContexts) {
  int other = -1;
  ASSERT_EQ(OvCreateContext(&other), 0);
  // Only the first colour is drawn, which makes the dots the sole coloured pixels. The colours are
  // set once, before the loop, so the second picture shows that they last beyond one call.
  ASSERT_EQ(OvSetBiometricDisplayColors(kDot, kNone, kNone, kNone, kNone, kNone), 0);
  for (int call = 0; call < 2; ++call) {
    Picture picture(100, 80);
    const int result = OvBiometricDisplayRaw(templ.data(), pixels.data(), 100, 80, 500, picture.data(),
                                             call == 0 ? -1 : other);
    // Context -1 asks for no match result and returns 0. The new context has matched nothing, so
    // it returns OV_NO_MATCH_RESULT, yet the raw buffer still receives the full drawing.
    EXPECT_EQ(result, call == 0 ? 0 : OV_NO_MATCH_RESULT);
    // A dot covers 49 pixels, so two separate dots give 98. The equal total from coloured proves
    // that no stroke or edge was drawn beside them.
    EXPECT_EQ(picture.count(kDot), 2 * 49) << call;
    EXPECT_EQ(picture.coloured(), 2 * 49) << call;
  }
}

TEST_F(DisplayExportsTest, BitmapOfTheDrawingIsSelectedIntoTheDeviceContext) {
  HDC dc = OvGdiCreateDC();
  HBITMAP bitmap = nullptr;
  // The grey input has no row padding, 101 bytes per row; only the rows of the resulting bitmap
  // are rounded up to a multiple of 4.
  const std::vector<unsigned char> odd(101 * 80, 128);  // rows of 303 bytes, padded to 304
  ASSERT_EQ(OvBiometricDisplay(templ.data(), odd.data(), 101, 80, 500, dc, &bitmap, -1), 0);
  ASSERT_NE(bitmap, nullptr);
  OvGdiBitmapInfoHeader header{};
  ASSERT_EQ(OvGdiGetHeader(bitmap, &header), 0);
  EXPECT_EQ(header.biBitCount, 24);
  EXPECT_EQ(header.biWidth, 101);
  EXPECT_EQ(header.biHeight, 80);
  EXPECT_EQ(OvGdiGetStride(bitmap), 304);
  EXPECT_EQ(OvGdiGetSelectedBitmap(dc), bitmap);
  // The bitmap handed out through the pointer is the caller's to delete, separately from the
  // device context.
  OvGdiDeleteBitmap(bitmap);
  OvGdiDeleteDC(dc);
}

// Real prints: the first two impressions of one finger, and another finger.
class DisplayOfRealPrintsTest : public DisplayExportsTest {
 protected:
  std::vector<unsigned char> extract(const GreyPrint& print) {
    std::vector<unsigned char> out(64 * 1024);
    // The size goes in as the capacity of the buffer, 65536, and comes back as the length of the
    // template, to which the vector is then cut.
    int size = static_cast<int>(out.size());
    // EXPECT is used because the ASSERT macros cannot return from a function that yields a value.
    EXPECT_GE(OvExtract(print.pixels.data(), print.width, print.height, 500, out.data(), &size, 0), 0);
    out.resize(static_cast<size_t>(size));
    return out;
  }
  // Draws with context 0, the one that extract and the matching calls below use, so the picture
  // reflects whatever that context matched last.
  int display(const std::vector<unsigned char>& t, const GreyPrint& print, Picture& picture) {
    return OvBiometricDisplayRaw(t.data(), print.pixels.data(), print.width, print.height, 500,
                                 picture.data(), 0);
  }
};

TEST_F(DisplayOfRealPrintsTest, ContextThatOnlyExtractedDrawsTheTemplateAndNoBitmap) {
  DACTYRA_REQUIRE_DATA(path, "fvc2002_db1_b/101_1.bmp");
  const GreyPrint print = readGreyBitmap(path);
  ASSERT_FALSE(print.pixels.empty());
  const auto t = extract(print);
  Picture picture(print.width, print.height);
  EXPECT_EQ(display(t, print, picture), OV_NO_MATCH_RESULT);
  EXPECT_GT(picture.count(0xFF0000), 0);
  // By default 0xFF00FF is the second, fourth and sixth colour, so a count of zero rules out all
  // three kinds of matched marks at once.
  EXPECT_EQ(picture.count(0xFF00FF), 0);

  HDC dc = OvGdiCreateDC();
  // A made-up handle that is never used as a bitmap. Starting from null could not tell a handle
  // left alone from one set to null.
  HBITMAP bitmap = reinterpret_cast<HBITMAP>(0x77);
  // The same return code means different things for the two exports: the raw one has drawn the
  // template, while this one leaves both the handle and the device context unchanged.
  EXPECT_EQ(OvBiometricDisplay(t.data(), print.pixels.data(), print.width, print.height, 500, dc,
                               &bitmap, 0),
            OV_NO_MATCH_RESULT);
  EXPECT_EQ(bitmap, reinterpret_cast<HBITMAP>(0x77));
  EXPECT_EQ(OvGdiGetSelectedBitmap(dc), nullptr);
  OvGdiDeleteDC(dc);
}

TEST_F(DisplayOfRealPrintsTest, GenuinePairShowsMoreMatchedMinutiaeThanAnImpostor) {
  DACTYRA_REQUIRE_DATA(first, "fvc2002_db1_b/101_1.bmp");
  DACTYRA_REQUIRE_DATA(second, "fvc2002_db1_b/101_2.bmp");
  DACTYRA_REQUIRE_DATA(stranger, "fvc2002_db1_b/105_1.bmp");
  const GreyPrint query = readGreyBitmap(first);
  const auto q = extract(query);
  const auto genuine = extract(readGreyBitmap(second));
  const auto impostor = extract(readGreyBitmap(stranger));
  // With strokes and edges off, a picture holds nothing but dots, in kMatched for paired minutiae
  // and in kDot for the others.
  ASSERT_EQ(OvSetBiometricDisplayColors(kDot, kMatched, kNone, kNone, kNone, kNone), 0);

  int score = 0;
  ASSERT_EQ(OvVerify(q.data(), genuine.data(), &score, 0), 1);
  Picture matched(query.width, query.height);
  // The picture has to be drawn before the next OvVerify, because that call replaces the result
  // held by context 0.
  ASSERT_EQ(display(q, query, matched), 0);

  ASSERT_EQ(OvVerify(q.data(), impostor.data(), &score, 0), 0);
  Picture unmatched(query.width, query.height);
  // Returns 0 although the prints did not match: a negative decision is still a result to draw
  // from, unlike a context that has only extracted.
  ASSERT_EQ(display(q, query, unmatched), 0);

  // 8 * 49 = 392 pixels, the area of eight whole dots that do not overlap.
  EXPECT_GE(matched.count(kMatched), 8 * 49);
  EXPECT_LT(unmatched.count(kMatched), matched.count(kMatched));
  // Every minutia has its dot in one of the two colours.
  EXPECT_EQ(matched.count(kMatched) + matched.count(kDot), unmatched.count(kMatched) + unmatched.count(kDot));
}

TEST_F(DisplayOfRealPrintsTest, IdentificationShowsThePairsOfTheLastCandidate) {
  DACTYRA_REQUIRE_DATA(first, "fvc2002_db1_b/101_1.bmp");
  DACTYRA_REQUIRE_DATA(second, "fvc2002_db1_b/101_2.bmp");
  const GreyPrint query = readGreyBitmap(first);
  const auto q = extract(query);
  const auto genuine = extract(readGreyBitmap(second));
  ASSERT_EQ(OvSetBiometricDisplayColors(kDot, kMatched, kNone, kNone, kNone, kNone), 0);
  int score = 0;
  // Sets the query for context 0, so OvIdentify below takes only the candidate. The display must
  // be given the same query template, since the pairs refer to its minutiae.
  ASSERT_EQ(OvIdentifyPrepare(q.data(), 0), 0);
  ASSERT_EQ(OvIdentify(genuine.data(), &score, 0), 1);
  Picture picture(query.width, query.height);
  ASSERT_EQ(display(q, query, picture), 0);
  EXPECT_GE(picture.count(kMatched), 8 * 49);
}

}  // namespace
