// The ISO and ANSI serialisers: golden bytes, sizes, unit conversions,
// reading rules and refusals of templates a record cannot hold.
#include <gtest/gtest.h>

#include <set>

#include "FmrTestTemplates.h"
#include "RecordChecker.h"
#include "support/test_data.h"
#include "templates/FmrByteOrder.h"
#include "templates/FmrIsoRecord.h"
#include "templates/RegistroSerializadores.h"
#include "templates/SerializadorANSI.h"
#include "templates/SerializadorISO.h"

namespace {

using namespace fmr_test;

// Both serialisers are stateless as used here: every test shares these two const objects, and each
// call gets its template and bytes from the caller.
const SerializadorISO kIso;
const SerializadorANSI kAnsi;

// Reads through the registry walk, as conversion does.
std::unique_ptr<OvTemplate> readRecord(const Bytes& record) {
  // A refused record gives a null pointer instead of a half-filled template, so callers assert on
  // the pointer before they look at any field.
  auto tpl = std::make_unique<OvTemplate>();
  if (!tpl->deserializa(record.data(), record.size())) return nullptr;
  return tpl;
}

TEST(SerializadorISO, WritesTheGoldenRecord) {
  const Bytes written = write(*goldenTemplate(), kFormatIso);
  EXPECT_EQ(written, fromHex(kGoldenIsoHex));
  EXPECT_EQ(kIso.formato(), 200);
  EXPECT_EQ(kIso.tipo(written.data(), written.size()), 14);
  EXPECT_EQ(kIso.tamanho(written.data(), written.size()), 0u);
}

TEST(SerializadorANSI, WritesTheGoldenRecord) {
  const Bytes written = write(*goldenTemplate(), kFormatAnsi);
  EXPECT_EQ(written, fromHex(kGoldenAnsiHex));
  EXPECT_EQ(kAnsi.formato(), 201);
}

TEST(SerializadorISO, ReadsTheGoldenRecordBack) {
  const Bytes record = fromHex(kGoldenIsoHex);
  OvTemplate tpl;
  // The reader returns the position just past the record, so comparing with data + size also
  // proves that every one of the 64 bytes was accounted for.
  ASSERT_EQ(kIso.deserializa(tpl, record.data(), record.size()), record.data() + record.size());
  ASSERT_EQ(tpl.minutiaCount(), 3);
  const struct {
    // The core stands last because the ISO record keeps it outside the view's minutiae; the reader
    // appends it after the two ordinary ones.
    int x, y, type, angle;
  } expected[] = {{100, 200, kRidgeEnding, 0}, {150, 220, kBifurcation, 90}, {250, 250, kCore, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tpl.minutia(i).x, expected[i].x);
    EXPECT_EQ(tpl.minutia(i).y, expected[i].y);
    EXPECT_EQ(tpl.minutia(i).type, expected[i].type);
    EXPECT_EQ(tpl.minutia(i).angle, expected[i].angle);
  }
  ASSERT_EQ(tpl.edgeCount(), 1);
  EXPECT_EQ(tpl.edge(0).a, 0);
  EXPECT_EQ(tpl.edge(0).b, 1);
  // The segment stores only the two index bytes 00 01, so length, angle and flag cannot come from
  // the record. The ends differ by 50 and 20, and the root of 2900 is about 53.9, which gives 54.
  EXPECT_EQ(tpl.edge(0).length, 54);
  EXPECT_EQ(tpl.edge(0).angle, 158);
  EXPECT_EQ(tpl.edge(0).flag, 63);
  EXPECT_EQ(tpl.quality(), 80);
  EXPECT_EQ(tpl.imageWidth(), 500);
}

// The ANSI record has no separate place for the core: it is the third of three ordinary entries,
// so its position survives and its type does not.
TEST(SerializadorANSI, ReadsTheGoldenRecordBackWithTheCoreAsARidgeEnding) {
  const auto tpl = readRecord(fromHex(kGoldenAnsiHex));
  ASSERT_TRUE(tpl);
  ASSERT_EQ(tpl->minutiaCount(), 3);
  EXPECT_EQ(tpl->minutia(2).type, kRidgeEnding);
  EXPECT_EQ(tpl->minutia(2).x, 250);
  EXPECT_EQ(tpl->minutia(1).angle, 90);
  ASSERT_EQ(tpl->edgeCount(), 1);
  EXPECT_EQ(tpl->edge(0).length, 54);
}

TEST(FmrSerializers, ThirtyMinutiaeAndSeventyEdges) {
  const auto tpl = gridTemplate(30, 70);
  const Bytes iso = write(*tpl, kFormatIso);
  // 24 header + 4 view header + 6 x 30 minutiae + 2 for the extended data length + 6 for an empty
  // core and delta block + 150 for the segment block = 366. The segment block is 10 + 2 x 70 =
  // 150.
  ASSERT_EQ(iso.size(), 366u);
  EXPECT_EQ(fmr_get_be(&iso[8], 4), 366u);
  const size_t isoExt = 24 + 4 + 6 * 30;
  EXPECT_EQ(fmr_get_be(&iso[isoExt], 2), 6u + 150u);
  // The core and delta block is written even when it holds nothing: identifier 2, length 6 with
  // its own four bytes included, then two zero counts. The segment block therefore starts 8 bytes
  // after the extended data length.
  EXPECT_EQ(Bytes(iso.begin() + isoExt + 2, iso.begin() + isoExt + 8),
            fromHex("00 02 00 06 00 00"));
  EXPECT_EQ(fmr_get_be(&iso[isoExt + 8], 2), 0x1001u);
  EXPECT_EQ(fmr_get_be(&iso[isoExt + 10], 2), 150u);

  const Bytes ansi = write(*tpl, kFormatAnsi);
  // The header is two bytes longer than the ISO one and the empty six-byte core and delta block is
  // absent, so 366 + 2 - 6 = 362. The total length sits at the same offset 8 but takes two bytes
  // here, not four.
  ASSERT_EQ(ansi.size(), 362u);
  EXPECT_EQ(fmr_get_be(&ansi[8], 2), 362u);
  const size_t ansiExt = 26 + 4 + 6 * 30;
  EXPECT_EQ(fmr_get_be(&ansi[ansiExt], 2), 150u);
  EXPECT_EQ(fmr_get_be(&ansi[ansiExt + 4], 2), 150u);

  // Read back: same positions and types, and the same edges from the list.
  for (const Bytes* record : {&iso, &ansi}) {
    const auto back = readRecord(*record);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->minutiaCount(), 30);
    ASSERT_EQ(back->edgeCount(), 70);
    // Sets ignore the order in which edges come back but keep the direction of each pair, so (0,
    // 1) read as (1, 0) would fail. They also swallow duplicates, which is why the edge count is
    // asserted first.
    std::set<std::pair<int, int>> written, read;
    for (int e = 0; e < 70; ++e) {
      written.insert({tpl->edge(e).a, tpl->edge(e).b});
      read.insert({back->edge(e).a, back->edge(e).b});
      EXPECT_EQ(back->edge(e).flag, 63);
    }
    EXPECT_EQ(read, written);
    for (int i = 0; i < 30; ++i) {
      EXPECT_EQ(back->minutia(i).x, tpl->minutia(i).x);
      EXPECT_EQ(back->minutia(i).y, tpl->minutia(i).y);
    }
  }
}

