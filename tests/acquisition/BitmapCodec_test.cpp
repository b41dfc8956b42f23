/*
 * Tests the bitmap codec from both sides: files made by its writer are loaded unchanged, with
 * single header fields patched, or with hand-written run-length data, and the result code and
 * pixels are compared. Writer tests look at the bytes themselves and at arguments that must be
 * refused. The last suite declares huge sizes in tiny files and uses AllocationProbe to bound or
 * fail the memory requests made while loading.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <sstream>

#include "AllocationProbe.h"
#include "BitmapBytes.h"
#include "acquisition/BitmapCodec.h"

using namespace bitmap_bytes;

namespace {

// Values wrap at 256; with an odd step such as 7 or 11, 256 consecutive pixels all differ, so a
// shifted or swapped pixel shows up.
std::vector<uint8_t> ramp(int width, int height, int step = 7) {
  std::vector<uint8_t> p(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * step);
  return p;
}

// Grey levels a palette of 2^depth greys holds exactly.
std::vector<uint8_t> levels_of_depth(int width, int height, int depth, unsigned seed = 1) {
  std::mt19937 rng(seed);
  const int n = depth <= 8 ? 1 << depth : 256;
  std::vector<uint8_t> p(static_cast<std::size_t>(width) * height);
  // Levels are spaced 256 / n apart: depth 1 gives 0 or 128, depth 4 gives multiples of 16 up to
  // 240. Other values would not survive a round trip through the palette.
  for (auto& v : p) v = static_cast<uint8_t>((256 / n) * (rng() % n));
  return p;
}

// The same file with its rows stored top row first.
std::string top_down(const std::string& file, int height) {
  std::string out = file;
  const std::size_t offset = get32(file, 10);
  // Row length, padding included, comes from the file size, so this works only for uncompressed
  // files that end with their last row.
  const std::size_t rowBytes = (file.size() - offset) / height;
  for (int r = 0; r < height; ++r) {
    out.replace(offset + r * rowBytes, rowBytes, file, offset + (height - 1 - r) * rowBytes, rowBytes);
  }
  // A negative height marks the top row as stored first.
  put32(out, 22, static_cast<uint32_t>(-height));
  return out;
}

// One header field to overwrite: a bytes value of 2 patches 16 bits, anything else 32 bits.
struct HeaderCase {
  const char* name;
  std::size_t offset;
  int bytes;
  uint32_t value;
  int expected;
};

class BitmapHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(BitmapHeaderTest, MalformedFieldIsRefusedWithItsCode) {
  const HeaderCase& c = GetParam();
  std::string file = grey8(ramp(4, 3), 4, 3);
  if (c.bytes == 2) {
    put16(file, c.offset, static_cast<uint16_t>(c.value));
  } else {
    put32(file, c.offset, c.value);
  }
  const Loaded r = load(file);
  EXPECT_EQ(r.code, c.expected);
  EXPECT_TRUE(r.pixels.empty());
}

// Each case spoils one field of a valid 4 x 3 file whose 54 header bytes and 256 * 4 palette bytes
// put the pixels at 1078. Counts are read as signed: 0xFFFFFFFF is -1 and a bad header, while
// 0x7FFFFFFF is positive and fails as a palette too big for 8 bits.
INSTANTIATE_TEST_SUITE_P(
    Fields, BitmapHeaderTest,
    ::testing::Values(
        HeaderCase{"magic", 0, 2, 0x4D58, BMP_READ_BAD_FILE_HEADER},
        HeaderCase{"header_size_12", 14, 4, 12, BMP_READ_BAD_INFO_HEADER},
        HeaderCase{"width_0", 18, 4, 0, BMP_READ_BAD_INFO_HEADER},
        HeaderCase{"width_negative", 18, 4, static_cast<uint32_t>(-4), BMP_READ_BAD_INFO_HEADER},
        HeaderCase{"height_0", 22, 4, 0, BMP_READ_BAD_INFO_HEADER},
        HeaderCase{"height_int_min", 22, 4, 0x80000000u, BMP_READ_BAD_INFO_HEADER},
        HeaderCase{"planes_0", 26, 2, 0, BMP_READ_BAD_INFO_HEADER},
        HeaderCase{"depth_0", 28, 2, 0, BMP_READ_BAD_INFO_HEADER},
        HeaderCase{"colours_used_negative", 46, 4, 0xFFFFFFFFu, BMP_READ_BAD_INFO_HEADER},
        HeaderCase{"important_negative", 50, 4, 0xFFFFFFFFu, BMP_READ_BAD_INFO_HEADER},
        HeaderCase{"reserved_1", 6, 2, 1, BMP_READ_UNSUPPORTED},
        HeaderCase{"reserved_2", 8, 2, 1, BMP_READ_UNSUPPORTED},
        HeaderCase{"planes_2", 26, 2, 2, BMP_READ_UNSUPPORTED},
        HeaderCase{"depth_16", 28, 2, 16, BMP_READ_UNSUPPORTED},
        HeaderCase{"bit_fields_compression", 30, 4, 3, BMP_READ_UNSUPPORTED},
        HeaderCase{"rle4_at_depth_8", 30, 4, 2, BMP_READ_UNSUPPORTED},
        HeaderCase{"colours_used_257", 46, 4, 257, BMP_READ_BAD_PALETTE},
        HeaderCase{"palette_count_2_31", 46, 4, 0x7FFFFFFFu, BMP_READ_BAD_PALETTE},
        HeaderCase{"offset_inside_palette", 10, 4, 54 + 400, BMP_READ_BAD_OFFSET},
        HeaderCase{"huge_width_and_height", 18, 4, 0x7FFFFFFFu, BMP_READ_TOO_LARGE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapReader, PaletteSizeComesFromTheOffsetWhenColoursUsedIsZero) {
  std::string file = grey8(ramp(4, 3), 4, 3);
  put32(file, 46, 0);
  EXPECT_EQ(load(file).code, BMP_READ_OK);  // offset 1078: 256 entries
  // Pixels that start right after the headers leave (54 - 54) / 4 = 0 palette entries.
  put32(file, 10, 54);
  EXPECT_EQ(load(file).code, BMP_READ_BAD_PALETTE);
}

TEST(BitmapReader, TruncationIsReportedByThePartItHits) {
  // The file has 1078 + 3 * 4 = 1090 bytes. The cuts fall inside the 14-byte file header, the info
  // header that ends at 54, the palette that ends at 1078, and the last row.
  const std::string file = grey8(ramp(4, 3), 4, 3);
  EXPECT_EQ(load(file.substr(0, 10)).code, BMP_READ_BAD_FILE_HEADER);
  EXPECT_EQ(load(file.substr(0, 40)).code, BMP_READ_BAD_INFO_HEADER);
  EXPECT_EQ(load(file.substr(0, 500)).code, BMP_READ_BAD_PALETTE);
  EXPECT_EQ(load(file.substr(0, file.size() - 1)).code, BMP_READ_BAD_PIXELS);
}

TEST(BitmapReader, EveryDepthReadsTheSameTopDownAndBottomUp) {
  // Five pixels leave a partly filled last group of four bytes at every depth here but 32, so row
  // padding is tested too.
  const int width = 5, height = 3;
  for (int depth : {1, 2, 4, 8, 24, 32}) {
    SCOPED_TRACE(depth);
    const auto pixels = levels_of_depth(width, height, depth, depth);
    const std::string file = greyAtDepth(pixels, width, height, depth);
    ASSERT_FALSE(file.empty());
    const Loaded up = load(file);
    ASSERT_EQ(up.code, BMP_READ_OK);
    EXPECT_EQ(up.pixels, pixels);
    const Loaded down = load(top_down(file, height));
    ASSERT_EQ(down.code, BMP_READ_OK);
    EXPECT_EQ(down.pixels, pixels);
  }
}

TEST(BitmapReader, OneBitRowsArePaddedToFourBytes) {
  const std::string file = greyAtDepth({0, 128, 0, 128, 0, 128}, 3, 2, 1);
  // Headers, two palette entries of four bytes, and two rows whose three bits each grow to four
  // bytes: 70 in all.
  EXPECT_EQ(file.size(), 54u + 2 * 4 + 2 * 4);
  const Loaded r = load(file);
  ASSERT_EQ(r.code, BMP_READ_OK);
  EXPECT_EQ(r.pixels, (std::vector<uint8_t>{0, 128, 0, 128, 0, 128}));
}

TEST(BitmapReader, IndicesBeyondThePaletteAreGreyLevels) {
  std::string file = grey8({200, 1, 2, 3}, 4, 1);
  // The pixel offset stays at 1078, so the entries end at 62 and indices 200, 2 and 3 have no
  // declared entry.
  put32(file, 46, 2);  // two entries declared; the rest of the space is a gap
  const Loaded r = load(file);
  ASSERT_EQ(r.code, BMP_READ_OK);
  EXPECT_EQ(r.pixels, (std::vector<uint8_t>{200, 1, 2, 3}));
}

TEST(BitmapReader, ColourIsAveragedForGreyAndKeptForRgb) {
  std::string file = grey8({0, 1}, 2, 1);
  // Entry 1 becomes blue 30, green 60, red 90.
  file[54 + 4] = 30;
  file[54 + 5] = 60;
  file[54 + 6] = 90;
  // Grey is the mean of the three channels: (30 + 60 + 90) / 3 = 60.
  EXPECT_EQ(load(file).pixels, (std::vector<uint8_t>{0, 60}));
  // The palette stores blue first, but the loaded pixels come out red first.
  EXPECT_EQ(load(file, false).pixels, (std::vector<uint8_t>{0, 0, 0, 90, 60, 30}));
}

TEST(BitmapReader, ResolutionComesFromPixelsPerMetre) {
  const Loaded r = load(grey8({1}, 1, 1, 500));
  ASSERT_EQ(r.code, BMP_READ_OK);
  // The file holds 19685 pixels per metre, which is 499.999 dpi and outside the tolerance of
  // EXPECT_FLOAT_EQ, so this passes only if the reader rounds the result.
  EXPECT_FLOAT_EQ(r.dpiX, 500.0f);
  EXPECT_FLOAT_EQ(r.dpiY, 500.0f);
}

TEST(BitmapReader, LimitsRefuseWiderOrTallerImagesBeforeDecoding) {
  const std::string file = grey8(ramp(6, 4), 6, 4);
  // Limits are inclusive: an image exactly as large as they allow still loads.
  EXPECT_EQ(load(file, true, {6, 4}).code, BMP_READ_OK);
  EXPECT_EQ(load(file, true, {5, -1}).code, BMP_READ_TOO_LARGE);
  EXPECT_EQ(load(file, true, {-1, 3}).code, BMP_READ_TOO_LARGE);
}

TEST(BitmapRunLength, Rle8EscapesDecode) {
  // Bottom row: run of two 10s; then an absolute run 1 2 3; then a move right
  // by one and a single 7; the end of the bitmap. Uncovered pixels stay 0.
  const std::string file = runLength(
      8, 4, 3, {2, 10, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 0, 1, 7, 0, 1});
  const Loaded r = load(file);
  ASSERT_EQ(r.code, BMP_READ_OK);
  // The stream fills rows from the bottom, while the loaded pixels list the top row first. The 0
  // after 1 2 3 in the data is padding, since absolute runs take an even number of bytes.
  EXPECT_EQ(r.pixels, (std::vector<uint8_t>{0, 7, 0, 0, 1, 2, 3, 0, 10, 10, 0, 0}));
}

TEST(BitmapRunLength, Rle4EscapesDecode) {
  // Nibbles alternate in runs; an absolute run of three takes two bytes; a
  // move down one row; the grey palette maps index k to 16 k.
  const std::string file =
      runLength(4, 4, 3, {3, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 2, 0, 1, 1, 0xF0, 0, 1});
  const Loaded r = load(file);
  ASSERT_EQ(r.code, BMP_READ_OK);
  // The move down keeps the column: after three pixels x is 3, so the single nibble 15 lands in
  // the last column of the top row as 15 * 16 = 240.
  EXPECT_EQ(r.pixels, (std::vector<uint8_t>{0, 0, 0, 240, 64, 80, 96, 0, 16, 32, 16, 0}));
}

// A run-length stream for an 8-bit image of 4 x 2 pixels that leaves the image or ends too early.
struct RunawayCase {
  const char* name;
  std::vector<uint8_t> data;
};

class BitmapRunaway : public ::testing::TestWithParam<RunawayCase> {};

TEST_P(BitmapRunaway, WritesOutsideTheImageAreRefused) {
  const std::string file = runLength(8, 4, 2, GetParam().data);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // A non-fatal check, because both captures must still be collected: GoogleTest aborts if a
  // capture starts while the previous one is open.
  EXPECT_EQ(load(file).code, BMP_READ_BAD_PIXELS);
  // The decoder's code goes to the library's console, never to standard error.
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("erro: -", 0), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// With rows of four, a run, a literal or a move of five crosses the right edge. A move of three
// rows, or two row ends followed by a run, leaves the two-row image. The last two streams stop
// before the bytes they announce.
INSTANTIATE_TEST_SUITE_P(
    Runs, BitmapRunaway,
    ::testing::Values(RunawayCase{"run_past_row", {5, 1}},
                      RunawayCase{"absolute_past_row", {0, 5, 1, 2, 3, 4, 5, 0}},
                      RunawayCase{"move_past_row", {0, 2, 5, 0}},
                      RunawayCase{"move_below_image", {0, 2, 0, 3}},
                      RunawayCase{"run_below_last_row", {0, 0, 0, 0, 1, 9}},
                      RunawayCase{"pair_cut_short", {4}},
                      RunawayCase{"absolute_cut_short", {0, 4, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapWriter, GreyFileLayout) {
  const std::vector<uint8_t> pixels{1, 2, 3, 4, 5, 6};
  const std::string file = grey8(pixels, 3, 2);
  ASSERT_EQ(file.size(), 1078u + 2 * 4);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(get32(file, 2), file.size());
  EXPECT_EQ(get32(file, 10), 1078u);
  EXPECT_EQ(get32(file, 38), 0u);  // 0 dpi: 0 pixels per metre
  EXPECT_EQ(get32(file, 46), 256u);
  // Entry 200 starts at byte 854 and holds blue, green, red and a zero; read as little-endian,
  // grey 0xC8 gives 0x00C8C8C8.
  EXPECT_EQ(get32(file, 54 + 4 * 200), 0x00C8C8C8u);
  // Bottom row first, each padded to four bytes with zeros.
  EXPECT_EQ(file.substr(1078), std::string("\4\5\6\0\1\2\3\0", 8));
}

TEST(BitmapWriter, NarrowWidthsRoundTrip) {
  // Widths 1 to 5 need 3, 2, 1, 0 and again 3 padding bytes, which covers every case.
  for (int width = 1; width <= 5; ++width) {
    const auto pixels = ramp(width, 3, 11);
    const Loaded r = load(grey8(pixels, width, 3));
    ASSERT_EQ(r.code, BMP_READ_OK) << width;
    EXPECT_EQ(r.pixels, pixels) << width;
  }
}

TEST(BitmapWriter, RunLengthRoundTripsAtBothDepths) {
  for (int depth : {4, 8}) {
    // A count byte holds at most 255, so a row of 300 pixels cannot be written as a single run or
    // literal.
    for (int width : {1, 2, 3, 7, 300}) {
      SCOPED_TRACE(::testing::Message() << depth << " bits, width " << width);
      // Long runs, short runs and noise, in rows of a few pixels up.
      auto pixels = levels_of_depth(width, 5, depth, width);
      // Level 16 exists at both depths, as index 1 of 16 or 16 of 256, so the added runs stay
      // exact.
      for (int x = 0; x < width / 2; ++x) pixels[x] = pixels[2 * width + x] = 16;
      const std::string file = greyAtDepth(pixels, width, 5, depth, true);
      ASSERT_FALSE(file.empty());
      // Compression 1 is run-length at 8 bits, 2 is run-length at 4 bits.
      EXPECT_EQ(get32(file, 30), depth == 8 ? 1u : 2u);
      EXPECT_EQ(get32(file, 34), file.size() - get32(file, 10));
      const Loaded r = load(file);
      ASSERT_EQ(r.code, BMP_READ_OK);
      EXPECT_EQ(r.pixels, pixels);
    }
  }
}

TEST(BitmapWriter, OneRowImageEncodesWithinItsBuffer) {
  std::vector<uint8_t> pixels(64);
  // No two neighbours are equal, so nothing can be merged into runs and the encoded data is longer
  // than the 64 raw bytes.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 3 == 0 ? i : 255 - i);
  const std::string file = greyAtDepth(pixels, 64, 1, 8, true);
  EXPECT_EQ(load(file).pixels, pixels);
}

// Arguments for one save that must fail; withPalette false passes a null palette.
struct RefusalCase {
  const char* name;
  int width;
  int height;
  int depth;
  bool withPalette;
  bool rle;
  int expected;
};

class BitmapWriterRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BitmapWriterRefusal, WritesNothing) {
  const RefusalCase& c = GetParam();
  const std::vector<uint8_t> pixels(64 * 3, 0);
  bmp_palette_entry* palette = bmp_grey_palette(256);
  std::ostringstream out;
  EXPECT_EQ(bmp_save_stream(pixels.data(), c.width, c.height, c.depth, c.withPalette ? palette : nullptr,
                            true, c.rle, 0, 0, out),
            c.expected);
  EXPECT_EQ(out.str().size(), 0u);
  bmp_free_palette(palette);
}

// Run-length is refused outside the depths 4 and 8. A negative height is refused here although the
// reader accepts it as a top-down file.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BitmapWriterRefusal,
    ::testing::Values(RefusalCase{"rle_at_depth_24", 4, 4, 24, true, true, BMP_WRITE_UNSUPPORTED},
                      RefusalCase{"rle_at_depth_1", 4, 4, 1, true, true, BMP_WRITE_UNSUPPORTED},
                      RefusalCase{"depth_16", 4, 4, 16, true, false, BMP_WRITE_UNSUPPORTED},
                      RefusalCase{"width_0", 0, 4, 8, true, false, BMP_WRITE_UNSUPPORTED},
                      RefusalCase{"height_negative", 4, -4, 8, true, false, BMP_WRITE_UNSUPPORTED},
                      RefusalCase{"no_palette", 4, 4, 8, false, false, BMP_WRITE_PALETTE_FAILED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapWriter, ResolutionBecomesPixelsPerMetre) {
  // 500 dpi / 0.0254 m = 19685.04, stored as a whole number.
  EXPECT_EQ(get32(grey8({1}, 1, 1, 500), 38), 19685u);
  // 1e9 dpi is about 3.9e10 pixels per metre, more than the 32-bit field can hold; the test pins
  // the value stored in that case.
  EXPECT_EQ(get32(grey8({1}, 1, 1, 1e9f), 42), 0x80000000u);
}

TEST(BitmapWriter, GreyPaletteSpacing) {
  bmp_palette_entry* p = bmp_grey_palette(16);
  ASSERT_NE(p, nullptr);
  // Sixteen levels lie 256 / 16 = 16 apart, so entry 3 is 48 and the brightest is 240, not 255.
  EXPECT_EQ(p[3].red, 48);
  EXPECT_EQ(p[15].blue, 240);
  EXPECT_EQ(p[15].reserved, 0);
  bmp_free_palette(p);
  EXPECT_EQ(bmp_grey_palette(0), nullptr);
}

// Hostile headers are refused before any allocation of their size. This suite
// also runs under an address-space limit (see CMakeLists.txt).
struct HostileCase {
  const char* name;
  std::string file;
  int withLimits;  // the file source's 1280 x 1280
  int withoutLimits;
};

// Takes the file by value, so one base file can serve many cases and calls can be nested.
std::string patched(std::string file, std::size_t offset, uint32_t value) {
  put32(file, offset, value);
  return file;
}

std::vector<HostileCase> hostile_cases() {
  const std::string base = grey8(ramp(4, 3), 4, 3);
  // A run of two pixels and the end of the bitmap: a complete stream, however many rows the header
  // declares.
  const std::string rle = runLength(8, 4, 3, {2, 1, 0, 1});
  std::string huge = patched(patched(base, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF);
  // 4 x 268435456 is 2^30 pixels, too large even without limits from the caller.
  std::string tall = patched(base, 22, 0x10000000);
  std::string square = patched(patched(base, 18, 8000), 22, 8000);  // within the cap, data absent
  std::string rleSquare = patched(patched(rle, 18, 8000), 22, 8000);
  std::string fourGiB = patched(rle, 34, 0xFFFFFFFF);
  std::string hugeGap = patched(base, 10, 0xFFFFFFFF);
  // The two codes differ only for the 8000 x 8000 files, which exceed 1280 but not the codec's own
  // cap. Without limits, the plain one then lacks its pixels, while the run-length one is valid
  // because its stream ends early on purpose.
  return {
      {"huge_width_and_height", huge, BMP_READ_TOO_LARGE, BMP_READ_TOO_LARGE},
      {"tall", tall, BMP_READ_TOO_LARGE, BMP_READ_TOO_LARGE},
      {"missing_pixel_data", square, BMP_READ_TOO_LARGE, BMP_READ_BAD_PIXELS},
      {"image_size_4_gib", fourGiB, BMP_READ_BAD_PIXELS, BMP_READ_BAD_PIXELS},
      {"palette_count_2_31", patched(base, 46, 0x80000000u), BMP_READ_BAD_INFO_HEADER,
       BMP_READ_BAD_INFO_HEADER},
      {"palette_count_2_31_minus_1", patched(base, 46, 0x7FFFFFFF), BMP_READ_BAD_PALETTE,
       BMP_READ_BAD_PALETTE},
      {"gap_of_4_gib", hugeGap, BMP_READ_BAD_OFFSET, BMP_READ_BAD_OFFSET},
      {"int_min_height", patched(base, 22, 0x80000000u), BMP_READ_BAD_INFO_HEADER,
       BMP_READ_BAD_INFO_HEADER},
      {"rle_without_its_rows", rleSquare, BMP_READ_TOO_LARGE, BMP_READ_OK}};
}

TEST(BitmapHostile, RefusedWithoutLargeAllocations) {
  for (const HostileCase& c : hostile_cases()) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.file);
    unsigned char* pixels = nullptr;
    int w, h;
    float dx, dy;
    int code;
    std::size_t largest;
    {
      // The probe covers the load alone; the figure is copied out before the checks below, whose
      // own allocations would otherwise count.
      AllocationProbe probe;
      code = bmp_load_grey(in, &pixels, &w, &h, &dx, &dy, {1280, 1280});
      largest = probe.largestRequest();
    }
    bmp_free(pixels);
    EXPECT_EQ(code, c.withLimits);
    EXPECT_LT(largest, 1u << 20);
  }
}

TEST(BitmapHostile, WithoutLimitsOnlyTheDecodedImageIsLarge) {
  for (const HostileCase& c : hostile_cases()) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.file);
    unsigned char* pixels = nullptr;
    int w, h;
    float dx, dy;
    AllocationProbe probe;
    EXPECT_EQ(bmp_load_grey(in, &pixels, &w, &h, &dx, &dy), c.withoutLimits);
    // Only the short run-length file allocates its 8000 x 8000 output (and indices).
    EXPECT_LE(probe.largestRequest(), std::size_t{8000} * 8000);
    bmp_free(pixels);
  }
}

TEST(BitmapHostile, AllocationFailureIsReported) {
  std::istringstream in(grey8(ramp(64, 64), 64, 64));
  unsigned char* pixels = nullptr;
  int w, h;
  float dx, dy;
  // The threshold equals the 4096 bytes of the grey output, so smaller requests still succeed. The
  // stream must exist before the probe, since its file of 5174 bytes would be refused as well.
  AllocationProbe probe(64 * 64);
  EXPECT_EQ(bmp_load_grey(in, &pixels, &w, &h, &dx, &dy), BMP_READ_NO_MEMORY);
  EXPECT_EQ(pixels, nullptr);
  // Shows that the code came from a refused request and not from another error path.
  EXPECT_GT(probe.failedRequests(), 0u);
}

}  // namespace
