// The registry: recognition order, the reading walk and the inspection helpers.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "TemplateFixtures.h"
#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

using fixtures::golden;
using fixtures::hex;
using fixtures::make;
using fixtures::write;

namespace {

const char* const kIso =
    "46 4d 52 00 20 32 30 00 00 00 00 40 00 00 01 f4 01 f4 00 c5 00 c5 01 00 00 00 50 02 40 64"
    " 00 c8 80 00 80 96 00 dc c0 00 00 16 00 02 00 0a 01 00 fa 00 fa 00 10 01 00 0c 53 45 47 00"
    " 01 00 00 01";
const char* const kAnsi =
    "46 4d 52 00 20 32 30 00 00 3e 00 00 00 00 00 00 01 f4 01 f4 00 c5 00 c5 01 00 00 00 50 03"
    " 40 64 00 c8 5a 00 80 96 00 dc 87 00 40 fa 00 fa 5a 00 00 0c 10 01 00 0c 53 45 47 00 01 00"
    " 00 01";

// Gives 0 when no reader claims the buffer; no registered format has that id, so the table can
// list refusals beside real ids.
int recognised_as(const std::vector<uint8_t>& b) {
  const SerializadorTemplate* s = findSerializerFor(b.data(), b.size());
  return s != nullptr ? s->formato() : 0;
}

// Extends a bare header with zeros to 64 bytes, so that a short buffer is not what decides the
// case. A longer input would be cut.
std::vector<uint8_t> padded(std::vector<uint8_t> b) {
  b.resize(64, 0);
  return b;
}

// A reader that recognises everything and fills the template before it
// refuses, or throws.
class RefusingReader : public SerializadorTemplate {
 public:
  enum class How { Refuse, Throw };
  explicit RefusingReader(How how) : how_(how) {}
  int formato() const override { return 7; }
  bool reconhece(const uint8_t*, size_t) const override { return true; }
  size_t tamanho(const uint8_t*, size_t) const override { return 0; }
  uint8_t* serializa(const OvTemplate&, uint8_t*, int*) const override { return nullptr; }
  // Dirties what the walk test checks afterwards: one minutia, quality 7 and a frame of 3000 by
  // 3000. Both kinds of failure come after that, so the next reader meets the leftovers unless the
  // walk clears them.
  const uint8_t* deserializa(OvTemplate& tpl, const uint8_t*, size_t) const override {
    tpl.addUniqueMinutia(fixtures::minutia(1, 1));
    tpl.setQuality(7);
    tpl.setFrame(3000, 3000);
    if (how_ == How::Throw) throw std::bad_alloc();
    return nullptr;
  }
  int tipo(const uint8_t*, size_t) const override { return 14; }

 private:
  How how_;
};

}  // namespace

TEST(Recognition, Table) {
  std::vector<uint8_t> classic(64, 0);
  // The classic header here is FF at byte 4 and a version in bytes 5 and 6, low byte first: 01 01
  // is 257, 00 01 is 256.
  classic[4] = 0xFF;
  classic[5] = 0x01;
  classic[6] = 0x01;  // version 257
  std::vector<uint8_t> oldClassic = classic;
  oldClassic[5] = 0x00;  // version 256
  // Bytes 0 to 2 satisfy format 1 and bytes 4 to 6 satisfy classic, so the result shows which
  // reader is asked first.
  std::vector<uint8_t> both = hex("a7 ff 01 00 ff 01 01");  // format 1 and classic
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int id;
  };
  const Case cases[] = {
      {"A7 FF 01", write(*golden(), kFormat1), kFormat1},
      {"A7 FF 02", write(*golden(), kFormat2), kFormat2},
      {"A7 FF 03", write(*golden(), kFormat3), kFormat3},
      {"A7 FF 04", padded(hex("a7 ff 04 01")), 0},
      {"ISO record", hex(kIso), kFormatIso},
      {"ANSI record", hex(kAnsi), kFormatAnsi},
      {"classic 257", classic, kFormatClassic},
      {"classic 256", oldClassic, 0},
      {"format 1 before classic", padded(both), kFormat1},
      {"raw dump", write(*golden(), kFormatRaw), 0},
      {"empty", {}, 0},
  };
  // A raw dump must match nothing here even though findSerializerById knows kFormatRaw: that
  // format has to be asked for by id.
  for (const Case& c : cases) EXPECT_EQ(recognised_as(c.bytes), c.id) << c.what;
}

TEST(ReadingWalk, ARefusalFallsThroughToTheNextReaderOnACleanTemplate) {
  const RefusingReader refusing(RefusingReader::How::Refuse);
  const RefusingReader throwing(RefusingReader::How::Throw);
  const SerializadorTemplate* format1 = findSerializerById(kFormat1);
  const std::vector<uint8_t> record = write(*golden(), kFormat1);
  for (const SerializadorTemplate* first : {static_cast<const SerializadorTemplate*>(&refusing),
                                            static_cast<const SerializadorTemplate*>(&throwing)}) {
    // The null entry ends the walk. The first reader fails by returning null or by throwing
    // std::bad_alloc, and readTemplateWith has to treat both alike and go on to format 1.
    const SerializadorTemplate* walk[] = {first, format1, nullptr};
    OvTemplate t;
    ASSERT_NE(readTemplateWith(walk, t, record.data(), record.size()), nullptr);
    EXPECT_EQ(t.minutiaCount(), 3);  // nothing left from the refused attempt
    EXPECT_EQ(t.quality(), 255);
    EXPECT_EQ(t.limits().maxWidth, 640);  // the frame it widened is restored
  }
  // With no reader after the refusal, the walk reaches the null entry and the whole read fails.
  const SerializadorTemplate* alone[] = {&refusing, nullptr};
  OvTemplate t;
  EXPECT_EQ(readTemplateWith(alone, t, record.data(), record.size()), nullptr);
}

