// The ISO and ANSI record builders: field tables, validation codes, sizes and
// bytes, checked against hand-assembled records and the independent checker.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "FmrTestTemplates.h"
#include "RecordChecker.h"
#include "templates/FmrAnsiRecord.h"
#include "templates/FmrByteOrder.h"
#include "templates/FmrIsoRecord.h"
#include "templates/FmrLayout.h"

namespace {

using fmr_test::Bytes;
using fmr_test::fromHex;
using fmr_test::kGoldenAnsiHex;
using fmr_test::kGoldenIsoHex;

// Serialises through the builder and runs the independent checker on the result, so a test that
// uses this helper covers both. `size` carries the room in and the record length out.
Bytes write_iso(fmr_iso_record* record) {
  Bytes out(70000);
  size_t size = out.size();
  EXPECT_EQ(fmr_iso_write_buffer(record, out.data(), &size), kFmrDone);
  out.resize(size);
  EXPECT_TRUE(passesRecordChecker(out, "iso"));
  return out;
}

// The ANSI length field has 2 bytes, so a record ends at 65535 and the 70000 bytes of room are
// never the reason for a refusal.
Bytes write_ansi(fmr_ansi_record* record) {
  Bytes out(70000);
  size_t size = out.size();
  EXPECT_EQ(fmr_ansi_write_buffer(record, out.data(), &size), kFmrDone);
  out.resize(size);
  EXPECT_TRUE(passesRecordChecker(out, "ansi"));
  return out;
}

// One view of n minutiae on a 500 x 500 image, no blocks.
void init_iso(fmr_iso_record* record, int minutiae) {
  // A failed ASSERT returns from this helper only; the calling test goes on with the record as it
  // is.
  ASSERT_EQ(fmr_iso_init(record, 500, 500, 197, 197, 1), kFmrDone);
  // The arguments after the record are view index, finger, view number, impression, quality and
  // minutia count.
  ASSERT_EQ(fmr_iso_set_view(record, 0, 0, 0, 0, 80, minutiae), kFmrDone);
}

TEST(FmrLayout, HeaderFieldTableGivesEachStandardsOffsets) {
  struct Row {
    FmrField field;
    FmrFieldSpan iso, ansi;
  };
  // A width of 0 marks a field the standard lacks, with the offset of the field that follows: ISO
  // has no product id, so 12 is also its equipment offset. ANSI saves 2 bytes on the length and
  // spends 4 on the product id, which moves the later fields by 2 and makes its header 26 bytes
  // instead of 24.
  const Row rows[] = {
      {FmrField::RecordLength, {8, 4}, {8, 2}},  {FmrField::ProductId, {12, 0}, {10, 4}},
      {FmrField::Equipment, {12, 2}, {14, 2}},   {FmrField::Width, {14, 2}, {16, 2}},
      {FmrField::YResolution, {20, 2}, {22, 2}}, {FmrField::ViewCount, {22, 1}, {24, 1}},
      {FmrField::Reserved, {23, 1}, {25, 1}},
  };
  for (const Row& row : rows) {
    const FmrFieldSpan iso = fmr_field(FmrStandard::Iso2005, row.field);
    const FmrFieldSpan ansi = fmr_field(FmrStandard::Ansi2004, row.field);
    EXPECT_EQ(iso.offset, row.iso.offset);
    EXPECT_EQ(iso.width, row.iso.width);
    EXPECT_EQ(ansi.offset, row.ansi.offset);
    EXPECT_EQ(ansi.width, row.ansi.width);
  }
  EXPECT_EQ(fmr_header_size(FmrStandard::Iso2005), 24u);
  EXPECT_EQ(fmr_header_size(FmrStandard::Ansi2004), 26u);
}

TEST(FmrByteOrder, SwapsToBigEndianAndBack) {
  uint16_t word = 0x1234;
  // Looking at the first byte in memory shows the order: on a little-endian host 0x1234 lies as 34
  // 12 and must become 12 34. A second swap restores the value.
  swap16_in_place(&word);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&word)[0], 0x12);
  swap16_in_place(&word);
  EXPECT_EQ(word, 0x1234);
  uint32_t dword = 0x01020304;
  swap32_in_place(&dword);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&dword)[0], 0x01);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&dword)[3], 0x04);
  uint8_t bytes[] = {1, 2, 3};
  // With an odd count the middle byte stays in place while the outer two change sides.
  reverse_bytes_in_place(bytes, 3);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[2], 1);
}

