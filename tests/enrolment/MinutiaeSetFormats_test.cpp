/*
 * Checks the readers and writers of three record layouts: format 1, format 4 and the ANSI finger
 * minutiae record. Records written out byte by byte are read and compared field by field, and sets
 * are written and compared with expected bytes, for format 1 also with the output of the
 * templates' own serialiser. Refusals get equal weight: valid records are cut at many lengths or
 * have single fields changed, and the reader must return no set. The format-1 and format-4 readers
 * need the geometry tables because they compute link length and direction, which the bytes do not
 * carry.
 */
#include "enrolment/MinutiaeSetFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "KitRecords.h"
#include "enrolment/GeoTables.h"
#include "enrolment/MinutiaLinks.h"
#include "templates/OvTemplate.h"
#include "templates/SerializadorTemplate001.h"

namespace dactyra::test {
namespace {

using enrol::MinutiaeSet;
using Bytes = std::vector<uint8_t>;

// Three minutiae, the last a core, and two links.
const Bytes kThreeMinutiae = {
    0xA7, 0xFF, 0x01, 0x03,                    // tag, version 1, 3 minutiae
    0x64, 0x00, 0xC8, 0x00, 0x01, 0x5A, 0x00,  // (100, 200) ending, 90
    0x82, 0x00, 0xA0, 0x00, 0x02, 0x67, 0x01,  // (130, 160) bifurcation, 359
    0xFA, 0x00, 0xFA, 0x00, 0x0A, 0x00, 0x00,  // (250, 250) core, 0
    0x02, 0x00,                                // 2 links
    0x00, 0x01, 0x00, 0x02};

// Builds the geometry tables anew for each test and passes them to the format-1 reader, so a test
// deals with bytes and sets alone.
class FormatOne : public ::testing::Test {
 protected:
  std::unique_ptr<MinutiaeSet> read(const Bytes& bytes) { return enrol::mset_read_v1(bytes.data(), bytes.size(), *tables_); }
  std::unique_ptr<enrol::GeoTables> tables_ = enrol::geo_build_all_tables();
};

TEST_F(FormatOne, ReadsAFixtureFieldByField) {
  const auto set = read(kThreeMinutiae);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->minutiaCount, 3u);
  EXPECT_EQ(set->minutiaCapacity(), 3u);
  EXPECT_EQ(set->minutiae[1].x, 130);
  EXPECT_EQ(set->minutiae[1].y, 160);
  EXPECT_EQ(set->minutiae[1].type, kBifurcation);
  EXPECT_EQ(set->minutiae[1].direction, 359);
  // A format-1 minutia has seven bytes, for x, y, type and direction. The fields checked here are
  // not in the record and get fixed starting values.
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(set->minutiae[i].quality, 50);
    EXPECT_EQ(set->minutiae[i].ref, -1);
    EXPECT_EQ(set->minutiae[i].refFlag, -1);
    EXPECT_EQ(set->minutiae[i].extra, 0);
    EXPECT_EQ(set->minutiae[i].hits, 0);  // the sample set fills the fusion's counters
  }
  EXPECT_EQ(set->coreCount, 1u);
  EXPECT_EQ(set->cores[0].x, 250);
  EXPECT_EQ(set->deltaCount, 0u);
  // The box takes in the core at (250, 250), which sets both maxima.
  EXPECT_EQ(set->minX, 100);
  EXPECT_EQ(set->maxX, 250);
  EXPECT_EQ(set->minY, 160);
  EXPECT_EQ(set->maxY, 250);
  EXPECT_EQ(set->linksBuilt, 1);
  EXPECT_EQ(set->linkGeometryReady, 1);
  // The reader computes length and direction of the links but leaves the end angles to a later
  // mset_link_angles call.
  EXPECT_EQ(set->linkAnglesReady, 0);
  EXPECT_EQ(set->ridgeCountsValid, 0);
  ASSERT_EQ(set->linkCount, 2u);
  // (0, 1): 30 right and 40 up; (0, 2): 150 right, 50 down, beyond the tables.
  EXPECT_EQ(set->links[0].length, 50);
  EXPECT_EQ(set->links[0].direction, 53);
  // The root of 150 * 150 + 50 * 50 is 158.1. The line falls by 18.4 degrees to the right, so its
  // direction is 180 - 18 = 162.
  EXPECT_EQ(set->links[1].length, 158);
  EXPECT_EQ(set->links[1].direction, 162);
  // Format 1 carries no ridge counts; 255 stands in the field while ridgeCountsValid is 0.
  EXPECT_EQ(set->links[1].ridgeCount, 255);
}