TEST(FmrSerializers, ViewQualityIsSixtyWhenUnsetOrOutOfRange) {
  const struct {
    // The pairs bracket the limit: 100 is the last value kept, 101 the first replaced. Zero is a
    // real quality and must not be taken for unset.
    uint8_t quality, written;
  } cases[] = {{255, 60}, {150, 60}, {101, 60}, {100, 100}, {0, 0}, {37, 37}};
  for (const auto& c : cases) {
    auto tpl = goldenTemplate();
    tpl->setQuality(c.quality);
    // The quality is the third byte of the view header, which follows a record header of 24 bytes
    // in ISO and 26 in ANSI.
    EXPECT_EQ(write(*tpl, kFormatIso)[24 + 2], c.written) << int{c.quality};
    EXPECT_EQ(write(*tpl, kFormatAnsi)[26 + 2], c.written) << int{c.quality};
  }
}

// Writes one minutia at the angle and reads it back through the registry.
int isoRoundTrip(int angle) {
  const auto back =
      readRecord(write(*makeTemplate({{10, 10, kRidgeEnding, angle}}, {}), kFormatIso));
  // A refusal becomes -1, which no angle in the tables equals, so it shows up as a failed
  // comparison and not as a null access.
  return back ? back->minutia(0).angle : -1;
}