TEST(FmrIsoRecord, BuildsTheRecordByteForByte) {
  fmr_iso_record record;
  init_iso(&record, 2);
  EXPECT_EQ(fmr_iso_set_minutia(&record, 0, 0, 1, 100, 200, 128, 0), kFmrDone);
  EXPECT_EQ(fmr_iso_set_minutia(&record, 0, 1, 2, 150, 220, 192, 0), kFmrDone);
  // The slots must exist before blocks are added: slot 0 takes the core block and slot 1 the
  // segments.
  ASSERT_EQ(fmr_iso_alloc_ext_blocks(&record, 0, 2), kFmrDone);
  fmr_core_delta singular;
  ASSERT_EQ(fmr_core_delta_init(&singular, 1, 0), kFmrDone);
  // The core has information type 0, so its direction 77 is not stored and the entry takes 4 bytes
  // instead of 5.
  EXPECT_EQ(fmr_iso_set_core(&record, &singular, 0, 0, 250, 250, 77), kFmrDone);
  EXPECT_EQ(fmr_iso_add_core_delta_block(&record, &singular, 0, 0), kFmrDone);
  // Adding the block empties the working structure, so it needs a new init before further use.
  EXPECT_TRUE(singular.cores.empty());
  fmr_segments segments;
  ASSERT_EQ(fmr_segments_init(&segments, 1), kFmrDone);
  EXPECT_EQ(fmr_segments_set(&segments, 0, 0, 1), kFmrDone);
  // The list was made for one segment, so index 1 is past its end. The refusal must leave segment
  // 0 as it was, or the comparison with the golden bytes fails.
  EXPECT_EQ(fmr_segments_set(&segments, 1, 0, 1), kFmrRefused);
  EXPECT_EQ(fmr_iso_add_segments_block(&record, &segments, 0, 1), kFmrDone);
  const Bytes written = write_iso(&record);
  EXPECT_EQ(written, fromHex(kGoldenIsoHex));
  EXPECT_EQ(fmr_iso_free(&record), kFmrDone);
  EXPECT_TRUE(record.body.views.empty());
}

TEST(FmrAnsiRecord, BuildsTheRecordByteForByte) {
  fmr_ansi_record record;
  ASSERT_EQ(fmr_ansi_init(&record, 500, 500, 197, 197, 1), kFmrDone);
  ASSERT_EQ(fmr_ansi_set_view(&record, 0, 0, 0, 0, 80, 3), kFmrDone);
  // The same two minutiae as in the ISO record, with directions in two-degree units: 90 is 180
  // degrees, as 128 is in units of 360/256, and 135 is 270 degrees, as 192 is there.
  EXPECT_EQ(fmr_ansi_set_minutia(&record, 0, 0, 1, 100, 200, 90, 0), kFmrDone);
  EXPECT_EQ(fmr_ansi_set_minutia(&record, 0, 1, 2, 150, 220, 135, 0), kFmrDone);
  // The ISO record's core at 250, 250 appears here as a third minutia of type 1, so one extended
  // block, the segments, is enough.
  EXPECT_EQ(fmr_ansi_set_minutia(&record, 0, 2, 1, 250, 250, 90, 0), kFmrDone);
  ASSERT_EQ(fmr_ansi_alloc_ext_blocks(&record, 0, 1), kFmrDone);
  fmr_segments segments;
  ASSERT_EQ(fmr_segments_init(&segments, 1), kFmrDone);
  fmr_segments_set(&segments, 0, 0, 1);
  EXPECT_EQ(fmr_ansi_add_segments_block(&record, &segments, 0, 0), kFmrDone);
  const Bytes written = write_ansi(&record);
  EXPECT_EQ(written, fromHex(kGoldenAnsiHex));
  fmr_ansi_free(&record);
}

