// Formats 1, 2, 3, classic and raw: golden bytes, sizes, the checks of their
// readers and what each one keeps; every format refuses a shortened record.
#include <gtest/gtest.h>

#include "TemplateFixtures.h"
#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

using fixtures::golden;
using fixtures::hex;
using fixtures::make;
using fixtures::minutia;
using fixtures::write;

namespace {

// Four bytes up to the minutia count, seven per minutia, a two-byte edge count, then two bytes per
// edge: 4 + 21 + 2 + 2 = 29. An edge is stored as its two ends alone.
const char* const kGoldenFormat1 =
    "a7 ff 01 03 64 00 c8 00 01 00 00 96 00 dc 00 02 5a 00 fa 00 fa 00 0a 00 00 01 00 00 01";
// The origin is a signed pair, a7 ff = -89 and e0 ff = -32: the mean position, truncated, less
// 255, as in 500 / 3 = 166 and 166 - 255 = -89. Each record then holds half the x offset, half the
// y offset and half the direction.
const char* const kGoldenFormat2 = "a7 ff 02 a7 ff e0 ff 03 5e 74 00 77 7e 2d a9 8d 00";
// Quality 0x50 and class 0x0e come before a two-byte minutia count. The last four bytes are the
// point count and the range count of the polylines, both zero here.
const char* const kGoldenFormat3 =
    "a7 ff 03 50 0e 03 00 64 00 c8 00 01 00 00 00 00 96 00 dc 00 02 5a 00 00 00"
    " fa 00 fa 00 0a 00 00 00 00 01 00 00 00 01 00 3f 00 00 00 00";
// The offsets patched by the Classic tests come from this layout: version at 5, quality at 9,
// frame field at 20, resolution at 24, minutia count at 32, minutiae from 33, edge count at 54 and
// the edge from 58.
const char* const kGoldenClassic =
    "10 27 00 00 ff 04 01 1c 00 50 0c 00 00 00 00 00 00 00 00 00 f4 01 00 00 f4 01 00 00"
    " 0e 00 00 00 03 64 00 c8 00 01 00 00 96 00 dc 00 02 5a 00 fa 00 fa 00 0a 00 00"
    " 01 00 00 00 00 00 01 00 9e 00 36 00 3f 00 00 00 00 00";
// Starts directly with two four-byte counts, with no leading mark or version. A minutia takes 16
// bytes and has an extra byte between type and angle, so the angle sits at offset 6 instead of 5.
const char* const kGoldenRaw =
    "03 00 00 00 01 00 00 00"
    " 64 00 c8 00 01 00 00 00 00 00 00 00 00 00 00 00"
    " 96 00 dc 00 02 00 5a 00 00 00 00 00 00 00 00 00"
    " fa 00 fa 00 0a 00 00 00 00 00 00 00 00 00 00 00"
    " 00 00 01 00 9e 00 36 00 3f 00";

// Goes through the template's own deserializa, so a null result covers both a record that no
// serialiser recognises and one that its reader refuses. Without limits the default constructor is
// used, not a null limits pointer.
std::unique_ptr<OvTemplate> read(const std::vector<uint8_t>& bytes, const TemplateLimits* l = nullptr) {
  auto t = l != nullptr ? std::make_unique<OvTemplate>(l) : std::make_unique<OvTemplate>();
  if (t->deserializa(bytes.data(), bytes.size()) == nullptr) return nullptr;
  return t;
}

// Stores the low byte first, as the records do. A negative value wraps to two's complement, so -5
// becomes fb ff. The caller must leave room for two bytes at the offset.
void put16(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

// Vector equality compares lengths too, so a missing or surplus trailing byte fails as well as a
// wrong one.
TEST(GoldenRecords, EachFormatByteForByte) {
  auto t = golden();
  EXPECT_EQ(write(*t, kFormat1), hex(kGoldenFormat1));
  EXPECT_EQ(write(*t, kFormat2), hex(kGoldenFormat2));
  EXPECT_EQ(write(*t, kFormat3), hex(kGoldenFormat3));
  EXPECT_EQ(write(*t, kFormatClassic), hex(kGoldenClassic));
  EXPECT_EQ(write(*t, kFormatRaw), hex(kGoldenRaw));
}

TEST(GoldenRecords, Format1ReadsBackWithRecomputedEdges) {
  auto t = read(hex(kGoldenFormat1));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->minutiaCount(), 3);
  EXPECT_TRUE(OvTemplate::minutiaEquals(t->minutia(2), minutia(250, 250, 10, 0)));
  ASSERT_EQ(t->edgeCount(), 1);
  // Computed on reading from (100, 200) and (150, 220): the root of 50² + 20² is 53.85, rounded to
  // 54. The slope of 21.8 degrees, with y pointing down, becomes 180 - 21.8, stored as 158.
  EXPECT_EQ(t->edge(0).length, 54);
  EXPECT_EQ(t->edge(0).angle, 158);
  EXPECT_EQ(t->edge(0).flag, 63);
  EXPECT_EQ(t->quality(), 255);  // format 1 stores neither quality nor class
  EXPECT_EQ(t->patternClass(), 14);
}

TEST(GoldenRecords, Format2ReadsBackHalvedWithARebuiltGraph) {
  auto t = read(hex(kGoldenFormat2));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->minutiaCount(), 3);
  // 100 lies 189 from the origin -89; half of that is 94, and 94 * 2 - 89 gives 99. An odd offset
  // thus loses one pixel, while y = 200 has the even offset 232 and survives.
  EXPECT_TRUE(OvTemplate::minutiaEquals(t->minutia(0), minutia(99, 200, 1, 0)));
  EXPECT_TRUE(OvTemplate::minutiaEquals(t->minutia(1), minutia(149, 220, 1, 90)));
  EXPECT_TRUE(OvTemplate::minutiaEquals(t->minutia(2), minutia(249, 250, 1, 0)));  // no types
  EXPECT_EQ(t->edgeCount(), 3);  // the three sides of the triangle
  for (int e = 0; e < t->edgeCount(); ++e) {
    EXPECT_EQ(t->edge(e).flag, 63);
    // The rebuilt graph comes out ordered by length, shortest edge first.
    if (e > 0) {
      EXPECT_LE(t->edge(e - 1).length, t->edge(e).length);
    }
  }
}