int ansiRoundTrip(int angle) {
  const auto back =
      readRecord(write(*makeTemplate({{10, 10, kRidgeEnding, angle}}, {}), kFormatAnsi));
  return back ? back->minutia(0).angle : -1;
}

TEST(FmrSerializers, IsoAnglesAreInUnitsOf360Over256) {
  const struct {
    // An angle of 4 shows both truncations: (4 + 180) x 256 / 360 = 130.8 is stored as 130, and
    // 130 x 360 / 256 = 182.8 is read as 182, which turned back by 180 gives 2.
    int angle, byte, back;
  } cases[] = {{0, 128, 0},    {90, 192, 90},   {180, 0, 180},
               {270, 64, 270}, {359, 127, 358}, {4, 130, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(SerializadorISO::directionByte(c.angle), c.byte) << c.angle;
    EXPECT_EQ(SerializadorISO::angleOf(static_cast<uint8_t>(c.byte)), c.back) << c.byte;
    EXPECT_EQ(isoRoundTrip(c.angle), c.back) << c.angle;
  }
  std::set<int> losses;
  // Adding 360 before the modulo measures the loss round the circle: an angle of 0 coming back as
  // 359 would count as a loss of 1, not as -359.
  for (int angle = 0; angle < 360; ++angle)
    losses.insert((angle - SerializadorISO::angleOf(SerializadorISO::directionByte(angle)) + 360) %
                  360);
  // Equality is stricter than an upper bound: no angle may lose more than 2 degrees, and losses of
  // 0, 1 and 2 must all occur.
  EXPECT_EQ(losses, (std::set<int>{0, 1, 2}));
}

TEST(FmrSerializers, AnsiAnglesAreInUnitsOfTwoDegrees) {
  const struct {
    // Only one truncation happens here, on writing: 359 turned by 180 is 179, and 179 / 2 is
    // stored as 89, read back as 358. Even angles return unchanged.
    int angle, byte, back;
  } cases[] = {{0, 90, 0},    {1, 90, 0},     {90, 135, 90},
               {180, 0, 180}, {270, 45, 270}, {359, 89, 358}};
  for (const auto& c : cases) {
    EXPECT_EQ(SerializadorANSI::directionByte(c.angle), c.byte) << c.angle;
    EXPECT_EQ(ansiRoundTrip(c.angle), c.back) << c.angle;
  }
  std::set<int> losses;
  for (int angle = 0; angle < 360; ++angle) {
    const int byte = SerializadorANSI::directionByte(angle);
    // Angle 179 gives the largest byte: 179 + 180 = 359, halved to 179.
    EXPECT_LE(byte, 179);
    // The byte is decoded by arithmetic written out here, so the writer's conversion is checked
    // without the reader; ansiRoundTrip covers the two together.
    losses.insert((angle - (2 * byte + 180) % 360 + 360) % 360);
  }
  EXPECT_EQ(losses, (std::set<int>{0, 1}));
}

// Both standards measure the record direction counter-clockwise from the
// horizontal; the record direction points opposite to the template angle.
// A ridge ending whose template angle is 90 degrees has a record direction of
// 270 degrees in either unit; the ISO sample's first minutia (direction byte
// 80, i.e. 112.5 degrees) reads as a template angle of 292.
TEST(FmrSerializers, RecordDirectionIsTheTemplateAngleTurnedHalfACircle) {
  EXPECT_EQ(SerializadorISO::directionByte(90) * 360 / 256, 270);
  EXPECT_EQ(SerializadorANSI::directionByte(90) * 2, 270);
  EXPECT_EQ(SerializadorISO::angleOf(80), 292);
  for (int angle = 0; angle < 360; ++angle) {
    const int iso = SerializadorISO::directionByte(angle) * 360 / 256;
    const int ansi = SerializadorANSI::directionByte(angle) * 2;
    // Angle 4 reaches the tolerance: its ISO byte 130 stands for 182 degrees after truncation, its
    // ANSI byte 92 for 184.
    EXPECT_LE(std::abs(iso - ansi), 2) << angle;  // each unit truncates
  }
}

TEST(SerializadorISO, WritesCoresAndDeltasInTheirBlockAndSkipsTheReservedType) {
  const auto tpl = makeTemplate({{10, 10, kOtherMinutia, 0},
                                 {20, 20, kRidgeEnding, 45},
                                 {30, 30, 3, 0},
                                 {40, 40, kBifurcation, 90},
                                 {50, 60, kCore, 10},
                                 {70, 80, kDelta, 20}},
                                {{0, 1}, {1, 3}, {3, 2}, {1, 4}});
  const Bytes record = write(*tpl, kFormatIso);
  ASSERT_FALSE(record.empty());
  // The fourth byte of the view header counts the view's minutiae. Core and delta are left out of
  // it as well, so six template minutiae give 3.
  EXPECT_EQ(record[24 + 3], 3) << "the reserved type 3 is neither written nor counted";
  // The type takes the top two bits of an entry's first byte; the other six are the high bits of
  // x, hence the shift.
  EXPECT_EQ(record[24 + 4] >> 6, kOtherMinutia);
  // Core and delta block: one core and one delta, 4 bytes each.
  const size_t ext = 24 + 4 + 18;
  // The block length 0x0e is 14: four bytes of identifier and length, then one count byte and four
  // position bytes for the core, and the same for the delta. The positions 0x32, 0x3c and 0x46,
  // 0x50 are 50, 60 and 70, 80.
  EXPECT_EQ(Bytes(record.begin() + ext + 2, record.begin() + ext + 16),
            fromHex("00 02 00 0e 01 00 32 00 3c 01 00 46 00 50"));
  // Only the edges between two written minutiae remain, in view indices.
  EXPECT_EQ(Bytes(record.end() - 14, record.end()),
            fromHex("10 01 00 0e 53 45 47 00 02 00 00 01 01 02"));
  // The 46 fixed bytes are 24 header, 4 view header, 2 extended data length, 6 for the core and
  // delta block's frame and counts, and 10 before the first segment. With 18, 8 and 4 more the
  // record has 76 bytes.
  EXPECT_EQ(record.size(), 46u + 6 * 3 + 4 * 2 + 2 * 2);

  const auto back = readRecord(record);
  ASSERT_TRUE(back);
  // Template minutiae 0, 1 and 3 become view indices 0, 1 and 2, so edge {1, 3} is stored as 01
  // 02. Edges {3, 2} and {1, 4} are dropped because one end is the reserved type or the core. The
  // core and the delta come back as minutiae 3 and 4.
  ASSERT_EQ(back->minutiaCount(), 5);
  EXPECT_EQ(back->minutia(0).type, kOtherMinutia);
  EXPECT_EQ(back->minutia(3).type, kCore);
  EXPECT_EQ(back->minutia(3).angle, 0) << "written without direction";
  EXPECT_EQ(back->minutia(4).type, kDelta);
  EXPECT_EQ(back->minutia(4).y, 80);
  EXPECT_EQ(back->edgeCount(), 2);
}

TEST(SerializadorANSI, WritesEveryMinutiaAndAllEdges) {
  const auto tpl = makeTemplate({{10, 10, kRidgeEnding, 0},
                                 {20, 20, kDelta, 90},
                                 {30, 30, kOtherMinutia, 0},
                                 {40, 40, kCore, 0}},
                                {{0, 1}, {1, 2}});
  const Bytes record = write(*tpl, kFormatAnsi);
  // The 42 fixed bytes are 26 header, 4 view header, 2 extended data length and 10 before the
  // first segment; there is no core and delta block to add.
  ASSERT_EQ(record.size(), 42u + 6 * 4 + 2 * 2);
  const auto back = readRecord(record);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->minutia(1).type, kRidgeEnding);
  // The delta loses its type but keeps its angle, because it is stored as a full six-byte entry;
  // in an ISO record its four bytes hold only the position.
  EXPECT_EQ(back->minutia(1).angle, 90);
  EXPECT_EQ(back->minutia(2).type, kOtherMinutia);
  EXPECT_EQ(back->minutia(3).type, kRidgeEnding);
  EXPECT_EQ(back->edgeCount(), 2);
}