TEST(FmrIsoRecord, SetMinutiaChecksEveryField) {
  // The refused rows go wrong in one field at a time. A coordinate shares its two bytes with the
  // type in the top two bits (type 1 at x 100 is 0x4064), so it has 14 bits and 16384 cannot be
  // stored. Quality ends at 100 and the direction at 255.
  struct Case {
    int view, index, type, x, y, direction, quality;
    uint8_t code;
  } const cases[] = {
      {0, 0, 1, 500, 10, 0, 0, kFmrDone},  // a coordinate equal to the width is accepted
      {0, 0, 1, 10, 500, 0, 100, kFmrDone},     {0, 0, 1, 501, 10, 0, 0, kFmrOutOfFrame},
      {0, 0, 1, 10, 501, 0, 0, kFmrOutOfFrame}, {0, 0, 1, 16384, 10, 0, 0, kFmrOutOfFrame},
      {0, 0, 1, -1, 10, 0, 0, kFmrOutOfFrame},  {0, 0, 3, 10, 10, 0, 0, kFmrRefused},
      {0, 0, 1, 10, 10, 0, 101, kFmrRefused},   {0, 0, 1, 10, 10, 256, 0, kFmrRefused},
      {0, 2, 1, 10, 10, 0, 0, kFmrRefused},     {0, -1, 1, 10, 10, 0, 0, kFmrRefused},
      {1, 0, 1, 10, 10, 0, 0, kFmrRefused},
  };
  for (const Case& c : cases) {
    // A new record per case, so that values accepted earlier cannot hide what a refused call did.
    fmr_iso_record record;
    init_iso(&record, 2);
    EXPECT_EQ(
        fmr_iso_set_minutia(&record, c.view, c.index, c.type, c.x, c.y, c.direction, c.quality),
        c.code)
        << "x " << c.x << " y " << c.y << " type " << c.type << " index " << c.index;
    // The -1 values tell a getter that wrote nothing from one that read an untouched entry, which
    // holds 0.
    int type = -1, x = -1, y = -1, direction = -1, quality = -1;
    // Entry 0 of view 0 is read whatever entry the case addressed, so a refused index or view is
    // also shown not to have landed there.
    fmr_iso_get_minutia(&record, 0, 0, &type, &x, &y, &direction, &quality);
    if (c.code == kFmrDone)
      EXPECT_EQ(x, c.x);
    else
      EXPECT_EQ(x, 0) << "a refused entry leaves the record unchanged";
    fmr_iso_free(&record);
  }
}

TEST(FmrIsoRecord, SetViewChecksItsFields) {
  // The first row holds the largest accepted value of the fields after the view index; the others
  // go one past a limit in a single field. View 1 is refused because the record was made with one
  // view.
  struct Case {
    int view, finger, viewNumber, impression, quality, count;
    uint8_t code;
  } const cases[] = {
      {0, 10, 15, 8, 100, 255, kFmrDone}, {0, 11, 0, 0, 0, 1, kFmrRefused},
      {0, 0, 0, 9, 0, 1, kFmrRefused},    {0, 0, 0, 0, 101, 1, kFmrRefused},
      {0, 0, 0, 0, 0, 256, kFmrRefused},  {1, 0, 0, 0, 0, 1, kFmrRefused},
  };
  for (const Case& c : cases) {
    fmr_iso_record record;
    ASSERT_EQ(fmr_iso_init(&record, 500, 500, 197, 197, 1), kFmrDone);
    EXPECT_EQ(
        fmr_iso_set_view(&record, c.view, c.finger, c.viewNumber, c.impression, c.quality, c.count),
        c.code);
    fmr_iso_free(&record);
  }
  fmr_iso_record record;
  init_iso(&record, 1);
  // The view was already set by init_iso; a second call replaces its fields.
  fmr_iso_set_view(&record, 0, 3, 2, 1, 90, 1);
  int finger = 0, viewNumber = 0, impression = 0, quality = 0, count = 0;
  EXPECT_EQ(fmr_iso_get_view(&record, 0, &finger, &viewNumber, &impression, &quality, &count),
            kFmrDone);
  EXPECT_EQ(finger, 3);
  EXPECT_EQ(viewNumber, 2);
  EXPECT_EQ(impression, 1);
  EXPECT_EQ(quality, 90);
  EXPECT_EQ(count, 1);
  // The view index is refused with null outputs, so nothing may be stored through them.
  EXPECT_EQ(fmr_iso_get_view(&record, 1, nullptr, nullptr, nullptr, nullptr, nullptr), kFmrRefused);
}

