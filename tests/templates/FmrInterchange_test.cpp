// Records nobody on this project made, read or refused through the library,
// and conversions between the record formats through the exported interface.
#include <dactyra.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "FmrTestTemplates.h"
#include "RecordChecker.h"
#include "support/synthetic_print.h"
#include "support/test_data.h"
#include "templates/RegistroSerializadores.h"
#include "templates/SerializadorISO.h"

namespace {

using namespace fmr_test;

// One minutia as the JSON decode lists it, with the type as 1 for an ending, 2 for a bifurcation
// and 0 for the rest. The direction stays in the record's stored units, so it must be converted
// before it is compared with an angle in degrees.
struct Expected {
  int type, x, y, direction;
};

// The number after `"key" : ` at or after `from`; the scan moves past it.
int numberAfter(const std::string& json, const std::string& key, size_t* from) {
  // The pattern is five characters longer than the key: two quotes, a space, a colon and a space.
  // A key of 5 letters found at 100 therefore has its value at 110.
  const size_t at = json.find("\"" + key + "\" : ", *from);
  // A missing key gives -1 and leaves the scan position where it was.
  if (at == std::string::npos) return -1;
  *from = at + key.size() + 5;
  // std::stoi stops at the first character that cannot belong to the number, so whatever follows
  // the value may stay in the eight-character slice. Text that does not start with a number throws
  // and fails the test.
  return std::stoi(json.substr(*from, 8));
}

// The minutiae of the first finger view in a JSON decode of a record, with
// the direction as the record stores it, and that view's quality.
std::vector<Expected> firstViewMinutiae(const std::string& json, int* viewQuality) {
  // Starting at the scan type skips any "quality" that stands earlier in the text. Without that
  // key the position is npos, the later searches find nothing, and the result is quality -1 and an
  // empty list.
  size_t at = json.find("\"scanType\"");
  *viewQuality = numberAfter(json, "quality", &at);
  // The first closing bracket after the quality ends the first view's list, which keeps the
  // entries of later views out.
  const size_t end = json.find(']', at);
  std::vector<Expected> minutiae;
  // When no entry is left, find gives npos, the largest size_t, so the comparison with `end` stops
  // the loop even if the bracket was missing too.
  for (size_t entry = json.find("\"type\" : \"", at); entry < end;
       entry = json.find("\"type\" : \"", entry + 1)) {
    // The searched text `"type" : "` is 10 characters long, so the value starts 10 past the entry
    // and runs to the next quote.
    const std::string type = json.substr(entry + 10, json.find('"', entry + 10) - entry - 10);
    // A separate scan position leaves `entry` for the loop. The three reads depend on the order x,
    // y, angle in the text, because the scan only moves forward.
    size_t field = entry;
    const int x = numberAfter(json, "positionX", &field);
    const int y = numberAfter(json, "positionY", &field);
    const int direction = numberAfter(json, "angle", &field);
    minutiae.push_back({type == "ENDING" ? 1 : type == "BIFURCATION" ? 2 : 0, x, y, direction});
  }
  return minutiae;
}

std::string readText(const std::string& path) {
  const Bytes bytes = readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Initialises the library before a test and finalises it afterwards, so the conversions here run
// on context 0 without state left by another test.
class ExportedConversion : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OvInitialize(), OV_SUCCESS); }
  void TearDown() override { OvFinalize(); }

  // Converts through OvConvertTemplate; the code, and the record when it is 0.
  static int convert(const Bytes& source, int format, Bytes* out) {
    // `size` goes in as the room in the destination, 131072 bytes, and comes back as the length of
    // the record written.
    Bytes destination(1 << 17);
    int size = static_cast<int>(destination.size());
    // The call takes no length for the source, so how far it reads has to follow from the record's
    // own fields.
    const int code = OvConvertTemplate(source.data(), destination.data(), &size, 0, format);
    // A failed conversion hands back an empty record, so a caller cannot mistake the zero-filled
    // buffer for output.
    destination.resize(code == OV_SUCCESS ? static_cast<size_t>(size) : 0);
    const char* standard = format == OV_FORMAT_ISO_19794_2 ? "iso"
                           : format == OV_FORMAT_ANSI_378  ? "ansi"
                                                           : nullptr;
    // Successful ISO and ANSI output goes through the independent checker here, so tests that call
    // convert need not ask for it. EXPECT is used because ASSERT cannot return from a function
    // that gives back an int.
    if (code == OV_SUCCESS && standard) {
      EXPECT_TRUE(passesRecordChecker(destination, standard));
    }
    *out = destination;
    return code;
  }
};