TEST(FmrSerializers, DeclaredImageSizeCoversEveryMinutia) {
  auto tpl = makeTemplate({{10, 10, kRidgeEnding, 0}, {620, 700, kBifurcation, 0}}, {});
  tpl->setImageSize(300, 400);
  const Bytes iso = write(*tpl, kFormatIso);
  // The declared size is the largest coordinate plus one when that exceeds the image size: 620 + 1
  // and 700 + 1 replace 300 and 400. Without this the record would hold minutiae outside its own
  // image.
  EXPECT_EQ(fmr_get_be(&iso[14], 2), 621u);
  EXPECT_EQ(fmr_get_be(&iso[16], 2), 701u);
  const Bytes ansi = write(*tpl, kFormatAnsi);
  EXPECT_EQ(fmr_get_be(&ansi[16], 2), 621u);
  const auto back = readRecord(iso);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->minutia(1).x, 620) << "no minutia is written as a zero entry";
}

TEST(FmrSerializers, RefusesTemplatesARecordCannotHold) {
  struct Case {
    const char* what;
    std::unique_ptr<OvTemplate> tpl;
    bool iso, ansi;  // whether each writer takes it
  };
  std::vector<Case> cases;
  // The view header counts minutiae in a single byte, so 255 is the most either record can state.
  cases.push_back({"255 minutiae", gridTemplate(255, 10), true, true});
  cases.push_back({"256 minutiae", gridTemplate(256, 10), false, false});
  // Two bits of each 16-bit x field go to the type, which leaves 14 for the coordinate: 16383 is
  // the largest that fits.
  cases.push_back(
      {"coordinate 16384", makeTemplate({{16384, 10, kRidgeEnding, 0}}, {}), false, false});
  cases.push_back(
      {"coordinate 16383", makeTemplate({{16383, 10, kRidgeEnding, 0}}, {}), true, true});
  cases.push_back(
      {"negative coordinate", makeTemplate({{-1, 10, kRidgeEnding, 0}}, {}), false, false});
  // The ANSI length field is 16 bits: 42 + 6 x 255 + 2 x segments bytes.
  cases.push_back({"ANSI record of 65534 bytes", gridTemplate(255, 31981), true, true});
  // 42 + 1530 + 2 x 31982 = 65536, one more than 16 bits can state. The ISO total length has four
  // bytes, so only the ANSI writer refuses.
  cases.push_back({"ANSI record of 65536 bytes", gridTemplate(255, 31982), true, false});
  // The segment block alone would need 10 + 2 x 32763 = 65536 bytes, too many for its own two-byte
  // length, so here both writers refuse.
  cases.push_back({"32763 segments", gridTemplate(255, 32763), false, false});
  // The leading ridge ending keeps the ISO view from being empty, so the refusal is due to the 64
  // cores and not to the rule about views without minutiae. The ANSI writer takes them as 65
  // ordinary entries.
  std::vector<MinutiaFields> singular{{5, 5, kRidgeEnding, 0}};
  for (int i = 0; i < 64; ++i) singular.push_back({10 + i, 10, kCore, 0});
  cases.push_back({"64 cores", makeTemplate(singular, {}), false, true});
  // The ISO reader refuses a view without minutiae, so the writer makes none.
  cases.push_back({"only a core", makeTemplate({{10, 10, kCore, 0}}, {}), false, true});
  cases.push_back({"no minutiae", makeTemplate({}, {}), false, true});
  for (const Case& c : cases) {
    for (const int id : {kFormatIso, kFormatAnsi}) {
      const bool expected = id == kFormatIso ? c.iso : c.ansi;
      // 131072 bytes exceed every record in the table, so no refusal can come from lack of room.
      // The 0xEE fill makes a write after a refusal visible.
      Bytes buffer(1 << 17, 0xEE);
      int size = static_cast<int>(buffer.size());
      const uint8_t* end = writeTemplateById(*c.tpl, buffer.data(), &size, id);
      EXPECT_EQ(end != nullptr, expected) << c.what << " as " << id;
      if (end) {
        EXPECT_TRUE(
            passesRecordChecker(buffer.data(), static_cast<size_t>(size), checkerStandard(id)))
            << c.what;
      } else {
        // The size argument is the capacity on entry and the record length on success; a refusal
        // must leave it as it was.
        EXPECT_EQ(size, static_cast<int>(buffer.size())) << c.what;
        EXPECT_EQ(buffer[0], 0xEE) << c.what << ": nothing written";
      }
    }
  }
}

