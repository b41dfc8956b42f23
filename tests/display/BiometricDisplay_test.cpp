#include "display/BiometricDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "DisplayPictures.h"
#include "matching/ResultadoComparacao.h"
#include "ovgdi.h"
#include "templates/OvTemplate.h"

namespace {

using dactyra::test::minutiaAt;
using dactyra::test::Picture;
using dactyra::test::templateBytes;

constexpr COLORREF kNone = OV_COLOR_NONE;
constexpr COLORREF kDot = 0x0000C0;
constexpr COLORREF kStroke = 0x00C000;
constexpr COLORREF kEdge = 0xC00000;
constexpr COLORREF kMatchedDot = 0x102030;
constexpr COLORREF kMatchedStroke = 0x405060;
constexpr COLORREF kMatchedEdge = 0x708090;
constexpr unsigned char kGrey = 100;
constexpr COLORREF kGreyColour = 0x646464;

// A display with chosen colours, drawing over a flat grey image.
class DisplayTest : public ::testing::Test {
 protected:
  void colours(COLORREF dot, COLORREF edge, COLORREF stroke, COLORREF matchedDot = kNone,
               COLORREF matchedEdge = kNone, COLORREF matchedStroke = kNone) {
    display.setColors(dot, matchedDot, edge, matchedEdge, stroke, matchedStroke);
  }

  int render(const std::vector<unsigned char>& templ, Picture& picture, int resolution = 500,
             const LastMatch* match = nullptr) {
    grey.assign(static_cast<size_t>(picture.width()) * picture.height(), kGrey);
    return display.render(match, templ.data(), grey.data(), picture.width(), picture.height(),
                          resolution, picture.data());
  }