TEST(ReferenceRecords, Iso2005SampleMatchesItsDecodeFieldByField) {
  DACTYRA_REQUIRE_DATA(record, "records/iso19794p2v2005-sample.dat");
  DACTYRA_REQUIRE_DATA(decode, "records/iso19794p2v2005-sample.json");
  int quality = -1;
  const std::vector<Expected> expected = firstViewMinutiae(readText(decode), &quality);
  ASSERT_EQ(expected.size(), 27u);
  const Bytes bytes = readFile(record);
  // deserializa returns the address just past what it consumed: header 24, view header 4, 27
  // minutiae of 6 bytes and the 2-byte extended data length, 192 bytes in total.
  OvTemplate tpl;
  // Only the first of its two views is read.
  ASSERT_EQ(tpl.deserializa(bytes.data(), bytes.size()), bytes.data() + 24 + 4 + 27 * 6 + 2);
  EXPECT_EQ(tpl.imageWidth(), 512);
  EXPECT_EQ(tpl.imageHeight(), 512);
  EXPECT_EQ(tpl.quality(), quality);
  ASSERT_EQ(tpl.minutiaCount(), 27);
  for (int i = 0; i < 27; ++i) {
    const TemplateMinutia& m = tpl.minutia(i);
    EXPECT_EQ(m.type, expected[i].type) << "minutia " << i;
    EXPECT_EQ(m.x, expected[i].x) << "minutia " << i;
    EXPECT_EQ(m.y, expected[i].y) << "minutia " << i;
    // The decode lists the direction byte as stored, so it goes through the reader's own angleOf.
    // This checks that the right byte was read, not the conversion formula itself.
    EXPECT_EQ(m.angle, SerializadorISO::angleOf(static_cast<uint8_t>(expected[i].direction)))
        << "minutia " << i;
  }
}

TEST(ReferenceRecords, AnsiAppendixExampleIsRead) {
  // The 2004 standard's example: two views, the second with a ridge count
  // block; only the first view is read.
  DACTYRA_REQUIRE_DATA(record, "records/ANSI-INCITS-378_2004/Appendix-B2_Example.raw");
  DACTYRA_REQUIRE_DATA(decode, "records/ansi378v2009-sample.json");
  const Bytes bytes = readFile(record);
  OvTemplate tpl;
  // Asserted first because the next line dereferences the result.
  ASSERT_TRUE(findSerializerFor(bytes.data(), bytes.size()));
  EXPECT_EQ(findSerializerFor(bytes.data(), bytes.size())->formato(), kFormatAnsi);
  ASSERT_NE(tpl.deserializa(bytes.data(), bytes.size()), nullptr);
  EXPECT_EQ(tpl.quality(), 90);
  // The same finger's minutiae as the 2009 sample decodes them.
  int quality = -1;
  const std::vector<Expected> expected = firstViewMinutiae(readText(decode), &quality);
  // The counts must agree before the loop, which indexes both lists with the same i.
  ASSERT_EQ(tpl.minutiaCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < tpl.minutiaCount(); ++i) {
    EXPECT_EQ(tpl.minutia(i).x, expected[i].x) << "minutia " << i;
    EXPECT_EQ(tpl.minutia(i).y, expected[i].y) << "minutia " << i;
  }
  // Stored directions are in units of two degrees and the reader turns them by half a circle: 56
  // gives 112, then 292.
  EXPECT_EQ(tpl.minutia(0).angle, (2 * 56 + 180) % 360);
}

