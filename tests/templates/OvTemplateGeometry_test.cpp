// Normalisation, moves, crops, checks and the files of a template.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "TemplateFixtures.h"
#include "platform/OvMaquinaVirtualIT.h"
#include "templates/GeometryMath.h"
#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

using fixtures::make;
using fixtures::minutia;

TEST(GeometryMath, RoundHalfTowardZero) {
  const std::pair<double, int> cases[] = {{2.5, 2},  {-2.5, -2}, {2.51, 3}, {-3.5, -3},
                                          {-3.6, -4}, {0.0, 0},  {7.0, 7}};
  for (auto [v, expected] : cases) EXPECT_EQ(roundHalfTowardZero(v), expected) << v;
}

TEST(GeometryMath, RoundingAgreesWithTruncationOfTheMagnitude) {
  // Both roundings truncate through an integer conversion below 2^31: around
  // every half and whole number, and past 2^31 where the library's trunc
  // takes over.
  auto away = [](float v) {
    // The sum is taken in single precision and can round before the truncation: the float just
    // below 0.5 plus 0.5f becomes 1.0f and gives 1, not 0. Adding in double would change the
    // expected values.
    const float t = std::trunc(std::fabs(v) + 0.5f);
    return static_cast<long long>(v < 0 ? -t : t);
  };
  auto toward = [](double v) {
    const double m = std::fabs(v);
    double t = std::trunc(m);
    if (m - t > 0.5) t += 1.0;
    return static_cast<long long>(v < 0 ? -t : t);
  };
  for (int n = -2000; n <= 2000; ++n) {
    // The last base sweeps across 2^23 = 8388608, where neighbouring floats go from half a unit to
    // a whole unit apart, so halves stop existing partway through.
    for (const float base : {n * 0.5f, n * 0.5f + 1000.0f, n * 0.5f + 8388600.0f}) {
      // The float just below, the value itself and the one just above.
      for (const float v : {std::nextafter(base, -1e30f), base, std::nextafter(base, 1e30f)}) {
        EXPECT_EQ(roundHalfAwayFromZero(v), away(v)) << v;
        EXPECT_EQ(roundHalfTowardZero(v), toward(v)) << v;
      }
    }
  }
  for (const double v : {2147483520.0, -2147483520.0, 2147483647.4, -2147483647.6}) {
    EXPECT_EQ(roundHalfTowardZero(v), toward(v)) << v;
  }
}

// The angle is that of the first point seen from the second: (0,0) against (10,10) has differences
// (-10,-10) and gives 225. Equal x is a case of its own, 90 for either sign of the y difference.
TEST(GeometryMath, DirectionDegrees) {
  struct Case {
    double x1, y1, x2, y2;
    int expected;
  };
  const Case cases[] = {{10, 0, 0, 0, 0},   {0, 10, 0, 0, 90},  {0, -10, 0, 0, 90},
                        {-10, 0, 0, 0, 180}, {0, 0, 10, 10, 225}, {10, -10, 0, 0, 315}};
  for (const Case& c : cases) {
    EXPECT_EQ(directionDegrees(c.x1, c.y1, c.x2, c.y2), c.expected);
    EXPECT_EQ(directionDegrees(static_cast<int>(c.x1), static_cast<int>(c.y1),
                               static_cast<int>(c.x2), static_cast<int>(c.y2)),
              c.expected);
  }
}

// Both x = 0 and x = 500 stay in a frame 500 wide. A width of 501 does not move the bound: 501 is
// still dropped.
TEST(TemplateCrop, FrameBoundsAreInclusive) {
  struct Case {
    int maxWidth;
    int x;
    bool kept;
  };
  const Case cases[] = {{500, 501, false}, {500, 500, true}, {500, 0, true},
                        {500, -1, false},  {501, 500, true}, {501, 501, false}};
  for (const Case& c : cases) {
    TemplateLimits l{c.maxWidth, 500, 10, 10};
    auto t = make({{c.x, 100, 1, 0}}, {}, &l);
    t->normalize();
    EXPECT_EQ(t->minutiaCount(), c.kept ? 1 : 0) << c.maxWidth << " " << c.x;
  }
}