TEST(GoldenRecords, Format3AndClassicReadBack) {
  auto t3 = read(hex(kGoldenFormat3));
  ASSERT_NE(t3, nullptr);
  // The record of format 1 reads back with quality 255 and this one with 80, so templatesEqual
  // must not take quality into account. The temporary template lives until the end of the full
  // expression.
  EXPECT_TRUE(t3->templatesEqual(*read(hex(kGoldenFormat1))));
  EXPECT_EQ(t3->quality(), 80);
  EXPECT_EQ(t3->patternClass(), 14);
  auto c = read(hex(kGoldenClassic));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->templatesEqual(*t3));
  EXPECT_EQ(c->quality(), 80);
}

TEST(FormatSizes, WrittenSizesFollowTheLayouts) {
  struct Case {
    int n, m;
  };
  // The cases cover a lone minutia, an ordinary template and the largest count a single byte can
  // hold. With 700 edges over 255 minutiae the same pairs of ends repeat, and each repeat still
  // takes its place in the record.
  for (Case c : {Case{1, 1}, Case{10, 20}, Case{255, 700}}) {
    auto t = std::make_unique<OvTemplate>(nullptr);
    // Distinct positions on a grid of 25 columns, 20 pixels apart. The 490 pixels it reaches also
    // stay within format 2's window: for 255 minutiae the mean x is 246, the origin -9 and the
    // largest offset 499.
    for (int i = 0; i < c.n; ++i) t->addUniqueMinutia(minutia(i % 25 * 20 + 10, i / 25 * 20 + 10, 1, i));
    for (int e = 0; e < c.m; ++e) {
      t->appendEdge(TemplateEdge{static_cast<uint16_t>(e % c.n), static_cast<uint16_t>((e + 1) % c.n), 0, 0, 63});
      t->computeEdgeGeometry(e);
    }
    // A single minutia can only be joined to itself, which computes to length 0, and the classic
    // reader refuses an edge of no length. Length and direction are therefore set by hand.
    if (c.n == 1) t->edge(0) = TemplateEdge{0, 0, 10, 10, 63};
    // The constant is the header plus the count fields. For format 3 it is 7 bytes before the
    // minutiae and three two-byte counts, for edges, polyline points and ranges.
    const size_t sizes[][2] = {{kFormat1, 6u + 7 * c.n + 2 * c.m},
                               {kFormat3, 13u + 9 * c.n + 5 * c.m},
                               {kFormatClassic, 41u + 7 * c.n + 10 * c.m},
                               {kFormatRaw, 8u + 16 * c.n + 10 * c.m}};
    for (const auto& [id, size] : sizes) {
      const std::vector<uint8_t> bytes = write(*t, static_cast<int>(id), 1 << 20);
      EXPECT_EQ(bytes.size(), size) << "format " << id << " n " << c.n;
      // tamanho works the size out from the record's own counts, so it has to agree with what the
      // writer produced.
      EXPECT_EQ(findSerializerById(static_cast<int>(id))->tamanho(bytes.data(), bytes.size()), size);
    }
    // Kept out of the table because the edges add nothing to its size.
    EXPECT_EQ(write(*t, kFormat2).size(), 8u + 3 * c.n);
  }
  // Format 3 counts the polylines too.
  auto t = golden();
  const PolylinePoint pts[] = {{1, 1}, {2, 2}, {3, 3}};
  // The range {3, 2} ends before it begins; setPolylines accepts it as an empty one. It still
  // occupies its four bytes.
  const PolylineRange ranges[] = {{0, 2}, {3, 2}};
  ASSERT_TRUE(t->setPolylines(pts, 3, ranges, 2));
  EXPECT_EQ(write(*t, kFormat3).size(), 13u + 27 + 5 + 4 * (3 + 2));
}