TEST_F(ExportedConversion, FaultyAndLaterRecordsAreRefused) {
  const char* const refused[] = {
      "records/iso19794p2v2011-sample.dat",  // version " 30"
      "records/ansi378v2009-sample.dat",     // version " 30"
      "records/ansi378v2009am1-sample.dat",  // version " 35"
      "records/ansi378v2004-sample.dat",     // version "020" and a length 2 bytes short
      "records/ISO-19794-2_2005/Appendix-C2_Example.raw",  // length 340, views add up to 341
  };
  for (const char* name : refused) {
    const auto path = dactyra::test::dataFile(name);
    // The skip leaves the whole test at the first absent file, so the names after it are not
    // tried.
    if (!path) GTEST_SKIP() << "reference data not present: " << name;
    const Bytes bytes = readFile(*path);
    Bytes out;
    EXPECT_EQ(convert(bytes, OV_FORMAT_1, &out), OV_UNKNOWN_FORMAT) << name;
    OvTemplate tpl;
    // The reader that is given the length must refuse the record as well, not just the exported
    // call.
    EXPECT_EQ(tpl.deserializa(bytes.data(), bytes.size()), nullptr) << name;
  }
}

TEST_F(ExportedConversion, HostileRecordsGiveTheUnknownFormatCode) {
  for (const CorpusRecord& c : corpusRecords()) {
    // Leaves the records that are to be refused. Those whose refusal depends on knowing the buffer
    // length are passed over, since the exported conversion is not told it.
    if (c.minutiae >= 0 || c.refusalNeedsLength) continue;
    const Bytes record = corpusRecord(c.name);
    Bytes out;
    EXPECT_EQ(convert(record, OV_FORMAT_1, &out), OV_UNKNOWN_FORMAT) << c.name;
  }
}

TEST_F(ExportedConversion, OpenExtractorRecordsSurviveAnIsoRoundTrip) {
  const auto folder = dactyra::test::dataFile("records/open-extractor");
  if (!folder) GTEST_SKIP() << "reference data not present: records/open-extractor";
  // Counted so that a folder without a matching file fails at the end instead of passing with
  // nothing checked.
  int files = 0;
  for (const auto& file : std::filesystem::directory_iterator(*folder)) {
    if (file.path().extension() != ".ist") continue;
    ++files;
    const std::string name = file.path().filename().string();
    const Bytes source = readFile(file.path().string());
    Bytes written;
    ASSERT_EQ(convert(source, OV_FORMAT_ISO_19794_2, &written), OV_SUCCESS) << name;
    OvTemplate before, after;
    ASSERT_NE(before.deserializa(source.data(), source.size()), nullptr) << name;
    ASSERT_NE(after.deserializa(written.data(), written.size()), nullptr) << name;
    ASSERT_EQ(after.minutiaCount(), before.minutiaCount()) << name;
    EXPECT_GT(after.edgeCount(), 0) << name << ": the graph travels in the segment list";
    for (int i = 0; i < before.minutiaCount(); ++i) {
      const TemplateMinutia& a = before.minutia(i);
      const TemplateMinutia& b = after.minutia(i);
      EXPECT_EQ(b.x, a.x) << name << " minutia " << i;
      EXPECT_EQ(b.y, a.y) << name << " minutia " << i;
      EXPECT_EQ(b.type, a.type) << name << " minutia " << i;
      // The difference is taken in one direction, because truncating to units of 360/256 degrees
      // can only lower an angle. 0 read back as 359 gives 1 and passes; 0 read back as 1 gives 359
      // and fails.
      EXPECT_LE((a.angle - b.angle + 360) % 360, 2) << name << " minutia " << i;
    }
  }
  EXPECT_GT(files, 0);
}