// Minutiae 1 and 2 are outside and adjacent, so a removal that steps on after closing the gap
// would miss the second. Minutia 3 then becomes 1, and the edge (0,3) survives, joining 0 and 1.
TEST(TemplateCrop, ConsecutiveOutsideMinutiaeAreAllRemoved) {
  TemplateLimits l{500, 500, 10, 10};
  auto t = make({{10, 10, 1, 0}, {600, 10, 1, 0}, {700, 10, 1, 0}, {20, 20, 1, 0}},
                {{0, 3}, {1, 2}, {0, 1}}, &l);
  t->normalize();
  ASSERT_EQ(t->minutiaCount(), 2);
  EXPECT_EQ(t->minutia(1).x, 20);
  ASSERT_EQ(t->edgeCount(), 1);
  EXPECT_EQ(t->edge(0).b + t->edge(0).a, 1);
}

TEST(TemplateMove, TranslateCropsWhatLeavesTheFrame) {
  auto t = make({{5, 50, 1, 0}, {100, 50, 1, 0}}, {{0, 1}});
  t->translate(-10, 0);
  ASSERT_EQ(t->minutiaCount(), 1);
  EXPECT_EQ(t->minutia(0).x, 90);
  EXPECT_EQ(t->edgeCount(), 0);
}

TEST(TemplateMove, TranslateMovesRidgesAndPolylines) {
  auto t = make({{100, 100, 1, 0}});
  TemplateRidge ridge;
  RidgePoint p;
  p.x = 10;
  p.y = 10;
  p.sideA.x = 12;
  p.sideA.y = 13;
  p.direction = 0;
  ridge.addPoint(p);
  t->addTracedRidge(ridge);
  const PolylinePoint pts[] = {{3, 4}};
  const PolylineRange r[] = {{0, 0}};
  t->setPolylines(pts, 1, r, 1);
  t->translate(5, 7);
  const RidgePoint* q = t->tracedRidges()->front().pointAt(0);
  EXPECT_EQ(q->x, 15);
  EXPECT_EQ(q->y, 17);
  EXPECT_EQ(q->sideA.x, 17);
  EXPECT_EQ(q->sideA.y, 20);
  EXPECT_EQ(t->polylinePoints()[0].x, 8);
  EXPECT_EQ(t->minutia(0).y, 107);
}

// A minutia angle of 360 wraps to 0, while an edge angle folds at 180. The edge (0,1), 10 long
// against about 91 for (0,2), moves to the front.
TEST(TemplateNormalize, EdgesTurnSwapAndSortByLength) {
  auto t = make({{10, 10, 1, 0}, {10, 20, 1, 360}, {100, 20, 1, 0}}, {{0, 2}, {0, 1}});
  t->edge(0).angle = 180;
  t->normalize();
  EXPECT_EQ(t->minutia(1).angle, 0);
  ASSERT_EQ(t->edgeCount(), 2);
  EXPECT_EQ(t->edge(0).length, 10);  // shortest first
  EXPECT_EQ(t->edge(0).a, 1);        // the end with the larger y first
  EXPECT_EQ(t->edge(0).b, 0);
  EXPECT_EQ(t->edge(1).angle, 0);
  EXPECT_EQ(t->edge(1).a, 2);
}

// About the centre (250,250) the offset (100,0) turns to (0,100), so (350,250) lands on (250,350).
// Minutia angles go down by the turn: 30 - 90 + 360 = 300.
TEST(TemplateRotate, QuarterTurnAboutTheFrameCentre) {
  TemplateLimits l{500, 500, 10, 10};
  auto t = make({{350, 250, 1, 30}, {250, 300, 1, 0}}, {{0, 1}}, &l);
  // Set by hand to differ from the angle the positions give: 150 afterwards shows that the stored
  // angle is turned, not worked out again from the moved minutiae.
  t->edge(0).angle = 60;
  OvMaquinaVirtualIT platform(4096);
  t->rotate(90, platform);
  EXPECT_EQ(t->minutia(0).x, 250);
  EXPECT_EQ(t->minutia(0).y, 350);
  EXPECT_EQ(t->minutia(0).angle, 300);
  EXPECT_EQ(t->edge(0).angle, 150);  // 60 - 90 + 180, ends swapped
  EXPECT_EQ(t->edge(0).a, 1);

  TemplateMinutia m = minutia(350, 250, 1, 30);
  EXPECT_EQ(t->addRotatedMinutia(m, 90, platform), 0);  // lands on a held one
  // The offset (0,-250) turns to (250,0), giving x = 500. The right bound is exclusive here, while
  // the crop in normalize keeps x = 500 at this width.
  TemplateMinutia outside = minutia(250, 0, 1, 0);
  EXPECT_EQ(t->addRotatedMinutia(outside, 90, platform), -1);  // x = 500 is outside
}