TEST(FmrIsoRecord, WriteBufferNeedsRoomForTheWholeRecord) {
  fmr_iso_record record;
  init_iso(&record, 1);
  fmr_iso_set_minutia(&record, 0, 0, 1, 10, 10, 0, 0);
  // Header 24, view header 4, one minutia of 6 and the extended data length of 2: 36 bytes.
  const size_t length = 24 + 4 + 6 + 2;
  // The fill value makes a partial write visible, since the refused call must leave the 36 bytes
  // as they were.
  Bytes buffer(length, 0xEE);
  size_t size = length - 1;
  EXPECT_EQ(fmr_iso_write_buffer(&record, buffer.data(), &size), kFmrRefused);
  // The size keeps the caller's value on refusal; it does not report the length needed, as the
  // block serialisers do.
  EXPECT_EQ(size, length - 1);
  EXPECT_EQ(buffer, Bytes(length, 0xEE)) << "nothing is written when it does not fit";
  size = length;
  EXPECT_EQ(fmr_iso_write_buffer(&record, buffer.data(), &size), kFmrDone);
  EXPECT_EQ(size, length);
  // The length field lies at offset 8, is 4 bytes wide and big-endian, and counts the whole
  // record, header included.
  EXPECT_EQ(fmr_get_be(buffer.data() + 8, 4), length);
  EXPECT_TRUE(passesRecordChecker(buffer, "iso"));
}

TEST(FmrIsoRecord, WriteFileHoldsTheBufferBytes) {
  fmr_iso_record record;
  init_iso(&record, 1);
  fmr_iso_set_minutia(&record, 0, 0, 2, 20, 30, 64, 50);
  // Writing to a buffer first also shows that serialising leaves the record intact: had it changed
  // the fields, the file written next would differ.
  const Bytes expected = write_iso(&record);
  const std::string path = ::testing::TempDir() + "fmr_iso_write_file.iso";
  ASSERT_EQ(fmr_iso_write_file(&record, path.c_str()), kFmrDone);
  std::ifstream file(path, std::ios::binary);
  // The parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const Bytes stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(stored, expected);
  std::remove(path.c_str());
  EXPECT_EQ(fmr_iso_write_file(&record, nullptr), kFmrRefused);
  EXPECT_EQ(fmr_iso_write_file(&record, "/nonexistent-folder/record.iso"), kFmrRefused);
}