TEST_F(FormatOne, WritesWhatItReadByteForByte) {
  Bytes written;
  ASSERT_TRUE(enrol::mset_write_v1(*read(kThreeMinutiae), written));
  EXPECT_EQ(written, kThreeMinutiae);

  // 27 bytes hold the header of 4, three minutiae of 7 and the link count of 2. The count is then
  // zeroed because the link bytes are gone.
  Bytes noLinks(kThreeMinutiae.begin(), kThreeMinutiae.begin() + 27);
  noLinks[25] = noLinks[26] = 0;
  ASSERT_TRUE(enrol::mset_write_v1(*read(noLinks), written));
  EXPECT_EQ(written, noLinks);
}

// The same minutiae and links as a template, written by the templates' own
// format-1 serialiser.
Bytes templates_format_one(const MinutiaeSet& set) {
  std::vector<TemplateMinutia> minutiae(set.minutiaCount);
  for (uint32_t i = 0; i < set.minutiaCount; ++i) {
    minutiae[i].x = set.minutiae[i].x;
    minutiae[i].y = set.minutiae[i].y;
    minutiae[i].type = set.minutiae[i].type;
    minutiae[i].angle = set.minutiae[i].direction;
  }
  std::vector<TemplateEdge> edges(set.linkCount);
  for (uint32_t l = 0; l < set.linkCount; ++l) {
    edges[l].a = set.links[l].a;
    edges[l].b = set.links[l].b;
  }
  OvTemplate tpl(static_cast<int>(minutiae.size()), static_cast<int>(edges.size()) + 1);
  tpl.setFromArrays(minutiae.data(), edges.data(), static_cast<int>(minutiae.size()), static_cast<int>(edges.size()));
  // The record takes 6 + 7 per minutia + 2 per link, so this leaves two bytes to spare.
  Bytes out(8 + 7 * minutiae.size() + 2 * edges.size());
  // Goes in as the room available and comes back as the length written.
  int size = static_cast<int>(out.size());
  const uint8_t* end = SerializadorTemplate001().serializa(tpl, out.data(), &size);
  // A refusal by the serialiser becomes an empty result, which equals the emptied output of
  // mset_write_v1 when both refuse the same set.
  out.resize(end != nullptr ? static_cast<size_t>(size) : 0);
  return out;
}

TEST_F(FormatOne, WritesWhatTheTemplatesWriterWritesForTheSameMinutiaeAndLinks) {
  for (const Bytes& fixture : {kThreeMinutiae, format_one_record(make_impression(make_finger(3, 60), Impression{}, 4))}) {
    const auto set = read(fixture);
    ASSERT_TRUE(set);
    Bytes written;
    ASSERT_TRUE(enrol::mset_write_v1(*set, written));
    EXPECT_EQ(written, fixture);
    EXPECT_EQ(written, templates_format_one(*set));
  }
  // Links the library builds, in its own order.
  const auto built = linked_set(make_impression(make_finger(9, 80), Impression{}, 5));
  // The link count is a signed 16-bit field, so 32767 is the most it can express.
  ASSERT_LE(built->linkCount, 32767u);
  Bytes written;
  ASSERT_TRUE(enrol::mset_write_v1(*built, written));
  // The fixed 6 bytes are the header of 4 and the link count of 2.
  EXPECT_EQ(written.size(), 6 + 7 * built->minutiaCount + 2 * built->linkCount);
  EXPECT_EQ(written, templates_format_one(*built));
  Bytes again;
  // Reading the record and writing it again must not reorder the links.
  ASSERT_TRUE(enrol::mset_write_v1(*read(written), again));
  EXPECT_EQ(again, written);
}