// Both crops centre on the mean position of the minutiae, not on the middle of the frame. In the
// second, the squared distances are held against 200, so 121 and 49 stay and 361 goes.
TEST(TemplateCrop, AroundCentroidAndEllipse) {
  auto t = make({{100, 100, 1, 0}, {110, 100, 1, 0}, {300, 100, 1, 0}});
  // Centroid (170, 100): a half width of 100 keeps 70..270.
  t->cropAroundCentroid(100, 100);
  EXPECT_EQ(t->minutiaCount(), 2);
  auto e = make({{100, 100, 1, 0}, {104, 100, 1, 0}, {130, 100, 1, 0}});
  // Centre (111, 100): squared distances 121, 49, 361.
  e->cropEllipse(1, 1, 200);
  ASSERT_EQ(e->minutiaCount(), 2);
  EXPECT_EQ(e->minutia(1).x, 104);
}

// The code names the field at fault and the value is what was found there: 2, 0 and 1 for angle, x
// and y of a minutia, 6, 5 and 4 for length, angle and end b of an edge. Rows with two faults pin
// the order of the tests.
TEST(TemplateValidate, ReportsTheFirstFaultInOrder) {
  struct Case {
    int x, y, angle, length, edgeAngle, b;
    int code, value;
  };
  const Case cases[] = {
      {900, 10, 400, 5, 0, 1, 2, 400},  // angle is tested before x
      {900, 10, 0, 5, 0, 1, 0, 900},
      {10, 641, 0, 5, 0, 1, 1, 641},
      {10, 10, 0, 906, 200, 1, 6, 906},  // length before angle
      {10, 10, 0, 5, 200, 1, 5, 200},
      {10, 10, 0, 5, 0, 2, 4, 2},
  };
  for (const Case& c : cases) {
    auto t = make({{c.x, c.y, 1, c.angle}, {20, 20, 1, 0}}, {{0, 1}});
    // The faults are written after make has worked out length and angle from the positions. An end
    // b of 2 is the first index past the two minutiae.
    t->edge(0).length = static_cast<int16_t>(c.length);
    t->edge(0).angle = static_cast<int16_t>(c.edgeAngle);
    t->edge(0).b = static_cast<uint16_t>(c.b);
    int code = -1;
    int16_t value = 0;
    EXPECT_FALSE(t->validate(&code, &value));
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(value, c.value);
  }
  EXPECT_TRUE(fixtures::golden()->isValid());
}