TEST(FmrSerializers, ShortBufferGetsNothing) {
  const auto tpl = goldenTemplate();
  for (const auto& [id, length] : {std::pair{kFormatIso, 64}, std::pair{kFormatAnsi, 62}}) {
    // The buffer has the full record length while size claims one byte less, so a write past the
    // claimed capacity stays inside the vector and is caught by the comparison with the fill.
    Bytes buffer(static_cast<size_t>(length), 0xEE);
    int size = length - 1;
    EXPECT_EQ(writeTemplateById(*tpl, buffer.data(), &size, id), nullptr);
    EXPECT_EQ(size, length - 1);
    EXPECT_EQ(buffer, Bytes(static_cast<size_t>(length), 0xEE));
    size = length;
    EXPECT_EQ(writeTemplateById(*tpl, buffer.data(), &size, id), buffer.data() + length);
  }
}

// Builds an ISO record at the given resolutions holding the minutiae.
Bytes isoRecordAt(int xResolution, int yResolution, const std::vector<FmrMinutiaEntry>& minutiae,
                  int width = 2000) {
  fmr_iso_record record;
  fmr_iso_init(&record, width, width, xResolution, yResolution, 1);
  fmr_iso_set_view(&record, 0, 0, 0, 0, 50, static_cast<int>(minutiae.size()));
  for (size_t i = 0; i < minutiae.size(); ++i) {
    const FmrMinutiaEntry& m = minutiae[i];
    EXPECT_EQ(fmr_iso_set_minutia(&record, 0, static_cast<int>(i), m.type, m.x, m.y, m.direction,
                                  m.quality),
              kFmrDone);
  }
  Bytes out(1 << 12);
  // The size goes in as the capacity and comes out as the record length, to which the vector is
  // then cut.
  size_t size = out.size();
  fmr_iso_write_buffer(&record, out.data(), &size);
  out.resize(size);
  EXPECT_TRUE(passesRecordChecker(out, "iso"));
  return out;
}

