// Conversion between stored formats, directly and through OvConvertTemplate,
// with what each format keeps.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TemplateFixtures.h"
#include "dactyra.h"
#include "support/test_data.h"
#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"
#include "templates/TemplateConversion.h"

using fixtures::make;
using fixtures::write;

namespace {

// A print-like template: mixed types, odd positions and angles, its graph.
std::unique_ptr<OvTemplate> print() {
  auto t = make({{101, 151, 1, 33}, {187, 122, 2, 181}, {243, 219, 1, 359}, {130, 301, 2, 90},
                 {299, 333, 1, 7}, {211, 405, 2, 270}, {355, 180, 1, 145}});
  t->buildGraph();
  return t;
}

// Converts through the exported function with 65536 bytes of room. The size goes in as the
// capacity and comes back as the length written; on failure the returned vector is empty and the
// code is in result.
std::vector<uint8_t> convert(const std::vector<uint8_t>& source, int format, int* result) {
  std::vector<uint8_t> out(1 << 16);
  int size = static_cast<int>(out.size());
  *result = OvConvertTemplate(source.data(), out.data(), &size, 0, format);
  out.resize(*result == 0 ? static_cast<size_t>(size) : 0);
  return out;
}

// Reads with a default template and returns null when the record is refused, so callers check the
// pointer before comparing.
std::unique_ptr<OvTemplate> decode(const std::vector<uint8_t>& b) {
  auto t = std::make_unique<OvTemplate>();
  return t->deserializa(b.data(), b.size()) != nullptr ? std::move(t) : nullptr;
}

// Sets the library up and takes it down around each test that calls the exported functions. The
// ConvertBuffer test below calls convertTemplateBuffer directly and does without it.
class ConvertExport : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OvInitialize(), 0); }
  void TearDown() override { OvFinalize(); }
};

}  // namespace

TEST_F(ConvertExport, Format3AndClassicKeepEverythingFormat1Holds) {
  const std::vector<uint8_t> f1 = write(*print(), kFormat1);
  // The reference is the template as read back from format 1, not print() itself, so both sides of
  // the comparison have gone through the same reader.
  auto original = decode(f1);
  ASSERT_NE(original, nullptr);
  for (int via : {OV_FORMAT_3, OV_FORMAT_CLASSIC}) {
    int result = -1;
    const std::vector<uint8_t> middle = convert(f1, via, &result);
    ASSERT_EQ(result, 0) << via;
    const std::vector<uint8_t> back = convert(middle, OV_FORMAT_1, &result);
    ASSERT_EQ(result, 0) << via;
    auto t = decode(back);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->templatesEqual(*original)) << via;  // minutiae, edges, order
  }
}

TEST_F(ConvertExport, Format2LosesTypesOddBitsAndTheGraph) {
  const std::vector<uint8_t> f1 = write(*print(), kFormat1);
  auto original = decode(f1);
  int result = -1;
  const std::vector<uint8_t> f2 = convert(f1, OV_FORMAT_2, &result);
  ASSERT_EQ(result, 0);
  // Eight header bytes and three for each of the seven minutiae, 29 in all, which leaves no room
  // for edges.
  EXPECT_EQ(f2.size(), 8u + 3 * 7);
  const std::vector<uint8_t> back = convert(f2, OV_FORMAT_DEFAULT, &result);
  ASSERT_EQ(result, 0);
  auto t = decode(back);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->minutiaCount(), original->minutiaCount());
  for (int i = 0; i < t->minutiaCount(); ++i) {
    const TemplateMinutia& p = original->minutia(i);
    const TemplateMinutia& q = t->minutia(i);
    EXPECT_LE(p.x - q.x, 1);  // halved against the origin
    EXPECT_GE(p.x - q.x, 0);
    EXPECT_LE(p.y - q.y, 1);
    EXPECT_GE(p.y - q.y, 0);
    // Angles are stored halved, so an odd one comes back one lower: 33 as 32, 359 as 358.
    EXPECT_EQ(q.angle, p.angle - p.angle % 2);
    EXPECT_EQ(q.type, 1);
  }
  EXPECT_GT(t->edgeCount(), 0);  // rebuilt from the positions
}

// Contexts compare in the frame in which conversion reads: a record with
// positions between the contexts' extraction frame (500) and the reading
// frame (640) converts, verifies and identifies; one past the reading frame
// stays in the formats that hold it.
TEST_F(ConvertExport, PositionsPastTheExtractionFrameVerify) {
  auto tall = std::make_unique<OvTemplate>(nullptr);
  for (int i = 0; i < 40; ++i) {
    // Spreads x over 20 to 299 and y over 380 to 629, so that many rows lie past 500 yet all stay
    // below 640.
    tall->addUniqueMinutia(fixtures::minutia(20 + i * 37 % 280, 380 + i * 53 % 250, 1 + i % 2, i * 67 % 360));
  }
  tall->buildGraph();
  for (int y : {639, 700}) {
    tall->minutia(4).y = static_cast<int16_t>(y);
    const std::vector<uint8_t> iso = write(*tall, kFormatIso);
    int result = -1;
    const std::vector<uint8_t> f1 = convert(iso, OV_FORMAT_1, &result);
    // Row 639 is the last one inside the reading frame and converts; 700 lies outside, so only the
    // ISO record can be written and the conversion must report -113.
    if (y >= kReadingFrameSide) {
      EXPECT_EQ(result, -113);  // format 1 cannot hold it
      continue;
    }
    ASSERT_EQ(result, 0);
    for (const std::vector<uint8_t>* record : {&iso, &f1}) {
      int score = 0;
      EXPECT_EQ(OvVerify(record->data(), record->data(), &score, 0), 1);
      // Prepare has to come first: OvIdentify then compares f1 with the record prepared here, once
      // the ISO one and once its format 1 conversion.
      EXPECT_EQ(OvIdentifyPrepare(record->data(), 0), 0);
      EXPECT_EQ(OvIdentify(f1.data(), &score, 0), 1);
    }
  }
}