// The figures include/dactyra.h gives hosts to size their buffers by: each
// format's largest template is written at exactly that size, and one edge more
// is refused.
TEST(FormatSizes, TheLargestRecordsAreTheOnesThePublicHeaderGives) {
  struct Case {
    int id, minutiae, edges;
    size_t bytes;
  };
  // Format 1 gives 6 + 7 * 255 + 2 * 32767 = 67325 and classic 41 + 1785 + 10 * 65535 = 657176. In
  // format 3, minutiae and edges account for 168456 bytes and the full polyline stores for the
  // other 171068.
  for (Case c : {Case{kFormat1, 255, 32767, 67325}, Case{kFormat2, 255, 1, 773},
                 Case{kFormat3, 512, 32767, 339524}, Case{kFormatClassic, 255, 65535, 657176},
                 Case{kFormatIso, 255, 32759, 67094}, Case{kFormatAnsi, 255, 31981, 65534}}) {
    auto t = std::make_unique<OvTemplate>(nullptr);
    for (int i = 0; i < c.minutiae; ++i)
      t->addUniqueMinutia(minutia(20 + i % 23 * 20, 20 + i / 23 * 20, 1, i % 360));
    // The count is taken before appending, so it is also the index of the new edge when its
    // geometry is computed. Consecutive minutiae are distinct points, hence no edge has length 0.
    const auto addEdge = [&t, &c] {
      const int e = t->edgeCount();
      t->appendEdge(TemplateEdge{static_cast<uint16_t>(e % c.minutiae),
                                 static_cast<uint16_t>((e + 1) % c.minutiae), 0, 0, 63});
      t->computeEdgeGeometry(e);
    };
    for (int e = 0; e < c.edges; ++e) addEdge();
    // The size given for format 3 includes full polyline stores, so both are filled to capacity.
    // Each range {0, 0} names the first point, which keeps it valid.
    if (c.id == kFormat3) {
      const std::vector<PolylinePoint> points(OvTemplate::kPolylinePointCapacity, PolylinePoint{1, 1});
      const std::vector<PolylineRange> ranges(OvTemplate::kPolylineCapacity, PolylineRange{0, 0});
      ASSERT_TRUE(t->setPolylines(points.data(), OvTemplate::kPolylinePointCapacity, ranges.data(),
                                  OvTemplate::kPolylineCapacity));
    }
    // The buffer of 1048576 bytes exceeds the largest record, so the refusal further down comes
    // from the format's own limit and not from lack of room.
    EXPECT_EQ(write(*t, c.id, 1 << 20).size(), c.bytes) << "format " << c.id;
    if (c.id == kFormat2) continue;  // stores no edges
    addEdge();
    EXPECT_TRUE(write(*t, c.id, 1 << 20).empty()) << "format " << c.id;
  }
}