TEST(FmrIsoRecord, ExtendedBlocksAreKeptInTheirSlots) {
  fmr_iso_record record;
  init_iso(&record, 0);
  // Three slots, numbered 0 to 2, so slot 3 is refused below.
  ASSERT_EQ(fmr_iso_alloc_ext_blocks(&record, 0, 3), kFmrDone);
  const uint8_t data[] = {1, 2, 3};
  EXPECT_EQ(fmr_iso_set_ext_block(&record, 0, 1, 0x0200, 3, data), kFmrDone);
  EXPECT_EQ(fmr_iso_set_ext_block(&record, 0, 3, 0x0200, 3, data), kFmrRefused);
  EXPECT_EQ(fmr_iso_set_ext_block(&record, 0, 0, 0x0200, 0, data), kFmrRefused);
  EXPECT_EQ(fmr_iso_set_ext_block(&record, 0, 0, 0x0200, 3, nullptr), kFmrRefused);
  // A block length is 16 bits, its header included.
  Bytes large(kFmrMaxBlockData + 1, 7);
  // One byte over the limit is refused and slot 0 stays free for the block of exactly the limit
  // that follows.
  EXPECT_EQ(fmr_iso_set_ext_block(&record, 0, 0, 0x0200, large.size(), large.data()), kFmrRefused);
  EXPECT_EQ(fmr_iso_set_ext_block(&record, 0, 0, 0x0200, kFmrMaxBlockData, large.data()), kFmrDone);

  int count = 0, type = 0;
  EXPECT_EQ(fmr_iso_get_ext_block_count(&record, 0, &count), kFmrDone);
  // The count gives the slots allocated, not those filled: slot 2 is still empty here.
  EXPECT_EQ(count, 3);
  uint8_t copy[3] = {};
  size_t length = 2;
  // A buffer that is too short is refused, but the length comes back as 3, so the same call
  // succeeds when repeated.
  EXPECT_EQ(fmr_iso_get_ext_block(&record, 0, 1, &type, &length, copy), kFmrRefused);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(fmr_iso_get_ext_block(&record, 0, 1, &type, &length, copy), kFmrDone);
  EXPECT_EQ(type, 0x0200);
  EXPECT_EQ(copy[2], 3);
  EXPECT_EQ(fmr_iso_get_ext_block(&record, 0, 2, &type, &length, nullptr), kFmrDone);
  EXPECT_EQ(length, 0u) << "an unfilled slot adds nothing";

  // Two blocks sum to more than the 16-bit extended data length can say.
  size_t size = 1 << 20;
  Bytes buffer(size);
  // With slots 0 and 2 at the limit, each block is valid alone and the sum is not. The buffer of 1
  // << 20 bytes has room for both, so the refusal comes from the length field.
  EXPECT_EQ(fmr_iso_set_ext_block(&record, 0, 2, 0x0200, kFmrMaxBlockData, large.data()), kFmrDone);
  EXPECT_EQ(fmr_iso_write_buffer(&record, buffer.data(), &size), kFmrRefused);
}

TEST(FmrIsoRecord, GettersReturnHostOrderValues) {
  fmr_iso_record record;
  // Width and height differ, as do the two resolutions, so a getter that mixed up a pair would
  // show.
  ASSERT_EQ(fmr_iso_init(&record, 640, 480, 394, 197, 2), kFmrDone);
  int width = 0, height = 0, xResolution = 0, yResolution = 0, views = 0;
  EXPECT_EQ(fmr_iso_get_header(&record, &width, &height, &xResolution, &yResolution, &views),
            kFmrDone);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(xResolution, 394);
  EXPECT_EQ(yResolution, 197);
  EXPECT_EQ(views, 2);
  int type, x, y, direction, quality;
  // The header was initialised but no view was set, so there is no minutia 0 to read.
  EXPECT_EQ(fmr_iso_get_minutia(&record, 0, 0, &type, &x, &y, &direction, &quality), kFmrRefused);
  // A width of 70000 does not fit the 2-byte field.
  EXPECT_EQ(fmr_iso_init(&record, 70000, 10, 197, 197, 1), kFmrRefused);
}