TEST(SerializadorISO, RescalesPositionsByTheDeclaredResolution) {
  const Bytes record = isoRecordAt(394, 197, {{1, 1000, 300, 0, 0}, {2, 20, 40, 0, 0}});
  OvTemplate tpl;  // frame 640 x 640
  ASSERT_NE(kIso.deserializa(tpl, record.data(), record.size()), nullptr);
  // Positions are scaled by 197 / resolution: 1000 x 197 / 394 = 500. The y axis is declared at
  // 197, so 300 stays; the two axes are scaled independently.
  EXPECT_EQ(tpl.minutia(0).x, 500);
  EXPECT_EQ(tpl.minutia(0).y, 300);
  EXPECT_EQ(tpl.minutia(1).x, 10);
  EXPECT_EQ(tpl.imageWidth(), 2000) << "the image size is kept as declared";

  TemplateLimits small{400, 400, 10, 10};
  OvTemplate narrow(&small);
  ASSERT_NE(kIso.deserializa(narrow, record.data(), record.size()), nullptr);
  // The limits grow to fit the rescaled positions, not the declared image of 2000: the largest x
  // is 500, so the width becomes 501, while y = 300 already fits in 400.
  EXPECT_EQ(narrow.limits().maxWidth, 501);
  EXPECT_EQ(narrow.limits().maxHeight, 400);
}