TEST(WritersRefuse, WhatTheirFormatCannotHoldAndShortBuffers) {
  auto many = std::make_unique<OvTemplate>(nullptr);
  // One minutia more than a one-byte count can express. Formats 1 and classic refuse the template,
  // whereas format 2 thins it and still writes a record.
  for (int i = 0; i < 256; ++i) many->addUniqueMinutia(minutia(i % 16 * 30, i / 16 * 30, 1, 0));
  many->appendEdge(TemplateEdge{0, 1, 0, 30, 63});
  EXPECT_TRUE(write(*many, kFormat1).empty());
  EXPECT_TRUE(write(*many, kFormatClassic).empty());
  const std::vector<uint8_t> f2 = write(*many, kFormat2);
  ASSERT_FALSE(f2.empty());
  EXPECT_LE(f2[7], 255);
  EXPECT_EQ(f2.size(), 8u + 3 * f2[7]);


  // A short buffer: nothing written, size unchanged, whatever the format.
  auto t = golden();
  for (int id : {kFormat1, kFormat2, kFormat3, kFormatClassic, kFormatRaw}) {
    std::vector<uint8_t> buffer(8, 0xEE);
    // One byte less than the record needs. Format 2 would thin to fit such a buffer, so it gets 10
    // instead, one byte short of the 8-byte header and a single 3-byte record.
    int size = id == kFormat2 ? 10 : static_cast<int>(write(*t, id).size()) - 1;
    if (id != kFormat2) buffer.assign(static_cast<size_t>(size), 0xEE);
    const int before = size;
    EXPECT_EQ(writeTemplateById(*t, buffer.data(), &size, id), nullptr) << id;
    EXPECT_EQ(size, before);
    // The 0xEE fill would show any byte written before the writer noticed the lack of room.
    for (uint8_t b : buffer) ASSERT_EQ(b, 0xEE);
  }
  // Directions outside 0..359 are refused by the own readers, so by their writers.
  auto turned = golden();
  turned->minutia(1).angle = 360;
  for (int id : {kFormat1, kFormat3, kFormatClassic}) EXPECT_TRUE(write(*turned, id).empty()) << id;

  OvTemplate empty;
  int size = 100;
  uint8_t out[100];
  EXPECT_EQ(writeTemplateById(empty, out, &size, kFormat1), nullptr);  // no reader takes it
  EXPECT_EQ(writeTemplateById(empty, out, &size, kFormat2), nullptr);  // no origin
  EXPECT_EQ(writeTemplateById(empty, out, &size, kFormat3), nullptr);
  EXPECT_EQ(writeTemplateById(empty, out, &size, kFormatClassic), nullptr);
  // The template and the buffer are good here; only the id has no serialiser.
  EXPECT_EQ(writeTemplateById(*t, out, &size, 42), nullptr);
}