// Files are read and written whole and in binary mode, so no newline translation changes a byte.
// The tests remove their files at the end, so a failed ASSERT can leave one behind.
class TemplateFiles : public ::testing::Test {
 protected:
  std::string path(const char* name) { return ::testing::TempDir() + "dactyra_" + name; }
  static void writeBytes(const std::string& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<uint8_t> readBytes(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(TemplateFiles, WriteThenReadBack) {
  auto t = fixtures::golden();
  const std::string p = path("golden.tpl");
  // Goes in as the room for the record and comes back as the bytes written.
  int size = 4096;
  ASSERT_TRUE(t->writeFile(p, &size, kFormat1));
  EXPECT_EQ(size, 29);
  OvTemplate back;
  EXPECT_TRUE(back.readFile(p));
  EXPECT_EQ(back.minutiaCount(), 3);
  std::remove(p.c_str());
}

// Opening a file for writing would empty it, so a refusal has to come before the path is touched:
// the three bytes must outlive an unknown format and a room of 10 for a record of 29.
TEST_F(TemplateFiles, ARefusedWriteLeavesTheFileIntact) {
  const std::string p = path("kept.tpl");
  writeBytes(p, {1, 2, 3});
  auto t = fixtures::golden();
  int size = 4096;
  EXPECT_FALSE(t->writeFile(p, &size, 42));  // no such format
  int tooSmall = 10;
  EXPECT_FALSE(t->writeFile(p, &tooSmall, kFormat1));
  EXPECT_EQ(readBytes(p), (std::vector<uint8_t>{1, 2, 3}));
  int none = 0;
  EXPECT_FALSE(t->writeFile(p, &none, kFormat1));
  std::remove(p.c_str());
}

// Length decides first: 21 bytes are refused, 22 go on to the readers. True does not mean that a
// record was recognised, so a caller has to look at the minutia count.
TEST_F(TemplateFiles, ShortFilesAreNotRead) {
  const std::string p = path("short.tpl");
  writeBytes(p, std::vector<uint8_t>(21, 0xA7));
  OvTemplate t;
  EXPECT_FALSE(t.readFile(p));
  // 22 bytes of nothing in particular reach the readers: true, nothing read.
  writeBytes(p, std::vector<uint8_t>(22, 0));
  EXPECT_TRUE(t.readFile(p));
  EXPECT_EQ(t.minutiaCount(), 0);
  EXPECT_FALSE(t.readFile(path("missing.tpl")));
  std::remove(p.c_str());
}

TEST_F(TemplateFiles, PlatformFileAndTextForm) {
  const std::string bin = path("platform.tpl");
  int size = 4096;
  ASSERT_TRUE(fixtures::golden()->writeFile(bin, &size, kFormat1));
  OvMaquinaVirtualIT platform(64 * 1024);
  int h = platform.abreArquivoLeituraBinario(bin.c_str());
  ASSERT_GT(h, 0);
  OvTemplate t;
  EXPECT_TRUE(t.readPlatformFile(h, platform));
  EXPECT_EQ(t.minutiaCount(), 3);
  platform.fechaArquivo(h);

  const std::string text = path("template.txt");
  // Title, count, column names and rows, then a blank line and the edge block. Edge rows put angle
  // before length, which the values 45 and 42 tell apart.
  std::ofstream(text) << "Template\n2\nn x y angle type\n0 10 20 30 1\n1 40 50 60 2\n\n1\n"
                         "a b angle length flag\n0 1 45 42 63\n";
  h = platform.abreArquivoLeituraTexto(text.c_str());
  OvTemplate fromText(nullptr);
  ASSERT_TRUE(fromText.readText(h, platform));
  platform.fechaArquivo(h);
  ASSERT_EQ(fromText.minutiaCount(), 2);
  EXPECT_EQ(fromText.minutia(1).angle, 60);
  EXPECT_EQ(fromText.minutia(1).type, 2);
  ASSERT_EQ(fromText.edgeCount(), 1);
  EXPECT_EQ(fromText.edge(0).length, 42);

  // Refused in turn: a negative count, a row with three of its five numbers, and an edge to
  // minutia 5 where there is one minutia.
  const char* bad[] = {"T\n-1\nh\n", "T\n1\nh\n0 10 20\n", "T\n1\nh\n0 1 2 3 1\n\n1\nh\n0 5 0 1 1\n"};
  for (const char* body : bad) {
    std::ofstream(text) << body;
    h = platform.abreArquivoLeituraTexto(text.c_str());
    OvTemplate refused(nullptr);
    EXPECT_FALSE(refused.readText(h, platform)) << body;
    platform.fechaArquivo(h);
  }
  std::remove(bin.c_str());
  std::remove(text.c_str());
}

// Both bodies hold two good minutiae before the fault shows, and the second a good edge too. Rows
// stored straight into the template would have replaced its contents by then, so nothing may be
// taken over until the last row has parsed.
TEST_F(TemplateFiles, RefusedTextLeavesTheTemplateAsItWas) {
  const std::string text = path("refused.txt");
  // Minutiae that parse, then an edge naming no minutia, then a short row.
  const char* bodies[] = {"T\n2\nh\n0 1 2 3 1\n1 4 5 6 2\n\n1\nh\n0 9 0 1 1\n",
                          "T\n2\nh\n0 1 2 3 1\n1 4 5 6 2\n\n2\nh\n0 1 45 3 63\n1 0\n"};
  OvMaquinaVirtualIT platform(64 * 1024);
  for (const char* body : bodies) {
    std::ofstream(text) << body;
    const int h = platform.abreArquivoLeituraTexto(text.c_str());
    auto t = fixtures::golden();
    EXPECT_FALSE(t->readText(h, platform)) << body;
    platform.fechaArquivo(h);
    EXPECT_TRUE(t->templatesEqual(*fixtures::golden())) << body;
  }
  std::remove(text.c_str());
}
