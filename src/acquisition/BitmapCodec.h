#pragma once
// Windows bitmap files (BITMAPINFOHEADER) on byte streams: reads 1, 2, 4, 8,
// 24 and 32 bits per pixel, uncompressed or run-length encoded (RLE8, RLE4),
// into 8-bit grey or RGB; writes the same depths, RLE8 and RLE4 included.
//
//   std::ifstream in(path, std::ios::binary);
//   unsigned char* grey = nullptr; int w, h; float dpiX, dpiY;
//   if (bmp_load_grey(in, &grey, &w, &h, &dpiX, &dpiY) == 0) { ...; bmp_free(grey); }
//
// Every header field is treated as outside input: sizes are checked against
// the caller's limits and a hard pixel cap before anything is allocated, and a
// declared pixel data size must be present in the stream.
#include <cstdint>
#include <iosfwd>

// Reader results.
enum BmpReadResult {
  BMP_READ_OK = 0,
  BMP_READ_BAD_OFFSET = -1,       // pixel data offset inside the palette, or the gap unreadable
  BMP_READ_BAD_FILE_HEADER = -2,  // short file header or magic other than "BM"
  BMP_READ_BAD_INFO_HEADER = -3,
  BMP_READ_BAD_PALETTE = -4,      // palette size not derivable, too large or unreadable
  BMP_READ_BAD_PIXELS = -5,       // pixel data short or not decodable
  BMP_READ_UNSUPPORTED = -6,      // reserved fields, planes, depth or compression
  BMP_READ_NO_MEMORY = -7,
  BMP_READ_TOO_LARGE = -8,        // beyond the caller's limits or kBmpMaxPixels
};

// Writer results.
enum BmpWriteResult {
  BMP_WRITE_OK = 0,
  BMP_WRITE_FILE_HEADER_FAILED = -2,
  BMP_WRITE_INFO_HEADER_FAILED = -3,
  BMP_WRITE_PALETTE_FAILED = -4,  // also: a palettised depth without a palette
  BMP_WRITE_PIXELS_FAILED = -5,   // also: null pixels or an image too large to encode
  BMP_WRITE_UNSUPPORTED = -6,     // depth, run-length request or size <= 0
  BMP_WRITE_NO_PALETTE_MEMORY = -7,
};

// The most pixels the reader ever allocates for, whatever the limits say.
constexpr int64_t kBmpMaxPixels = int64_t{1} << 26;

// Size limits of an image to read; -1 means no limit (kBmpMaxPixels holds).
struct BmpLimits {
  int maxWidth = -1;
  int maxHeight = -1;
};

// One palette colour; stored in files as blue, green, red, reserved bytes.
struct bmp_palette_entry {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
  uint16_t reserved;
};

// Reads a bitmap from the stream's current position. Grey output is
// width x height bytes, RGB output 3 bytes (red, green, blue) per pixel, rows
// top first; the buffer goes to *pixels only on success and is released with
// bmp_free. The dpi values are the file's pixels per metre / 39.37 (they may be
// 0 or negative when the file says so).
int bmp_load(std::istream& in, bool grey, unsigned char** pixels, int* width, int* height,
             float* dpiX, float* dpiY, const BmpLimits& limits = {});
int bmp_load_grey(std::istream& in, unsigned char** pixels, int* width, int* height, float* dpiX,
                  float* dpiY, const BmpLimits& limits = {});
int bmp_load_rgb(std::istream& in, unsigned char** pixels, int* width, int* height, float* dpiX,
                 float* dpiY, const BmpLimits& limits = {});
void bmp_free(unsigned char* pixels);

// Writes a bitmap of the given depth. The source rows are top first: one grey
// byte per pixel when greySource is set, else red, green, blue. Depths up to 8
// need a palette of 2^depth entries; each pixel is written as the index of the
// first entry equal to its colour (0 when none is). rle asks for RLE8 (depth 8)
// or RLE4 (depth 4). Nothing is written when the arguments are refused.
int bmp_save_stream(const unsigned char* pixels, int width, int height, int depth,
                    const bmp_palette_entry* palette, bool greySource, bool rle, float dpiX,
                    float dpiY, std::ostream& out);
// An 8-bit file with a 256-level grey palette.
int bmp_save_grey(const unsigned char* pixels, int width, int height, bool rle, float dpiX,
                  float dpiY, std::ostream& out);
// RGB source pixels.
int bmp_save(const unsigned char* pixels, int width, int height, int depth,
             const bmp_palette_entry* palette, bool rle, float dpiX, float dpiY,
             std::ostream& out);

// New palettes, released with bmp_free_palette; null when n is outside
// 1..256 or the allocation fails. Grey entry k is v = (256 / n) * k.
bmp_palette_entry* bmp_grey_palette(int n);
bmp_palette_entry* bmp_palette_from_rgb(const unsigned char* rgbTriples, int n);
void bmp_free_palette(bmp_palette_entry* palette);