// Every export reads in the 640 x 640 frame: the own writers refuse a
// template that their readers would refuse there, and format 2 leaves out of
// its window a minutia that the reading walk would crop.
TEST(WritersRefuse, PositionsOutsideTheReadingFrame) {
  struct Case {
    int x, y;
    bool formats1And3, classic;
  };
  // Formats 1 and 3 take positions from 0 to 639, while classic also takes 640. That is why 640
  // splits the two columns and 641 fails both.
  for (Case c : {Case{639, 639, true, true}, Case{0, 0, true, true}, Case{640, 10, false, true},
                 Case{10, 640, false, true}, Case{641, 10, false, false},
                 Case{-1, 10, false, false}, Case{10, -1, false, false}}) {
    auto t = golden();
    // The fields are changed directly, so the edge keeps its earlier length of 54 and direction of
    // 158. Only the position can then decide whether the record is written.
    t->minutia(1).x = static_cast<int16_t>(c.x);
    t->minutia(1).y = static_cast<int16_t>(c.y);
    for (int id : {kFormat1, kFormat3}) {
      const std::vector<uint8_t> b = write(*t, id);
      EXPECT_EQ(!b.empty(), c.formats1And3) << id << " at " << c.x << "," << c.y;
      if (!b.empty()) {
        // Whatever the writer accepts, the reader must accept too; this is the agreement the test
        // guards.
        EXPECT_NE(read(b), nullptr) << id;
      }
    }
    const std::vector<uint8_t> b = write(*t, kFormatClassic);
    EXPECT_EQ(!b.empty(), c.classic) << "classic at " << c.x << "," << c.y;
    if (!b.empty()) {
      EXPECT_NE(read(b), nullptr);
    }
  }
  // Inside the window but past the frame: left out.
  auto wide = make({{645, 300, 1, 0}, {400, 300, 1, 0}, {420, 320, 1, 0}});
  // The mean x is 488, so the origin is 233 and 645 has the offset 412, within reach of a byte
  // when halved. It would read back as 206 * 2 + 233 = 645, past the frame.
  const std::vector<uint8_t> f2 = write(*wide, kFormat2);
  ASSERT_FALSE(f2.empty());
  EXPECT_EQ(f2[7], 2);
  // A minutia at 0 whose offset from the origin is odd would read back at -1.
  EXPECT_TRUE(write(*make({{0, 100, 1, 0}}), kFormat2).empty());  // origin (-255, -155)
  // One pixel further right the origin becomes -254. The offset is still 255 and halves to 127,
  // but 254 - 254 reads back at 0, just inside the frame.
  EXPECT_FALSE(write(*make({{1, 100, 1, 0}}), kFormat2).empty());
}

TEST(Format1, MinutiaChecksOfTheReader) {
  struct Case {
    int x, angle;
    bool read;
  };
  // The frame of a default template is 640 wide; positions start at 0.
  for (Case c : {Case{-5, 0, false}, Case{0, 359, true}, Case{639, 359, true}, Case{640, 0, false},
                 Case{10, -1, false}, Case{10, 360, false}}) {
    std::vector<uint8_t> b = hex(kGoldenFormat1);
    // The first minutia begins at byte 4, with x there, y at 6, the type at 8 and the angle at 9.
    put16(b, 4, c.x);
    put16(b, 9, c.angle);
    EXPECT_EQ(read(b) != nullptr, c.read) << c.x << " " << c.angle;
  }
  std::vector<uint8_t> b = hex(kGoldenFormat1);
  // The last byte of the record is the second end of its only edge; the valid indices are 0 to 2.
  b[28] = 3;  // an edge end that names no minutia
  EXPECT_EQ(read(b), nullptr);
  b = hex(kGoldenFormat1);
  b[3] = 0;  // no minutiae
  EXPECT_EQ(read(b), nullptr);
}

TEST(Format1, RecordsWithoutEdgesAreReadAndGetAGraph) {
  auto one = make({{100, 100, 1, 0}});
  const std::vector<uint8_t> b = write(*one, kFormat1);
  // The record ends with an edge count of zero: 6 + 7 bytes. A lone minutia has nothing to be
  // joined to, so the rebuilt graph stays empty.
  ASSERT_EQ(b.size(), 13u);
  auto back = read(b);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->minutiaCount(), 1);
  EXPECT_EQ(back->edgeCount(), 0);

  auto pair = make({{100, 100, 1, 0}, {150, 100, 1, 0}});
  auto rebuilt = read(write(*pair, kFormat1));
  ASSERT_NE(rebuilt, nullptr);
  ASSERT_EQ(rebuilt->edgeCount(), 1);
  EXPECT_EQ(rebuilt->edge(0).flag, 63);
}

TEST(Format2, OriginWindowAndHalving) {
  auto t = make({{100, 100, 1, 10}, {300, 300, 2, 21}});
  const std::vector<uint8_t> b = write(*t, kFormat2);
  // The mean is 200, hence the origin -55. The offset 155 halves to 77 and the offset 355 to 177;
  // the direction 21 halves to 10, which is why it reads back as 20.
  EXPECT_EQ(b, hex("a7 ff 02 c9 ff c9 ff 02 4d 4d 05 b1 b1 0a"));  // origin -55, records 77 and 177
  auto back = read(b);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(OvTemplate::minutiaEquals(back->minutia(0), minutia(99, 99, 1, 10)));
  EXPECT_TRUE(OvTemplate::minutiaEquals(back->minutia(1), minutia(299, 299, 1, 20)));
}