TEST(SerializadorISO, RecognitionAndFieldRefusals) {
  const Bytes golden = fromHex(kGoldenIsoHex);
  EXPECT_TRUE(kIso.reconhece(golden.data(), golden.size()));
  Bytes reserved = golden;
  // Offset 23 is the last header byte and must be zero. This check helps tell an ISO record from
  // other data that shares its opening bytes.
  reserved[23] = 1;
  EXPECT_FALSE(kIso.reconhece(reserved.data(), reserved.size()));
  EXPECT_FALSE(kIso.reconhece(golden.data(), 23));
  EXPECT_FALSE(kIso.reconhece(nullptr, 64));
  // Without a length, the record's own length bounds the reading.
  EXPECT_TRUE(kIso.reconhece(golden.data(), kLengthFromRecord));
  // The first two bytes of the four-byte ISO length 00 00 00 40 are zero, and the ANSI reader does
  // not accept a zero two-byte length.
  EXPECT_FALSE(kAnsi.reconhece(golden.data(), golden.size()))
      << "an ISO length reads as the ANSI six-byte form";

  const Bytes noMinutiae = isoRecordAt(197, 197, {});
  OvTemplate tpl;
  EXPECT_EQ(kIso.deserializa(tpl, noMinutiae.data(), noMinutiae.size()), nullptr);
}

TEST(SerializadorISO, WithoutALengthAnAnsiRecordIsNotWalkedAsIso) {
  // Its y resolution 0x0a00 puts 10 views and a zero reserved byte where an
  // ISO header has them; the exact-size heap copy lets a sanitizer see any
  // read past the record.
  Bytes ansi = fromHex(kGoldenAnsiHex);
  ansi[22] = 0x0a;
  ansi[23] = 0x00;
  const std::unique_ptr<uint8_t[]> exact(new uint8_t[ansi.size()]);
  std::copy(ansi.begin(), ansi.end(), exact.get());
  // Read as ISO, the four bytes at offset 8 are 00 3e 00 00, a length of 4063232 for a record of
  // 62 bytes. With no caller's length to contradict it, recognition has to refuse before walking
  // that far.
  EXPECT_FALSE(kIso.reconhece(exact.get(), kLengthFromRecord));
  EXPECT_TRUE(kAnsi.reconhece(exact.get(), kLengthFromRecord));
  OvTemplate tpl;
  EXPECT_EQ(tpl.deserializa(exact.get()), exact.get() + ansi.size());
  // The changed resolution is a valid one, so y is rescaled by it: 200 x 197 / 2560 is 15 after
  // integer division.
  EXPECT_EQ(tpl.minutia(0).y, 200 * 197 / 0x0a00);
}