TEST(FmrIsoRecord, CoresAndDeltasKeepDirectionsOnlyForInformationTypeOne) {
  fmr_iso_record record;
  init_iso(&record, 0);
  fmr_core_delta singular;
  ASSERT_EQ(fmr_core_delta_init(&singular, 2, 2), kFmrDone);
  // After the structure come the entry's index, its information type, x, y and the direction. Type
  // 1 goes into the top bits of x and keeps the direction: 10 is written as 40 0a, with 21 (33) at
  // the end. The type 0 core drops its 44.
  EXPECT_EQ(fmr_iso_set_core(&record, &singular, 0, 1, 10, 20, 33), kFmrDone);
  EXPECT_EQ(fmr_iso_set_core(&record, &singular, 1, 0, 11, 21, 44), kFmrDone);
  EXPECT_EQ(fmr_iso_set_delta(&record, &singular, 0, 1, 12, 22, 1, 2, 3), kFmrDone);
  EXPECT_EQ(fmr_iso_set_delta(&record, &singular, 1, 0, 13, 23, 4, 5, 6), kFmrDone);
  EXPECT_EQ(fmr_iso_set_core(&record, &singular, 2, 0, 10, 10, 0), kFmrRefused);
  EXPECT_EQ(fmr_iso_set_core(&record, &singular, 0, 2, 10, 10, 0), kFmrRefused);
  // The refused call addresses a delta that is already set; the bytes compared below show it kept
  // its values.
  EXPECT_EQ(fmr_iso_set_delta(&record, &singular, 0, 0, 501, 10, 0, 0, 0), kFmrOutOfFrame);
  size_t size = 0;
  // A null buffer with size 0 asks for the length: the call is refused but stores the bytes
  // needed. Here they are two count bytes, cores of 5 and 4, and deltas of 7 and 4, together 22.
  EXPECT_EQ(fmr_core_delta_serialize(&singular, nullptr, &size), kFmrRefused);
  ASSERT_EQ(size, 2u + 5 + 4 + 7 + 4);
  Bytes data(size);
  EXPECT_EQ(fmr_core_delta_serialize(&singular, data.data(), &size), kFmrDone);
  EXPECT_EQ(data, fromHex("02 40 0a 00 14 21 00 0b 00 15 02 40 0c 00 16 01 02 03 00 0d 00 17"));
  // Counts are six bits.
  EXPECT_EQ(fmr_core_delta_init(&singular, 64, 0), kFmrRefused);
  EXPECT_EQ(fmr_core_delta_init(&singular, 0, 64), kFmrRefused);
  EXPECT_EQ(fmr_core_delta_free(&singular), kFmrDone);
}

TEST(FmrBlocks, SegmentListIsLittleEndianAndFitsOneBlock) {
  fmr_segments segments;
  // 258 is 0x0102, whose two bytes differ, so the 02 01 after the four fixed bytes proves the
  // count's little-endian order.
  ASSERT_EQ(fmr_segments_init(&segments, 258), kFmrDone);
  // The last segment starts at 6 + 2 * 257 = 520, and with its two bytes the block data ends at
  // 522.
  fmr_segments_set(&segments, 257, 4, 5);
  const Bytes data = fmr_segments_block_data(&segments);
  ASSERT_EQ(data.size(), 6u + 2 * 258);
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 6), fromHex("53 45 47 00 02 01"));
  EXPECT_EQ(data[6 + 2 * 257], 4);
  EXPECT_EQ(fmr_segments_set(&segments, 0, 256, 0), kFmrRefused) << "indices are single bytes";
  EXPECT_EQ(fmr_segments_init(&segments, static_cast<int>(kFmrMaxSegments)), kFmrDone);
  EXPECT_EQ(fmr_segments_init(&segments, static_cast<int>(kFmrMaxSegments) + 1), kFmrRefused);
}