TEST(Format2, ThinsToTheCapacity) {
  auto t = make({{100, 100, 1, 0}, {110, 100, 1, 0}, {120, 100, 1, 0}, {130, 100, 1, 0}, {140, 100, 1, 0}});
  std::vector<uint8_t> out(14);
  int size = 14;
  ASSERT_NE(writeTemplateById(*t, out.data(), &size, kFormat2), nullptr);
  // Here c is the number of records that fit, (14 - 8) / 3 = 2. Both steps in this test match 5 /
  // (c - 1), giving 5 here and 2.5 when c is 3. The reported size counts the records taken, not
  // the capacity.
  EXPECT_EQ(size, 11);  // c = 2, step 5: only the first minutia is taken
  EXPECT_EQ(out[7], 1);
  for (int capacity : {0, 8, 10}) {  // room for no record: refused, not an empty record
    size = capacity;
    EXPECT_EQ(writeTemplateById(*t, out.data(), &size, kFormat2), nullptr) << capacity;
  }
  size = 17;  // c = 3, step 2.5: minutiae 0 and 2; the mark then passes the last index
  ASSERT_NE(writeTemplateById(*t, out.data(), &size, kFormat2), nullptr);
  EXPECT_EQ(out[7], 2);
}

TEST(Format2, ReaderChecks) {
  std::vector<uint8_t> b = hex(kGoldenFormat2);
  b[7] = 0;
  // Cut to the bare header so that the length agrees with a count of zero, leaving the count
  // itself as the reason for the refusal.
  EXPECT_EQ(read(std::vector<uint8_t>(b.begin(), b.begin() + 8)), nullptr);
  b = hex(kGoldenFormat2);
  // The byte holds half a direction, so 180 would stand for 360, and 179 is the highest that stays
  // below it.
  b[10] = 180;  // angle byte
  EXPECT_EQ(read(b), nullptr);
  b = hex(kGoldenFormat2);
  b[8] = 200;  // the byte is compared with the frame: 200 < 256
  TemplateLimits small{150, 500, 10, 10};
  EXPECT_EQ(read(b, &small), nullptr);
  EXPECT_NE(read(b), nullptr);
}

TEST(Format3, KeepsWhatItStores) {
  auto t = golden();
  t->setPatternClass(kRightLoop);
  // The ridge line comes back as stored, but the two flags do not: a ridge flag of 7 reads back as
  // 1 and an edge flag of 255 as 63.
  t->minutia(0).ridgeLine = 12;
  t->minutia(0).ridgeFlag = 7;
  t->edge(0).flag = 255;
  const PolylinePoint pts[] = {{1, 2}, {3, 4}};
  const PolylineRange ranges[] = {{0, 1}};
  ASSERT_TRUE(t->setPolylines(pts, 2, ranges, 1));
  auto back = read(write(*t, kFormat3));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->quality(), 80);
  EXPECT_EQ(back->patternClass(), kRightLoop);
  EXPECT_EQ(back->minutia(0).ridgeLine, 12);
  EXPECT_EQ(back->minutia(0).ridgeFlag, 1);
  EXPECT_EQ(back->edge(0).flag, 63);
  ASSERT_EQ(back->polylinePointCount(), 2);
  EXPECT_EQ(back->polylinePoints()[1].y, 4);
  EXPECT_EQ(back->polylineRanges()[0].last, 1);
}