TEST_F(FormatOne, RefusesMalformedRecords) {
  // Changes one byte of the valid record, so that a refusal can be traced to that byte.
  auto with = [](size_t at, uint8_t value) {
    Bytes b = kThreeMinutiae;
    b[at] = value;
    return b;
  };
  // Byte 16 is the low half of the second minutia's direction; with the high byte 0x01 it makes
  // 0x0168.
  Bytes directionAbove = with(16, 0x68);  // 360
  Bytes directionNegative = with(15, 0xFF);
  directionNegative[16] = 0xFF;
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"wrong tag", with(0, 0xA8)},
      {"format 2", with(2, 0x02)},
      {"no minutiae", with(3, 0x00)},
      {"link end at the count", with(30, 0x03)},
      {"direction 360", directionAbove},
      {"direction -1", directionNegative},
  };
  for (const auto& c : cases) EXPECT_FALSE(read(c.bytes)) << c.what;
  // Each proper prefix is refused, including those that end on a boundary between two fields.
  for (size_t length = 0; length < kThreeMinutiae.size(); ++length)
    EXPECT_FALSE(enrol::mset_read_v1(kThreeMinutiae.data(), length, *tables_)) << "cut at " << length;
  EXPECT_FALSE(enrol::mset_read_v1(nullptr, 0, *tables_));
}

TEST_F(FormatOne, ANegativeLinkCountMeansNoLinks) {
  // No link bytes follow the count, so the record is complete only if the negative count is taken
  // as zero.
  Bytes b(kThreeMinutiae.begin(), kThreeMinutiae.begin() + 27);
  b[25] = 0x00;
  b[26] = 0x80;  // -32768 as a signed count
  const auto set = read(b);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->linkCount, 0u);
  EXPECT_EQ(set->linksBuilt, 1);
}

TEST_F(FormatOne, KeepsTenCoresApartAndEveryOneAmongTheMinutiae) {
  Bytes b = {0xA7, 0xFF, 0x01, 13};
  // One ridge ending and twelve cores; x runs from 10 to 250 and so fits in its low byte.
  for (int i = 0; i < 13; ++i) {
    const uint8_t type = i == 0 ? kRidgeEnding : kCore;
    for (uint8_t byte : {static_cast<uint8_t>(10 + 20 * i), uint8_t{0}, uint8_t{50}, uint8_t{0}, type, uint8_t{0}, uint8_t{0}})
      b.push_back(byte);
  }
  b.push_back(0);
  b.push_back(0);
  const auto set = read(b);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->minutiaCount, 13u);
  EXPECT_EQ(set->coreCount, 10u);
  // The first ten cores are kept in order. Minutia 0 is no core, so the tenth core is minutia 10,
  // at x = 210.
  EXPECT_EQ(set->cores[9].x, 10 + 20 * 10);
  EXPECT_EQ(set->minutiae[12].type, kCore);
}