TEST_F(ExportedConversion, IsoToAnsiToFormat1ToIso) {
  Bytes ansi, format1, iso;
  ASSERT_EQ(convert(fromHex(kGoldenIsoHex), OV_FORMAT_ANSI_378, &ansi), OV_SUCCESS);
  EXPECT_EQ(ansi, fromHex(kGoldenAnsiHex));
  ASSERT_EQ(convert(ansi, OV_FORMAT_1, &format1), OV_SUCCESS);
  // The expected record has 24 + 4 + 3 * 6 + 2 + 18 = 66 bytes, 0x42 in its length field. The last
  // 18 are a core and delta block of 6 bytes with both counts zero and a segment block of 12.
  ASSERT_EQ(convert(format1, OV_FORMAT_ISO_19794_2, &iso), OV_SUCCESS);
  // ANSI keeps the core only as a ridge ending and format 1 keeps no
  // quality (60 stands for an unset one); the rest is unchanged.
  EXPECT_EQ(iso, fromHex("46 4d 52 00 20 32 30 00 00 00 00 42 00 00 01 f4 01 f4 00 c5 00 c5 01 00 "
                         "00 00 3c 03 40 64 00 c8 80 00 80 96 00 dc c0 00 40 fa 00 fa 80 00 "
                         "00 12 00 02 00 06 00 00 10 01 00 0c 53 45 47 00 01 00 00 01"))
      << toHex(iso);
}

// Extraction records the source image's size; at a resolution below 500 dpi
// the minutiae lie beyond it, and the declared size must still cover them.
TEST_F(ExportedConversion, ExtractedRecordsAtAnyResolutionPassTheChecker) {
  const dactyra::test::SyntheticPrint print =
      dactyra::test::make_random_minutiae_print(300, 300, 30, 9, 80, 3);
  for (const int dpi : {250, 500, 1000}) {
    for (const int format : {OV_FORMAT_ISO_19794_2, OV_FORMAT_ANSI_378}) {
      Bytes record(1 << 16);
      int size = static_cast<int>(record.size());
      ASSERT_GE(OvExtractEx(print.pixels.data(), print.width, print.height, dpi, record.data(),
                            &size, 0, format),
                0)
          << dpi;
      // Cut to the reported length, because the checker and the reader take the vector's size as
      // the record's.
      record.resize(static_cast<size_t>(size));
      EXPECT_TRUE(passesRecordChecker(record, format == OV_FORMAT_ISO_19794_2 ? "iso" : "ansi"))
          << dpi << " dpi";
      OvTemplate back;
      ASSERT_NE(back.deserializa(record.data(), record.size()), nullptr) << dpi;
      EXPECT_GT(back.minutiaCount(), 0) << dpi;
    }
  }
}

TEST_F(ExportedConversion, ReportsAShortBufferAndATemplateTheRecordCannotHold) {
  const Bytes golden = fromHex(kGoldenIsoHex);
  Bytes destination(64);
  // The golden record has 24 + 4 + 2 * 6 + 2 + 10 + 12 = 64 bytes, so a stated room of 63 is one
  // short although the buffer itself would hold it.
  int size = 63;
  EXPECT_EQ(OvConvertTemplate(golden.data(), destination.data(), &size, 0, OV_FORMAT_ISO_19794_2),
            OV_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 63);

  std::vector<MinutiaFields> singular{{5, 5, kRidgeEnding, 0}};
  // 64 cores are one more than a six-bit count can say. They lie at x 10 to 73, so no two share a
  // position.
  for (int i = 0; i < 64; ++i) singular.push_back({10 + i, 10, kCore, 0});
  const Bytes format1 = write(*makeTemplate(singular, {}), kFormat1);
  ASSERT_FALSE(format1.empty());
  Bytes out;
  EXPECT_EQ(convert(format1, OV_FORMAT_ISO_19794_2, &out), OV_INTERNAL_ERROR)
      << "64 cores do not fit the core and delta block";
  // ANSI output keeps cores as ridge endings among the minutiae, so the same template meets no
  // core count limit there.
  EXPECT_EQ(convert(format1, OV_FORMAT_ANSI_378, &out), OV_SUCCESS);
}

}  // namespace