// Records of an extractor that is not ours, from images taller than 500
// pixels.
TEST_F(ConvertExport, IndependentRecordsConvertThenVerify) {
  for (const char* name : {"a001_03p", "b001_06p"}) {
    DACTYRA_REQUIRE_DATA(path, std::string("records/open-extractor/") + name + ".ist");
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> iso((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int format : {OV_FORMAT_1, OV_FORMAT_3, OV_FORMAT_CLASSIC, OV_FORMAT_ISO_19794_2,
                       OV_FORMAT_ANSI_378}) {
      int result = -1;
      const std::vector<uint8_t> converted = convert(iso, format, &result);
      ASSERT_EQ(result, 0) << name << " as " << format;
      int score = 0;
      EXPECT_EQ(OvVerify(converted.data(), iso.data(), &score, 0), 1) << name << " as " << format;
      EXPECT_EQ(OvIdentifyPrepare(converted.data(), 0), 0) << name << " as " << format;
    }
  }
}

// A classic record stores edge lengths; formats that do not are written in
// the order their readers deliver the recomputed edges, so the record
// converts to itself.
TEST_F(ConvertExport, StoredGeometryIsWrittenInReadingOrder) {
  auto t = make({{100, 100, 1, 0}, {110, 100, 1, 0}, {100, 400, 1, 0}}, {{0, 1}, {0, 2}});
  t->edge(0).length = 300;  // as stored: the long edge first
  t->edge(1).length = 10;
  t->setEdgeCount(2);
  // After the swap edge 0 is (0, 2) with stored length 10 and edge 1 is (0, 1) with stored length
  // 300. The list ascends by stored length, while the positions give 300 and 10, the opposite
  // order.
  std::swap(t->edge(0), t->edge(1));
  const std::vector<uint8_t> classic = write(*t, kFormatClassic);
  ASSERT_FALSE(classic.empty());
  for (int format : {OV_FORMAT_1, OV_FORMAT_3, OV_FORMAT_ISO_19794_2, OV_FORMAT_ANSI_378}) {
    int result = -1;
    const std::vector<uint8_t> once = convert(classic, format, &result);
    ASSERT_EQ(result, 0) << format;
    // A second conversion must reproduce the same bytes, which holds only if the first one already
    // wrote the edges in the order the reader delivers them.
    EXPECT_EQ(convert(once, format, &result), once) << format;
  }
  int result = -1;
  const std::vector<uint8_t> f1 = convert(classic, OV_FORMAT_1, &result);
  // Four header bytes, 21 for the minutiae and 2 for the edge count put the first edge at bytes 27
  // and 28 and the second at 29 and 30. The checks below look at the second end of each.
  ASSERT_EQ(f1.size(), 6u + 21 + 4);
  EXPECT_EQ(f1[28], 1);  // the geometrically shorter edge (0, 1) first
  EXPECT_EQ(f1[30], 2);
}

TEST_F(ConvertExport, ErrorCodes) {
  const std::vector<uint8_t> f1 = write(*print(), kFormat1);
  std::vector<uint8_t> out(8, 0xEE);
  int size = 8;
  // Eight bytes cannot hold the record, and the refusal must leave both the size and the buffer as
  // they were.
  EXPECT_EQ(OvConvertTemplate(f1.data(), out.data(), &size, 0, OV_FORMAT_1), -114);
  EXPECT_EQ(size, 8);
  for (uint8_t b : out) EXPECT_EQ(b, 0xEE);
  int result = 0;
  convert(f1, 4, &result);
  EXPECT_EQ(result, -208);
  // The same code as for the unknown target 4 above is expected when the source header matches no
  // reader.
  const std::vector<uint8_t> unknown = fixtures::hex("a7 ff 04 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                                     " 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  convert(unknown, OV_FORMAT_1, &result);
  EXPECT_EQ(result, -208);
}

TEST(ConvertBuffer, TellsAShortBufferFromAnUnfaithfulTarget) {
  auto many = std::make_unique<OvTemplate>(nullptr);
  // A 16 by 16 grid with a step of 30 gives 256 distinct positions from 5 to 455. They fit the
  // frame, so what format 1 cannot hold is the number: its count is one byte, at most 255.
  for (int i = 0; i < 256; ++i)
    many->addUniqueMinutia(fixtures::minutia(i % 16 * 30 + 5, i / 16 * 30 + 5, 1, 0));
  many->buildGraph();
  const std::vector<uint8_t> f3 = write(*many, kFormat3, 1 << 20);
  ASSERT_FALSE(f3.empty());
  std::vector<uint8_t> out(1 << 16, 0xEE);
  int size = static_cast<int>(out.size());
  EXPECT_EQ(convertTemplateBuffer(f3.data(), out.data(), &size, kFormat1), -113);
  EXPECT_EQ(size, static_cast<int>(out.size()));
  EXPECT_EQ(out[0], 0xEE);
  // The target can now hold the template but 100 bytes cannot, so the code changes from -113 to
  // -114.
  size = 100;
  EXPECT_EQ(convertTemplateBuffer(f3.data(), out.data(), &size, kFormat3), -114);
  size = static_cast<int>(out.size());
  EXPECT_EQ(convertTemplateBuffer(f3.data(), out.data(), &size, kFormat3), 0);
  EXPECT_EQ(size, static_cast<int>(f3.size()));
}