TEST_F(FormatOne, WriterRefusesWhatFormatOneCannotHold) {
  auto set = read(kThreeMinutiae);
  // Starts with content so that the first refusal has something to clear.
  Bytes out = {1, 2, 3};
  auto refused = [&out](const MinutiaeSet& s) { return !enrol::mset_write_v1(s, out) && out.empty(); };

  auto noMinutiae = enrol::mset_clone(*set);
  noMinutiae->minutiaCount = 0;
  // With the links gone too, a link end out of range cannot be the cause of the refusal.
  noMinutiae->linkCount = 0;
  EXPECT_TRUE(refused(*noMinutiae));

  // The minutia count is a single byte: 255 still fits and 256 does not.
  auto many = enrol::mset_new(256, 0);
  many->minutiaCount = 256;
  EXPECT_TRUE(refused(*many));
  many->minutiaCount = 255;
  ASSERT_TRUE(enrol::mset_write_v1(*many, out));
  EXPECT_EQ(out[3], 255);

  // The sample set cuts cores off the count; a link to one can no longer be written.
  auto cut = enrol::mset_clone(*set);
  // Link (0, 2) now ends at index 2, which is no longer below the count.
  cut->minutiaCount = 2;
  EXPECT_TRUE(refused(*cut));

  auto turned = enrol::mset_clone(*set);
  turned->minutiae[0].direction = 360;
  EXPECT_TRUE(refused(*turned));

  // Positions every export reads back, and the templates' writer agrees.
  for (const auto& [x, y, written] : {std::tuple{639, 0, true}, std::tuple{640, 0, false}, std::tuple{0, 640, false},
                                      std::tuple{-1, 5, false}, std::tuple{5, -1, false}}) {
    // Both coordinates must lie in 0..639. The core at index 2 is the one moved, so the limits
    // hold for singular points as well.
    auto moved = enrol::mset_clone(*set);
    moved->minutiae[2].x = static_cast<int16_t>(x);
    moved->minutiae[2].y = static_cast<int16_t>(y);
    EXPECT_EQ(enrol::mset_write_v1(*moved, out), written) << x << ", " << y;
    EXPECT_EQ(out, templates_format_one(*moved)) << x << ", " << y;
  }
}

TEST_F(FormatOne, WritesLinksInTheOrderAReaderDeliversThem) {
  // (0, 2) is the longer link: written second, as the templates' writer does.
  auto set = read(kThreeMinutiae);
  // Puts the link of length 158 ahead of the one of length 50; the expected bytes still have the
  // shorter one first.
  std::swap(set->links[0], set->links[1]);
  Bytes written;
  ASSERT_TRUE(enrol::mset_write_v1(*set, written));
  EXPECT_EQ(written, kThreeMinutiae);
  EXPECT_EQ(written, templates_format_one(*set));
}

TEST_F(FormatOne, LengthCountsSevenBytesAMinutiaAndTwoALink) {
  auto set = enrol::mset_new(7, 9);
  set->minutiaCount = 7;
  set->linkCount = 9;
  // The modulo keeps both ends below 7. Links 7 and 8 repeat links 0 and 1 and are still written.
  for (uint32_t l = 0; l < 9; ++l) set->links[l] = {static_cast<uint16_t>(l % 7), 0, static_cast<uint16_t>((l + 1) % 7)};
  Bytes out;
  ASSERT_TRUE(enrol::mset_write_v1(*set, out));
  // 4 for the header, 7 * 7 = 49 for minutiae, 2 for the link count and 9 * 2 = 18 for links.
  EXPECT_EQ(out.size(), 73u);
  EXPECT_TRUE(enrol::mset_write_by_type(*set, 1, out));
  // No format-2 record is written, and the bytes of the previous call must not survive the
  // refusal.
  EXPECT_FALSE(enrol::mset_write_by_type(*set, 2, out));
  EXPECT_TRUE(out.empty());
}