TEST(Format3, ReaderChecks) {
  auto t = golden();
  const PolylinePoint pts[] = {{1, 2}, {3, 4}};
  const PolylineRange ranges[] = {{0, 1}};
  ASSERT_TRUE(t->setPolylines(pts, 2, ranges, 1));
  const std::vector<uint8_t> good = write(*t, kFormat3);
  // The record ends with the two-byte range count and one range of four bytes, which puts the
  // count six bytes before the end. The range's first index follows at +2 and its last at +4.
  const size_t k2At = good.size() - 6;
  struct Case {
    size_t at;
    int value;
    const char* what;
  };
  // The fixed offsets follow from the layout: minutia count at 5, the first x at 7, and the edge
  // count at 7 + 3 * 9 = 34.
  const Case cases[] = {
      {5, 0, "no minutiae"},
      {7, 640, "x at the frame width"},
      {34, 0, "no edges"},
      {k2At, 10001, "more polylines than the store"},
      {k2At + 4, 2, "a range past the points"},
      {k2At + 2, -2 & 0xFFFF, "a range before the points"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    put16(b, c.at, c.value);
    EXPECT_EQ(read(b), nullptr) << c.what;
  }
  std::vector<uint8_t> b = good;
  // Zero is the lowest valid coordinate, which separates this case from the negative ones below.
  put16(b, 7, 0);
  EXPECT_NE(read(b), nullptr);
  for (size_t at : {size_t{7}, size_t{9}}) {
    b = good;
    put16(b, at, -5 & 0xFFFF);
    EXPECT_EQ(read(b), nullptr) << "a negative coordinate at " << at;
  }
}

TEST(Classic, QualityAndFrameFieldsWritten) {
  auto t = golden();
  t->setQuality(255);
  // 255 is what a template reports after reading a format that stores no quality; classic writes
  // 60 in its place. Real values such as 100 go in unchanged.
  EXPECT_EQ(write(*t, kFormatClassic)[9], 60);
  t->setQuality(100);
  EXPECT_EQ(write(*t, kFormatClassic)[9], 100);
  // The frame field is the source side up to 500, so every reader takes it.
  t->setImageSize(1000, 800);
  const std::vector<uint8_t> b = write(*t, kFormatClassic);
  EXPECT_EQ(b[20] | b[21] << 8, 500);
  // The frame of these limits is 500, so a field holding the full 1000 would lie past it, while
  // the capped field just fits.
  TemplateLimits engine{500, 500, 100, 1000};
  EXPECT_NE(read(b, &engine), nullptr);
  EXPECT_NE(read(b), nullptr);
  // Read back, the field gives the image size again, so the record converts
  // to itself.
  t->setImageSize(300, 420);
  const std::vector<uint8_t> small = write(*t, kFormatClassic);
  EXPECT_EQ(small[20] | small[21] << 8, 300);
  auto back = read(small);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->imageWidth(), 300);
  // Writing the template that was read must give the same bytes, which fails if any field changes
  // on the way through.
  EXPECT_EQ(write(*back, kFormatClassic), small);
}

TEST(Classic, VersionsAndNormalisation) {
  // Minutia 0 has the smaller y: normalisation swaps the edge's ends.
  std::vector<uint8_t> b = hex(kGoldenClassic);
  // The golden record carries 04 01, that is 260, whose edges are kept as stored. Version 259 has
  // its ends reordered by the reader.
  for (auto [version, swapped] : std::vector<std::pair<int, bool>>{{259, true}, {260, false}}) {
    put16(b, 5, version);
    auto t = read(b);
    ASSERT_NE(t, nullptr) << version;
    EXPECT_EQ(t->edge(0).a, swapped ? 1 : 0) << version;
  }
  put16(b, 5, 256);
  // Version 256 is turned down at recognition already, so no reader is chosen for the record.
  EXPECT_EQ(findSerializerFor(b.data(), b.size()), nullptr);
}