TEST(ReadingWalk, TheFrameIsRestoredBeforeEveryRead) {
  // Inside the reading frame, outside this template's own.
  auto wide = make({{600, 100, 1, 0}, {620, 100, 1, 0}}, {{0, 1}});
  const std::vector<uint8_t> record = write(*wide, kFormat1);
  ASSERT_FALSE(record.empty());
  // The x positions 600 and 620 exceed this limit of 500 but would fit the 2000 frame set below,
  // so the read is refused only if the frame goes back to 500 first.
  TemplateLimits engine{500, 500, 100, 1000};
  OvTemplate t(&engine);
  t.setFrame(2000, 2000);  // as a large earlier record would leave it
  EXPECT_EQ(t.deserializa(record.data(), record.size()), nullptr);
  EXPECT_EQ(t.limits().maxWidth, 500);
}

TEST(ReadingWalk, StoredEdgesAreKeptAndNotNormalised) {
  // Minutia 0 has the smaller y, which normalisation would move second.
  auto t = make({{100, 100, 1, 0}, {130, 200, 1, 0}, {300, 100, 1, 0}}, {{0, 2}, {0, 1}});
  OvTemplate back;
  const std::vector<uint8_t> b = write(*t, kFormat1);
  ASSERT_NE(back.deserializa(b.data(), b.size()), nullptr);
  ASSERT_EQ(back.edgeCount(), 2);
  // Delivered sorted by length (stable), ends as stored.
  EXPECT_EQ(back.edge(0).a, 0);
  // Minutiae 0 and 1 differ by 30 and 100, a length of about 104, while 0 and 2 are 200 apart, so
  // the edge stored second is delivered first.
  EXPECT_EQ(back.edge(0).b, 1);
  EXPECT_EQ(back.edge(1).b, 2);
}

TEST(ReadingWalk, LengthlessReadTakesTheBoundFromTheRecord) {
  std::vector<uint8_t> b = write(*golden(), kFormat1);
  b.resize(200, 0xAB);  // a caller's buffer larger than the record
  OvTemplate t;
  const uint8_t* end = t.deserializa(b.data());
  ASSERT_NE(end, nullptr);
  // Format 1 takes 4 header bytes, 7 per minutia, 2 for the edge count and 2 per edge: 4 + 21 + 2
  // + 2 = 29. The end pointer stops before the 0xAB filler.
  EXPECT_EQ(end - b.data(), 29);
  // With a known length, a record cut short is refused.
  OvTemplate cut;
  EXPECT_EQ(cut.deserializa(b.data(), 28), nullptr);
}

TEST(ReadingWalk, AWeakerRecogniserIsBoundByTheFirstHeaderThatClaimedTheBuffer) {
  // A format 1 record of one minutia at x = 511 (bytes 4-6 FF 01 01 look like
  // a classic header) whose angle 400 its own reader refuses. The classic
  // reader then claims it too, but may not read past the 13 bytes.
  const std::vector<uint8_t> bytes = hex("a7 ff 01 01 ff 01 01 00 01 90 01 00 00");
  ASSERT_EQ(bytes.size(), 13u);
  ASSERT_TRUE(findSerializerById(kFormatClassic)->reconhece(bytes.data(), bytes.size()));
  // The block ends exactly with the record, so AddressSanitizer can report a read past byte 13;
  // the call below passes no length.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  OvTemplate t;
  EXPECT_EQ(t.deserializa(exact.get()), nullptr);
}

TEST(ReadingWalk, AnsiRecordWithResolution256IsOfferedToIsoFirst) {
  std::vector<uint8_t> b = hex(kAnsi);
  // High byte first, 01 00 is 256. Being offered to the ISO reader must not cost the record: the
  // read still has to deliver all three minutiae.
  b[22] = 0x01;
  b[23] = 0x00;  // vertical resolution 256
  OvTemplate t;
  ASSERT_NE(t.deserializa(b.data(), b.size()), nullptr);
  EXPECT_EQ(t.minutiaCount(), 3);
}

TEST(RegistryLookups, ByIdAndInspection) {
  for (int id : {kFormat1, kFormat2, kFormat3, kFormatClassic, kFormatRaw, kFormatIso, kFormatAnsi}) {
    ASSERT_NE(findSerializerById(id), nullptr) << id;
    EXPECT_EQ(findSerializerById(id)->formato(), id);
  }
  EXPECT_EQ(findSerializerById(4), nullptr);
  // Room for eight ids against the seven expected; a registry with more than eight entries needs a
  // larger array.
  int order[8];
  int n = 0;
  for (const SerializadorTemplate* const* s = registroSerializadores(); *s != nullptr; ++s)
    order[n++] = (*s)->formato();
  EXPECT_EQ(std::vector<int>(order, order + n), (std::vector<int>{1, 2, 3, 200, 201, 99, 100}));

  const std::vector<uint8_t> f1 = write(*golden(), kFormat1);
  EXPECT_EQ(storedTemplateSize(f1.data(), f1.size()), 29u);
  auto classified = golden();
  classified->setPatternClass(kWhorl);
  const std::vector<uint8_t> classic = write(*classified, kFormatClassic);
  EXPECT_EQ(storedPatternClass(classic.data(), classic.size()), kWhorl);
  EXPECT_EQ(storedPatternClass(f1.data(), f1.size()), 14);
}