  BiometricDisplay display;
  std::vector<unsigned char> grey;
};

TEST(DisplayPrimitives, DiscOfRadiusFourCoversFortyNinePixels) {
  Picture picture(20, 20);
  BiometricDisplay::fillDisc(picture.data(), 20, 20, 10, 10, 4, kDot);
  EXPECT_EQ(picture.count(kDot), 49);
}

TEST(DisplayPrimitives, WritesBlueGreenRedBytes) {
  Picture picture(2, 1);
  BiometricDisplay::drawPixel(picture.data(), 1, 0, 2, 1, 0x00112233);
  EXPECT_EQ(picture.bytes(), (std::vector<unsigned char>{0, 0, 0, 0x11, 0x22, 0x33}));
}

TEST(DisplayPrimitives, LineWithCoincidentEndsDrawsOnePixel) {
  Picture picture(10, 10);
  BiometricDisplay::drawLine(picture.data(), 10, 10, 4, 5, 4, 5, kEdge);
  EXPECT_EQ(picture.count(kEdge), 1);
  EXPECT_EQ(picture.at(4, 5), kEdge);
}

TEST(DisplayPrimitives, LinesStepAlongTheirLongerAxis) {
  Picture flat(20, 20), steep(20, 20);
  BiometricDisplay::drawLine(flat.data(), 20, 20, 2, 3, 12, 7, kEdge);
  BiometricDisplay::drawLine(steep.data(), 20, 20, 5, 1, 8, 15, kEdge);
  EXPECT_EQ(flat.count(kEdge), 11);
  EXPECT_EQ(steep.count(kEdge), 15);
  EXPECT_EQ(flat.at(2, 3), kEdge);
  EXPECT_EQ(flat.at(12, 7), kEdge);
  EXPECT_EQ(steep.at(8, 15), kEdge);
}

TEST(DisplayPrimitives, CircleOfRadiusZeroIsItsCentre) {
  Picture picture(5, 5);
  BiometricDisplay::drawCircle(picture.data(), 5, 5, 2, 2, 0, kStroke);
  EXPECT_EQ(picture.count(kStroke), 1);
  BiometricDisplay::drawCircle(picture.data(), 5, 5, 2, 2, 2, kStroke);
  EXPECT_EQ(picture.at(4, 2), kStroke);
  EXPECT_EQ(picture.at(2, 0), kStroke);
  EXPECT_EQ(picture.at(3, 3), 0u);  // inside the ring stays untouched
}

// Shapes across or beyond every border write inside the buffer only (the
// address sanitizer run checks the bytes next to it).
TEST(DisplayPrimitives, EveryShapeIsClippedAtEveryBorder) {
  const int points[][2] = {{0, 0}, {-3, -3}, {9, 0}, {0, 9}, {9, 9}, {12, 4}, {4, -6}, {-100000, 5}};
  for (const auto& p : points) {
    std::vector<unsigned char> buffer(3 * 10 * 10 + 6, 0xEE);
    unsigned char* picture = buffer.data() + 3;
    BiometricDisplay::fillDisc(picture, 10, 10, p[0], p[1], 4, kDot);
    BiometricDisplay::drawCircle(picture, 10, 10, p[0], p[1], 4, kDot);
    BiometricDisplay::drawLine(picture, 10, 10, p[0], p[1], 5, 5, kDot);
    BiometricDisplay::drawLine(picture, 10, 10, p[0], p[1], 200000, -7, kDot);
    for (int i : {0, 1, 2, 303, 304, 305}) EXPECT_EQ(buffer[i], 0xEE) << p[0] << "," << p[1];
  }
}

TEST(DisplayMapping, ScalesToTheResolutionAndCentresWideImages) {
  struct Case {
    int v, side, resolution, expected;
  };
  const Case cases[] = {
      {123, 500, 500, 123},    // the 500 x 500 frame maps one to one
      {123, 1000, 1000, 246},  // twice the resolution, twice the coordinates
      {123, 300, 1000, 246},
      {100, 640, 500, 170},    // 640 wide at 500 dpi: x + 70
      {100, 480, 500, 100},    // 480 high: y unchanged
      {100, 388, 500, 100},
      {100, 560, 569, 113},    // 560 high at 569 dpi is under 500 at 500 dpi
      {100, 1200, 1000, 300},  // 600 at 500 dpi: + 600 - 500
  };
  for (const Case& c : cases)
    EXPECT_EQ(BiometricDisplay::mapCoordinate(c.v, c.side, c.resolution), c.expected)
        << c.v << " on " << c.side << " at " << c.resolution;
}

TEST_F(DisplayTest, DotOfAMinutiaHasRadiusFourAt500Dpi) {
  colours(kDot, kNone, kNone);
  Picture picture(500, 500);
  ASSERT_EQ(render(templateBytes({minutiaAt(100, 200)}), picture), 0);
  EXPECT_EQ(picture.count(kDot), 49);
  EXPECT_EQ(picture.at(104, 200), kDot);
  EXPECT_EQ(picture.at(105, 200), kGreyColour);
}

TEST_F(DisplayTest, AtTwiceTheResolutionPositionsAndSizesDouble) {
  colours(kDot, kNone, kNone);
  Picture picture(300, 300);
  ASSERT_EQ(render(templateBytes({minutiaAt(50, 60)}), picture, 1000), 0);
  EXPECT_EQ(picture.at(108, 120), kDot);  // radius 8 around (100, 120)
  EXPECT_EQ(picture.at(109, 120), kGreyColour);
  EXPECT_EQ(picture.at(100, 112), kDot);
}

TEST_F(DisplayTest, WideImageShiftsMinutiaeToTheMiddle) {
  colours(kDot, kNone, kNone);
  Picture picture(640, 480);
  ASSERT_EQ(render(templateBytes({minutiaAt(100, 100)}), picture), 0);
  EXPECT_EQ(picture.at(170, 100), kDot);
  EXPECT_EQ(picture.at(170, 104), kDot);
  EXPECT_EQ(picture.at(170, 105), kGreyColour);
}

// The stroke is 13 pixels long, rounded half up before truncation toward
// zero, so it reaches one pixel less to the left and downward; its end disc
// has radius 2.
TEST_F(DisplayTest, StrokeEndsFollowTheDirectionWithAsymmetricRounding) {
  struct Case {
    int angle;
    int endX, endY;  // stroke end relative to the minutia
    int stepX, stepY;  // one pixel further out
  };
  const Case cases[] = {
      {0, 13, 0, 1, 0}, {90, 0, -13, 0, -1}, {180, -12, 0, -1, 0}, {270, 0, 12, 0, 1}};
  colours(kNone, kNone, kStroke);
  for (const Case& c : cases) {
    Picture picture(500, 500);
    ASSERT_EQ(render(templateBytes({minutiaAt(250, 250, c.angle)}), picture), 0);
    const int ex = 250 + c.endX, ey = 250 + c.endY;
    EXPECT_EQ(picture.at(ex, ey), kStroke) << c.angle;
    EXPECT_EQ(picture.at(ex + 2 * c.stepX, ey + 2 * c.stepY), kStroke) << c.angle;
    EXPECT_EQ(picture.at(ex + 3 * c.stepX, ey + 3 * c.stepY), kGreyColour) << c.angle;
    EXPECT_EQ(picture.at(250 - 4 * c.stepX, 250 - 4 * c.stepY), kStroke) << c.angle;  // ring
    EXPECT_EQ(picture.at(250 - 3 * c.stepX, 250 - 3 * c.stepY), kGreyColour) << c.angle;
  }
}

TEST_F(DisplayTest, AllColoursOffGiveTheGreyImage) {
  colours(kNone, kNone, kNone, kNone, kNone, kNone);
  Picture picture(388, 374);
  const auto templ = templateBytes({minutiaAt(50, 50), minutiaAt(200, 90, 45), minutiaAt(120, 300)});
  grey.resize(388 * 374);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<unsigned char>(i * 7);
  ASSERT_EQ(display.render(nullptr, templ.data(), grey.data(), 388, 374, 500, picture.data()), 0);
  for (size_t i = 0; i < grey.size(); ++i) {
    ASSERT_EQ(picture.bytes()[3 * i], grey[i]);
    ASSERT_EQ(picture.bytes()[3 * i + 2], grey[i]);
  }
}

TEST_F(DisplayTest, EdgesJoinTheirMinutiaeAndRecordsNamingAbsentOnesAreRefused) {
  colours(kNone, kEdge, kNone);
  TemplateEdge joined, dangling;
  joined.a = 0;
  joined.b = 1;
  dangling.a = 1;
  dangling.b = 7;
  Picture picture(500, 500);
  ASSERT_EQ(render(templateBytes({minutiaAt(100, 100), minutiaAt(140, 100)}, {joined}), picture), 0);
  EXPECT_EQ(picture.count(kEdge), 41);
  // A record naming a minutia it does not hold is refused, nothing drawn.
  OvTemplate tpl(256, 1024);
  const TemplateMinutia held[] = {minutiaAt(100, 100), minutiaAt(140, 100)};
  const TemplateEdge edges[] = {joined, dangling};
  tpl.setFromArrays(held, edges, 2, 2);
  std::vector<unsigned char> raw(4096);
  ASSERT_NE(tpl.serializa(raw.data(), static_cast<int>(raw.size())), nullptr);
  Picture again(500, 500);
  EXPECT_EQ(render(raw, again), OV_TEMPLATE_REJECTED);
  EXPECT_EQ(again.count(kEdge), 0);
}

TEST_F(DisplayTest, UnreadableTemplateLeavesTheBufferUntouched) {
  std::vector<unsigned char> garbage(64, 0x5C);
  const auto good = templateBytes({minutiaAt(10, 10), minutiaAt(60, 80), minutiaAt(90, 20)});
  Picture picture(50, 40, 0xA5);
  const std::vector<unsigned char> sentinel = picture.bytes();
  EXPECT_EQ(render(garbage, picture), OV_TEMPLATE_REJECTED);
  EXPECT_EQ(picture.bytes(), sentinel);
  // A record cut short, read with its length known.
  grey.assign(50 * 40, kGrey);
  EXPECT_EQ(display.render(nullptr, good.data(), grey.data(), 50, 40, 500, picture.data(),
                           good.size() / 2),
            OV_TEMPLATE_REJECTED);
  EXPECT_EQ(picture.bytes(), sentinel);
}

TEST_F(DisplayTest, PictureSizesAndResolutionsOutOfRangeAreRefusedUntouched) {
  const auto templ = templateBytes({minutiaAt(10, 10)});
  struct Case {
    int width, height, resolution;
  };
  const Case cases[] = {{8, 8, 0},     {8, 8, -500},  {0, 8, 500},        {8, 0, 500},
                        {-8, 8, 500},  {8, 8, 10001}, {40000, 20000, 500}, {8, -1, 500}};
  std::vector<unsigned char> out(64 * 3, 0xA5), pixels(64, kGrey);
  for (const Case& c : cases) {
    EXPECT_EQ(display.render(nullptr, templ.data(), pixels.data(), c.width, c.height,
                             c.resolution, out.data()),
              OV_NULL_POINTER)
        << c.width << "x" << c.height << " at " << c.resolution;
    EXPECT_EQ(out, std::vector<unsigned char>(64 * 3, 0xA5));
  }
}

TEST_F(DisplayTest, ColoursPersistUntilChanged) {
  EXPECT_EQ(display.colors().minutiaeColor, 0xFF0000u);
  EXPECT_EQ(display.colors().matchedSegmentsColor, 0xFF00FFu);
  EXPECT_EQ(display.colors().directionsColor, 0x0000FFu);
  colours(1, 3, 5, 2, 4, 6);
  const DisplayColors c = display.colors();
  EXPECT_EQ(c.minutiaeColor, 1u);
  EXPECT_EQ(c.matchedMinutiaeColor, 2u);
  EXPECT_EQ(c.segmentsColor, 3u);
  EXPECT_EQ(c.matchedSegmentsColor, 4u);
  EXPECT_EQ(c.directionsColor, 5u);
  EXPECT_EQ(c.matchedDirectionsColor, 6u);
}

class DisplayMatchesTest : public DisplayTest {
 protected:
  void SetUp() override {
    colours(kDot, kNone, kStroke, kMatchedDot, kMatchedEdge, kMatchedStroke);
    std::fill(std::begin(block.values), std::end(block.values), -1);
  }
  // A last match that paired the first `minutiae` and `segments` entries of
  // the block.
  LastMatch matched(int minutiae, int segments,
                    MatchOperation operation = MatchOperation::kVerification) const {
    return LastMatch{operation, MatchedPairs{block.values, minutiae, segments}};
  }