TEST(Classic, ReaderChecks) {
  struct Case {
    size_t at;
    int value;
    bool read;
    const char* what;
  };
  // An edge takes ten bytes from 58: its ends at 58 and 60, the direction at 62, the length at 64
  // and the flag at 66.
  const Case cases[] = {
      {33, 640, true, "x at the frame width is inside"},
      {33, 641, false, "x past the frame"},
      {33, -1 & 0xFFFF, false, "a negative x"},
      {35, -32768 & 0xFFFF, false, "a negative y"},
      {20, 641, false, "frame field past the template frame"},
      {24, 199, false, "resolution below 200"},
      {32, 0, false, "no minutiae"},
      {64, 0, false, "edge of no length"},
      {62, 180, false, "edge direction out of range"},
      {66, 255, true, "a stored flag"},
      {66, 0x1FF, true, "the flag's high byte passed over"},
      {58, 0x8000, false, "edge end negative as a signed field"},
      {60, 200, false, "edge end past the minutiae"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = hex(kGoldenClassic);
    // The minutia count is a single byte. put16 would also overwrite byte 33, the low half of the
    // first x, and change two things at once.
    if (c.at == 32) {
      b[32] = 0;
    } else {
      put16(b, c.at, c.value);
    }
    EXPECT_EQ(read(b) != nullptr, c.read) << c.what;
  }
  std::vector<uint8_t> b = hex(kGoldenClassic);
  put16(b, 66, 255);
  EXPECT_EQ(read(b)->edge(0).flag, 63);  // capped to what the matcher's tables hold
}

TEST(Classic, NoEdgesGetsARebuiltGraph) {
  auto pair = make({{100, 100, 1, 0}, {150, 100, 1, 0}, {120, 140, 1, 0}});
  pair->setEdgeCount(0);
  const std::vector<uint8_t> b = write(*pair, kFormatClassic);
  // Header, three minutiae and no edge bytes; the reader then joins the three points into a
  // triangle.
  ASSERT_EQ(b.size(), 41u + 21);
  auto back = read(b);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->edgeCount(), 3);
  for (int e = 0; e < back->edgeCount(); ++e) EXPECT_EQ(back->edge(e).flag, 63);
}

TEST(Classic, HugeEdgeCountIsRefusedBeforeAnyAllocation) {
  std::vector<uint8_t> b = hex(kGoldenClassic);
  // Bytes 54 to 57 are the edge count, low byte first, so this sets 2147483647. At ten bytes an
  // edge the size would no longer fit 32 bits; tamanho answers 0 for such a record.
  b[54] = 0xFF;
  b[55] = 0xFF;
  b[56] = 0xFF;
  b[57] = 0x7F;
  EXPECT_EQ(findSerializerById(kFormatClassic)->tamanho(b.data(), b.size()), 0u);
  EXPECT_EQ(read(b), nullptr);
}

TEST(Raw, WrittenByIdAndNeverRecognised) {
  auto t = make({{10, 10, 1, 0}, {20, 20, 1, 0}}, {{0, 1}});
  const std::vector<uint8_t> b = write(*t, kFormatRaw);
  EXPECT_EQ(b.size(), 50u);
  const SerializadorTemplate* raw = findSerializerById(kFormatRaw);
  ASSERT_NE(raw, nullptr);
  // With no mark at its start the record cannot be told from other data, so recognition has to say
  // no. Reading it takes the serialiser fetched by id and called directly, as done below.
  EXPECT_FALSE(raw->reconhece(b.data(), b.size()));
  EXPECT_EQ(read(b), nullptr);
  OvTemplate back(nullptr);
  ASSERT_NE(raw->deserializa(back, b.data(), b.size()), nullptr);
  EXPECT_TRUE(back.templatesEqual(*t));
}

TEST(Truncated, EveryShortenedRecordIsRefused) {
  // Polylines of format 3 included: a cut may fall in any block.
  auto t = golden();
  const PolylinePoint pts[] = {{1, 2}, {3, 4}, {5, 6}};
  const PolylineRange ranges[] = {{0, 1}, {1, 2}};
  ASSERT_TRUE(t->setPolylines(pts, 3, ranges, 2));
  // Raw is absent because read refuses it even when whole.
  for (int id : {kFormat1, kFormat2, kFormat3, kFormatClassic, kFormatIso, kFormatAnsi}) {
    const std::vector<uint8_t> good = write(*t, id);
    ASSERT_FALSE(good.empty()) << id;
    // The full record must read first; otherwise the refusals below would prove nothing about the
    // cut.
    ASSERT_NE(read(good), nullptr) << id;
    // Starts at length 0, so an empty input is covered, and stops one byte short of the full
    // record.
    for (size_t length = 0; length < good.size(); ++length)
      EXPECT_EQ(read(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(length))), nullptr)
          << "format " << id << " cut to " << length << " of " << good.size() << " bytes";
  }
}