TEST(FormatFour, ReadsMinutiaeLinksPointsAndImages) {
  // Fields of two bytes have the low byte first. The minutia count and the link ends are two bytes
  // wide here, where format 1 uses one.
  const Bytes record = {
      0xA7, 0xFF, 0x04, 0x02, 0x00,                    // 2 minutiae
      0x0A, 0x00, 0x14, 0x00, 0x01, 0x2D, 0x00, 0x50, 0x05, 0x80,  // (10, 20) 45, q 80, ref 5 flag 1
      0x28, 0x00, 0x3C, 0x00, 0x0B, 0x00, 0x00, 0x90, 0x07, 0x00,  // (40, 60) delta, q 0x90 -> 0, ref 7
      0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06,        // link (0, 1), 6 ridges
      0x01, 0x00, 0x05, 0x00, 0x64, 0x00,              // points A: (5, 100)
      0xFF, 0xFF,                                      // points B: none
      0x02, 0x00, 0x01, 0x00, 0x11, 0x22,              // 2 x 1 pixels
      0x0A, 0x00, 0x01, 0x00, 0xA5, 0xC0};             // 10 x 1 bits
  const auto tables = enrol::geo_build_all_tables();
  const auto set = enrol::mset_read_v4(record.data(), record.size(), *tables);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->minutiaCount, 2u);
  EXPECT_EQ(set->minutiae[0].quality, 80);
  EXPECT_EQ(set->minutiae[0].ref, 5);
  // The reference and its flag share 16 bits: 0x8005 is reference 5 with the top bit as flag 1,
  // and 0x0007 is reference 7 with flag 0.
  EXPECT_EQ(set->minutiae[0].refFlag, 1);
  EXPECT_EQ(set->minutiae[1].quality, 0);
  EXPECT_EQ(set->minutiae[1].ref, 7);
  EXPECT_EQ(set->minutiae[1].refFlag, 0);
  EXPECT_EQ(set->deltaCount, 1u);
  ASSERT_EQ(set->linkCount, 1u);
  EXPECT_EQ(set->links[0].ridgeCount, 6);
  // The link runs from (10, 20) to (40, 60), which is 30 across and 40 down.
  EXPECT_EQ(set->links[0].length, 50);
  EXPECT_EQ(set->ridgeCountsValid, 1);
  EXPECT_EQ(set->pointCountA, 1);
  // The count 0xFFFF is -1 as a signed number and means an empty list.
  EXPECT_EQ(set->pointCountB, 0);
  // The minutiae begin at x = 10; the 5 comes from the point (5, 100).
  EXPECT_EQ(set->minX, 5);
  EXPECT_EQ(set->maxY, 100);  // the first point list extends the box
  ASSERT_TRUE(set->pixelImage);
  EXPECT_EQ(set->pixelImage->rows[0][1], 0x22);
  ASSERT_TRUE(set->binaryImage);
  // Bits are read from the highest down and a set bit becomes 255. 0xA5 is 10100101 and fills
  // eight pixels; the last two come from the top of 0xC0, whose other six bits are padding.
  const uint8_t bits[10] = {255, 0, 255, 0, 0, 255, 0, 255, 255, 255};
  EXPECT_TRUE(std::equal(bits, bits + 10, set->binaryImage->rows[0]));
  EXPECT_TRUE(enrol::mset_read_any(record.data(), record.size(), *tables));

  const auto copy = enrol::mset_clone(*set);
  ASSERT_TRUE(copy->binaryImage);
  // The clone has its own image, so it does not depend on the lifetime of the original.
  EXPECT_NE(copy->binaryImage.get(), set->binaryImage.get());
  EXPECT_EQ(copy->binaryImage->rows[0][9], 255);

  for (size_t length = 0; length < record.size(); ++length)
    EXPECT_FALSE(enrol::mset_read_v4(record.data(), length, *tables)) << "cut at " << length;
  Bytes farEnd = record;
  // Byte 27 is the low half of the link's first end, after 25 bytes of header and minutiae and the
  // link count of 2.
  farEnd[27] = 0x02;  // link end 2 of 2 minutiae
  EXPECT_FALSE(enrol::mset_read_v4(farEnd.data(), farEnd.size(), *tables));
}