  ResultadoComparacao block;
  // Five minutiae along a row, 40 pixels apart, pointing right; the dots are
  // looked at below their centres, clear of stroke and ring.
  std::vector<unsigned char> probe = templateBytes(
      {minutiaAt(50, 100), minutiaAt(90, 100), minutiaAt(130, 100), minutiaAt(170, 100),
       minutiaAt(210, 100)});
};

TEST_F(DisplayMatchesTest, OnlyAVerificationOrAnIdentificationDrawsItsPairs) {
  block.probeMinutiae()[0] = 4;
  const struct {
    MatchOperation operation;
    int result, matchedDots;
  } cases[] = {{MatchOperation::kNone, OV_NO_MATCH_RESULT, 0},
               {MatchOperation::kVerification, 0, 1},
               {MatchOperation::kIdentification, 0, 1}};
  for (const auto& c : cases) {
    Picture picture(300, 200);
    const LastMatch match = matched(1, 0, c.operation);
    EXPECT_EQ(render(probe, picture, 500, &match), c.result);
    EXPECT_EQ(picture.at(50, 102), kDot);  // the template drawing is there in every case
    EXPECT_EQ(picture.at(210, 102), c.matchedDots ? kMatchedDot : kDot);
  }
}

TEST_F(DisplayMatchesTest, MatchedColoursGoOnlyToTheListedProbeMinutiae) {
  int32_t* listed = block.probeMinutiae();
  listed[0] = 3;
  listed[1] = -1;  // no minutia: skipped
  listed[2] = 1;
  listed[3] = 5;   // beyond the template: skipped
  listed[4] = 4;   // beyond the matched count: not drawn
  const LastMatch match = matched(4, 0);
  Picture picture(300, 200);
  ASSERT_EQ(render(probe, picture, 500, &match), 0);
  EXPECT_EQ(picture.at(90, 102), kMatchedDot);
  EXPECT_EQ(picture.at(170, 102), kMatchedDot);
  EXPECT_EQ(picture.at(50, 102), kDot);
  EXPECT_EQ(picture.at(130, 102), kDot);
  EXPECT_EQ(picture.at(210, 102), kDot);
  EXPECT_EQ(picture.at(90 + 13, 100), kMatchedStroke);
  EXPECT_EQ(picture.at(210 + 13, 100), kStroke);
  // Dot, stroke and ring look alike on every minutia: two of five are matched.
  EXPECT_EQ(picture.count(kMatchedDot) * 3, picture.count(kDot) * 2);
}

TEST_F(DisplayMatchesTest, MatchedEdgesFromTheSegmentListSkipAbsentOnes) {
  TemplateEdge e01, e34;
  e01.a = 0;
  e01.b = 1;
  e34.a = 3;
  e34.b = 4;
  probe = templateBytes({minutiaAt(50, 100), minutiaAt(90, 100), minutiaAt(130, 100),
                         minutiaAt(170, 100), minutiaAt(210, 100)},
                        {e01, e34});
  OvTemplate read;
  ASSERT_NE(read.deserializa(probe.data()), nullptr);
  ASSERT_EQ(read.edgeCount(), 2);
  const int toLeft = read.edge(0).a + read.edge(0).b == 1 ? 0 : 1;
  int32_t* listed = block.probeSegments();
  listed[0] = -1;
  listed[1] = 2;  // no such edge
  listed[2] = toLeft;
  const LastMatch match = matched(0, 3);
  colours(kNone, kEdge, kNone, kNone, kMatchedEdge, kNone);
  Picture picture(300, 200);
  ASSERT_EQ(render(probe, picture, 500, &match), 0);
  EXPECT_EQ(picture.at(70, 100), kMatchedEdge);
  EXPECT_EQ(picture.at(190, 100), kEdge);
  EXPECT_EQ(picture.count(kMatchedEdge), 41);
}

TEST_F(DisplayMatchesTest, CountsBeyondTheBlockAreClampedToItsParts) {
  std::fill(block.probeMinutiae(), block.probeSegments(), 2);
  const LastMatch match = matched(1 << 30, 1 << 30);
  Picture picture(300, 200);
  ASSERT_EQ(render(probe, picture, 500, &match), 0);
  EXPECT_EQ(picture.at(130, 102), kMatchedDot);
  EXPECT_EQ(picture.at(50, 102), kDot);
}

TEST_F(DisplayMatchesTest, NoResultBlockDrawsNoMatches) {
  const LastMatch match{MatchOperation::kVerification, MatchedPairs{nullptr, 3, 3}};
  Picture picture(300, 200);
  EXPECT_EQ(render(probe, picture, 500, &match), 0);
  EXPECT_EQ(picture.count(kMatchedDot), 0);
  EXPECT_EQ(picture.at(50, 102), kDot);
}

class DisplayBitmapTest : public DisplayTest {
 protected:
  void TearDown() override { OvGdiDeleteDC(dc); }
  HDC dc = OvGdiCreateDC();
};

TEST_F(DisplayBitmapTest, BitmapIsBottomUpWithRowsPaddedToFourBytes) {
  colours(kNone, kNone, kNone);
  std::vector<unsigned char> pixels(5 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(10 + i);
  const auto templ = templateBytes({minutiaAt(1, 1)});
  HBITMAP bitmap = nullptr;
  ASSERT_EQ(display.renderToHandle(nullptr, templ.data(), pixels.data(), 5, 3, 500, dc, &bitmap), 0);
  ASSERT_NE(bitmap, nullptr);
  OvGdiBitmapInfoHeader header{};
  ASSERT_EQ(OvGdiGetHeader(bitmap, &header), 0);
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 5);
  EXPECT_EQ(header.biHeight, 3);
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 24);
  EXPECT_EQ(header.biCompression, 0u);
  EXPECT_EQ(OvGdiGetStride(bitmap), 16);
  EXPECT_EQ(OvGdiGetSelectedBitmap(dc), bitmap);
  const unsigned char* bits = OvGdiGetBits(bitmap);
  for (int row = 0; row < 3; ++row)
    for (int x = 0; x < 5; ++x)
      ASSERT_EQ(bits[row * 16 + 3 * x + 1], pixels[(2 - row) * 5 + x]) << row << "," << x;
  OvGdiDeleteBitmap(bitmap);
}