TEST(SerializadorISO, SegmentIndexBeyondTheMinutiaeRebuildsTheGraph) {
  Bytes record = fromHex(kGoldenIsoHex);
  // The segment names minutia 3, one past the three held (the core included).
  record[record.size() - 1] = 3;
  // The ISO reader alone keeps the minutiae and gives up the edges; the rebuilding happens in the
  // template's own deserializa, which readRecord uses.
  OvTemplate direct;
  ASSERT_NE(kIso.deserializa(direct, record.data(), record.size()), nullptr);
  EXPECT_EQ(direct.edgeCount(), 0);
  const auto walked = readRecord(record);
  ASSERT_TRUE(walked);
  EXPECT_GT(walked->edgeCount(), 0) << "the graph is built again";
}

TEST(SerializadorANSI, ReadingRules) {
  const Bytes golden = fromHex(kGoldenAnsiHex);
  OvTemplate tpl;
  Bytes direction = golden;
  // The offset passes the 26-byte header, the 4-byte view header and the four type and position
  // bytes of the first minutia. A byte of 180 is a full circle, the same direction as 0, so the
  // template angle is 180; 181 is refused.
  direction[26 + 4 + 4] = 180;
  ASSERT_NE(kAnsi.deserializa(tpl, direction.data(), direction.size()), nullptr);
  EXPECT_EQ(tpl.minutia(0).angle, 180);
  direction[26 + 4 + 4] = 181;
  EXPECT_EQ(kAnsi.deserializa(tpl, direction.data(), direction.size()), nullptr);

  Bytes resolution = golden;
  // The resolution is stored high byte first: 394 is 0x018a, so 01 then 8a. Only x changes, 100 x
  // 197 / 394 = 50.
  resolution[20] = 394 >> 8;  // x resolution
  resolution[21] = 394 & 0xFF;
  OvTemplate halved;
  ASSERT_NE(kAnsi.deserializa(halved, resolution.data(), resolution.size()), nullptr);
  EXPECT_EQ(halved.minutia(0).x, 50);
  EXPECT_EQ(halved.minutia(0).y, 200);

  Bytes sixByteLength = golden;
  sixByteLength[8] = sixByteLength[9] = 0;
  EXPECT_FALSE(kAnsi.reconhece(sixByteLength.data(), sixByteLength.size()));
}

TEST(FmrSerializers, CorpusRecordsAreReadOrRefusedAsNamed) {
  for (const CorpusRecord& c : corpusRecords()) {
    const Bytes record = corpusRecord(c.name);
    ASSERT_FALSE(record.empty()) << c.name;
    const Bytes untouched = record;
    OvTemplate tpl;
    const uint8_t* end = tpl.deserializa(record.data(), record.size());
    EXPECT_EQ(record, untouched);
    // A negative count in the table marks a record that must be refused.
    if (c.minutiae < 0) {
      EXPECT_EQ(end, nullptr) << c.name;
    } else {
      ASSERT_EQ(end, record.data() + record.size()) << c.name;
      EXPECT_EQ(tpl.minutiaCount(), c.minutiae) << c.name;
      // An expected edge count of 0 leaves the edges unchecked.
      if (c.edges > 0) {
        EXPECT_EQ(tpl.edgeCount(), c.edges) << c.name;
      }
    }
    // These records are refused only because they disagree with the size passed in. Read without
    // one, their own length field would lead past the heap copy.
    if (c.refusalNeedsLength) continue;
    // Without a length the record's own length field bounds the reading; an
    // exact-size heap copy lets a sanitizer see any read past it.
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[record.size()]);
    std::copy(record.begin(), record.end(), exact.get());
    OvTemplate unbounded;
    const uint8_t* endAlone = unbounded.deserializa(exact.get());
    // The two reads use different buffers, so offsets are compared and not pointers; -1 stands for
    // a refusal on either side.
    EXPECT_EQ(endAlone ? endAlone - exact.get() : -1, end ? end - record.data() : -1) << c.name;
  }
}

}  // namespace