TEST(FormatFour, RefusesCountsAndSizesTheBufferDoesNotHold) {
  // Two minutiae, one link, one point, a 1 x 1 pixel image and a 1 x 1 bit image.
  const Bytes record = {0xA7, 0xFF, 0x04, 0x02, 0x00,                                // 2 minutiae
                        0x0A, 0x00, 0x14, 0x00, 0x01, 0x2D, 0x00, 0x50, 0x05, 0x80,  // offset 5
                        0x28, 0x00, 0x3C, 0x00, 0x02, 0x00, 0x00, 0x50, 0x07, 0x00,  // offset 15
                        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06,                    // link at 25
                        0x01, 0x00, 0x05, 0x00, 0x64, 0x00,                          // points A at 32
                        0x00, 0x00,                                                  // points B at 38
                        0x01, 0x00, 0x01, 0x00, 0x11,                                // pixels at 40
                        0x01, 0x00, 0x01, 0x00, 0x80};                               // bits at 45
  const auto tables = enrol::geo_build_all_tables();
  // The unchanged record must be readable, otherwise the refusals below would prove nothing.
  ASSERT_TRUE(enrol::mset_read_v4(record.data(), record.size(), *tables));
  // Overwrites one 16-bit field, low byte first.
  auto with = [&record](size_t at, uint8_t low, uint8_t high) {
    Bytes b = record;
    b[at] = low;
    b[at + 1] = high;
    return b;
  };
  // The link and point counts use 32767, the largest positive signed value, because a negative
  // count can mean none. For the images one side grows while the other stays 1: 65535 bits in a
  // row would need 8192 bytes.
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"no minutiae", with(3, 0x00, 0x00)},
      {"65535 minutiae", with(3, 0xFF, 0xFF)},
      {"direction 360", with(10, 0x68, 0x01)},
      {"32767 links", with(25, 0xFF, 0x7F)},
      {"32767 points", with(32, 0xFF, 0x7F)},
      {"65535 pixels wide", with(40, 0xFF, 0xFF)},
      {"65535 pixel rows", with(42, 0xFF, 0xFF)},
      {"65535 bits wide", with(45, 0xFF, 0xFF)},
      {"65535 bit rows", with(47, 0xFF, 0xFF)},
  };
  for (const auto& c : cases) EXPECT_FALSE(enrol::mset_read_v4(c.bytes.data(), c.bytes.size(), *tables)) << c.what;
  EXPECT_FALSE(enrol::mset_read_v4(nullptr, 0, *tables));
}