TEST_F(DisplayBitmapTest, FailuresBeforeTheBitmapLeaveTheHandleAlone) {
  const LastMatch extractedOnly;  // a context that has not matched yet
  const auto templ = templateBytes({minutiaAt(1, 1)});
  std::vector<unsigned char> garbage(32, 0x33), pixels(16 * 16, kGrey);
  HBITMAP bitmap = reinterpret_cast<HBITMAP>(0x1234);
  EXPECT_EQ(display.renderToHandle(nullptr, garbage.data(), pixels.data(), 16, 16, 500, dc, &bitmap),
            OV_TEMPLATE_REJECTED);
  EXPECT_EQ(display.renderToHandle(&extractedOnly, templ.data(), pixels.data(), 16, 16, 500, dc,
                                   &bitmap),
            OV_NO_MATCH_RESULT);
  EXPECT_EQ(bitmap, reinterpret_cast<HBITMAP>(0x1234));
  EXPECT_EQ(OvGdiGetSelectedBitmap(dc), nullptr);
}

TEST_F(DisplayBitmapTest, PictureTooLargeForABitmapIsRefusedBeforeAllocating) {
  const auto templ = templateBytes({minutiaAt(1, 1)});
  unsigned char pixel = 0;
  HBITMAP bitmap = nullptr;
  EXPECT_EQ(display.renderToHandle(nullptr, templ.data(), &pixel, 20000, 20000, 500, dc, &bitmap),
            OV_BITMAP_FAILED);
}

}  // namespace