TEST(FmrBlocks, RidgeCountsSerialiseMethodThenItems) {
  fmr_ridge_counts counts;
  EXPECT_EQ(fmr_ridge_counts_init(&counts, 3, 1), kFmrRefused);
  ASSERT_EQ(fmr_ridge_counts_init(&counts, 2, 2), kFmrDone);
  // This fills the second of two items; the first is never set and must be serialised as zeros.
  EXPECT_EQ(fmr_ridge_counts_set(&counts, 1, 0, 1, 7), kFmrDone);
  EXPECT_EQ(fmr_ridge_counts_set(&counts, 2, 0, 1, 7), kFmrRefused);
  size_t size = 3;
  Bytes data(7);
  EXPECT_EQ(fmr_ridge_counts_serialize(&counts, data.data(), &size), kFmrRefused);
  // One method byte and two items of three bytes make 7, reported by the refused call so that the
  // next one can succeed.
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(fmr_ridge_counts_serialize(&counts, data.data(), &size), kFmrDone);
  EXPECT_EQ(data, fromHex("02 00 00 00 00 01 07"));

  fmr_iso_record record;
  init_iso(&record, 2);
  fmr_iso_set_minutia(&record, 0, 0, 1, 10, 10, 0, 0);
  fmr_iso_set_minutia(&record, 0, 1, 1, 20, 20, 0, 0);
  fmr_iso_alloc_ext_blocks(&record, 0, 1);
  EXPECT_EQ(fmr_iso_add_ridge_count_block(&record, &counts, 0, 0), kFmrDone);
  EXPECT_TRUE(counts.items.empty());
  const Bytes written = write_iso(&record);
  // The block ends the record: type 00 01, then length 00 0b, which is the 7 data bytes plus the 4
  // bytes of type and length.
  EXPECT_EQ(Bytes(written.end() - 11, written.end()), fromHex("00 01 00 0b 02 00 00 00 00 01 07"));
}

TEST(FmrAnsiRecord, CoreAndDeltaBytesCarryTheInformationType) {
  fmr_ansi_record record;
  ASSERT_EQ(fmr_ansi_init(&record, 500, 500, 197, 197, 1), kFmrDone);
  fmr_ansi_core_delta singular;
  EXPECT_EQ(fmr_ansi_core_delta_init(&singular, 16, 0, 0, 0), kFmrRefused);
  ASSERT_EQ(fmr_ansi_core_delta_init(&singular, 1, 1, 1, 0), kFmrDone);
  // The count sits in the low bits and the information type in the top two: type 1 with one core
  // is 0x40 + 1, type 0 with one delta is 0x01.
  EXPECT_EQ(singular.coreByte, 0x41);
  EXPECT_EQ(singular.deltaByte, 0x01);
  EXPECT_EQ(fmr_ansi_set_core(&record, &singular, 0, 10, 20, 33), kFmrDone);
  EXPECT_EQ(fmr_ansi_set_core(&record, &singular, 1, 10, 20, 33), kFmrRefused);
  EXPECT_EQ(fmr_ansi_set_delta(&record, &singular, 0, 16384, 20, 1, 2, 3), kFmrOutOfFrame);
  EXPECT_EQ(fmr_ansi_set_delta(&record, &singular, 0, 12, 22, 1, 2, 3), kFmrDone);
  size_t size = 64;
  Bytes data(size);
  EXPECT_EQ(fmr_ansi_core_delta_serialize(&singular, data.data(), &size), kFmrDone);
  data.resize(size);
  // The information type holds for the whole group, so the coordinates carry no type bits. The
  // core keeps its direction 21 (33), while the delta's 1, 2, 3 are dropped: 1 + 5 + 1 + 4 = 11
  // bytes.
  EXPECT_EQ(data, fromHex("41 00 0a 00 14 21 01 00 0c 00 16"));
}

TEST(FmrAnsiRecord, RefusesARecordLongerThanItsLengthField) {
  fmr_ansi_record record;
  ASSERT_EQ(fmr_ansi_init(&record, 500, 500, 197, 197, 2), kFmrDone);
  // Each view gets one block of the largest size, which its own extended data length can express;
  // together the two exceed the 65535 of the record's 2-byte length.
  const Bytes block(kFmrMaxBlockData, 1);
  for (int view = 0; view < 2; ++view) {
    fmr_ansi_set_view(&record, view, 0, view, 0, 50, 0);
    fmr_ansi_alloc_ext_blocks(&record, view, 1);
    fmr_ansi_set_ext_block(&record, view, 0, 0x0200, block.size(), block.data());
  }
  // 262144 bytes hold both blocks easily, so lack of room cannot be what refuses the record.
  Bytes buffer(1 << 18);
  size_t size = buffer.size();
  EXPECT_EQ(fmr_ansi_write_buffer(&record, buffer.data(), &size), kFmrRefused);
  EXPECT_EQ(size, buffer.size());
}

}  // namespace