TEST(AnsiRecord, WritesAndReadsASingleView) {
  auto set = enrol::mset_new(2, 0);
  set->minutiaCount = 2;
  set->minutiae[0] = {};
  set->minutiae[0].x = 300;
  set->minutiae[0].y = 20;
  set->minutiae[0].type = kBifurcation;
  set->minutiae[0].direction = 359;
  set->minutiae[0].quality = 80;
  set->minutiae[1].x = 5;
  set->minutiae[1].y = 6;
  set->minutiae[1].type = kRidgeEnding;
  set->minutiae[1].direction = 1;
  set->width = 500;
  set->height = 400;
  set->fingerPosition = 3;
  set->quality = 77;
  Bytes buffer(44, 0xEE);
  // The record needs 30 bytes of header, 2 * 6 of minutiae and 2 for the length of the extended
  // data, 44 in all. One byte less is refused, and the buffer keeps its first byte.
  size_t size = 43;
  EXPECT_FALSE(enrol::mset_write_fmr(*set, buffer.data(), size));
  EXPECT_EQ(buffer[0], 0xEE);
  size = buffer.size();
  ASSERT_TRUE(enrol::mset_write_fmr(*set, buffer.data(), size));
  EXPECT_EQ(size, 44u);
  // Numbers have the high byte first here, unlike formats 1 and 4: 0x01F4 is the width 500 and
  // 0x0190 the height 400. The total length 44 is at byte 9 and the minutia count is the last
  // byte.
  const Bytes header = {'F', 'M', 'R', 0, ' ', '2', '0', 0, 0, 44, 0, 0, 0, 0, 0, 0, 0x01, 0xF4, 0x01, 0x90,
                        0, 197, 0, 197, 1, 0, 3, 0, 77, 2};
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 30), header);
  // The type takes the top two bits of the x field: 2 shifted up by 14 is 0x8000, and with 300 =
  // 0x012C it makes 0x812C.
  const Bytes first = {0x81, 0x2C, 0x00, 0x14, 179, 80};  // type 2 over x 300; 359 / 2
  EXPECT_EQ(Bytes(buffer.begin() + 30, buffer.begin() + 36), first);
  EXPECT_EQ(buffer[40], 0);  // direction 1 in units of 2

  const auto back = enrol::mset_read_fmr(buffer.data(), buffer.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->minutiaCount, 2u);
  EXPECT_EQ(back->quality, 77);
  EXPECT_EQ(back->minutiae[0].x, 300);
  EXPECT_EQ(back->minutiae[0].type, kBifurcation);
  // Directions are stored halved and rounded down, so an odd one loses a degree: 359 becomes 179
  // and returns as 358.
  EXPECT_EQ(back->minutiae[0].direction, 358);
  EXPECT_EQ(back->minutiae[0].quality, 80);
  EXPECT_EQ(back->minX, 5);
  EXPECT_EQ(back->maxY, 20);
  EXPECT_EQ(back->linkCount, 0u);
  // The record has no links, so the set is not marked as linked, in contrast to a format-1 record
  // with a link count of zero.
  EXPECT_EQ(back->linksBuilt, 0);

  const auto tables = enrol::geo_build_all_tables();
  // The reader for any format tells the records apart by their leading bytes.
  EXPECT_TRUE(enrol::mset_read_any(buffer.data(), buffer.size(), *tables));
  EXPECT_TRUE(enrol::mset_read_any(kThreeMinutiae.data(), kThreeMinutiae.size(), *tables));
  // Byte 34 is the direction of the first minutia, whose six bytes begin at 30.
  buffer[34] = 180;  // 360 degrees
  EXPECT_FALSE(enrol::mset_read_fmr(buffer.data(), buffer.size()));
  // One byte short of the end of the first minutia.
  EXPECT_FALSE(enrol::mset_read_fmr(buffer.data(), 35));
  buffer[5] = '1';
  EXPECT_FALSE(enrol::mset_read_any(buffer.data(), buffer.size(), *tables));
}

TEST(AnsiRecord, RefusesTruncatedAndMalformedRecords) {
  auto set = enrol::mset_new(2, 0);
  set->minutiaCount = 2;
  set->minutiae[0].x = 30;
  set->minutiae[1].x = 60;
  Bytes record(44);
  size_t size = record.size();
  ASSERT_TRUE(enrol::mset_write_fmr(*set, record.data(), size));
  // The minutiae end at 42; the extended data's length is not read.
  ASSERT_TRUE(enrol::mset_read_fmr(record.data(), 42));
  // 42 is the header of 30 plus two minutiae of 6, so each shorter length cuts into one of these.
  for (size_t length = 0; length < 42; ++length)
    EXPECT_FALSE(enrol::mset_read_fmr(record.data(), length)) << "cut at " << length;
  auto with = [&record](size_t at, uint8_t value) {
    Bytes b = record;
    b[at] = value;
    return b;
  };
  // Byte 29 holds the minutia count, and bytes 34 and 40 the directions of the first and second
  // minutia. A stored direction may be at most 179, which stands for 358 degrees.
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"magic", with(1, 'N')},
      {"version", with(5, '1')},
      {"3 minutiae in the room of 2", with(29, 3)},
      {"255 minutiae in the room of 2", with(29, 255)},
      {"angle byte 180", with(40, 180)},
      {"angle byte 255", with(34, 255)},
  };
  for (const auto& c : cases) EXPECT_FALSE(enrol::mset_read_fmr(c.bytes.data(), c.bytes.size())) << c.what;
  EXPECT_FALSE(enrol::mset_read_fmr(nullptr, 0));
}

}  // namespace
}  // namespace dactyra::test
