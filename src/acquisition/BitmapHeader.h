#pragma once
// The two fixed headers of a Windows bitmap file (the 14-byte file header and
// the 40-byte information header), little-endian. One layout routine serves
// both the reader and the writer, so the two cannot drift apart.
#include <cstddef>
#include <cstdint>
#include <iosfwd>

constexpr std::size_t kBitmapFileHeaderBytes = 14;
constexpr std::size_t kBitmapInfoHeaderBytes = 40;
constexpr std::size_t kBitmapHeadersBytes = kBitmapFileHeaderBytes + kBitmapInfoHeaderBytes;
constexpr uint16_t kBitmapMagic = 0x4D42;  // "BM"

struct BitmapFileHeader {
  uint16_t magic = kBitmapMagic;
  uint32_t fileSize = 0;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint32_t pixelOffset = 0;
};

struct BitmapInfoHeader {
  int32_t size = static_cast<int32_t>(kBitmapInfoHeaderBytes);
  int32_t width = 0;
  int32_t height = 0;  // negative: rows stored top row first
  int16_t planes = 1;
  int16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t imageSize = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  int32_t colorsUsed = 0;
  int32_t colorsImportant = 0;
};

// Compression codes of the information header.
constexpr uint32_t kBitmapUncompressed = 0;
constexpr uint32_t kBitmapRle8 = 1;
constexpr uint32_t kBitmapRle4 = 2;

// Each returns false when the stream fails.
bool read_file_header(std::istream& in, BitmapFileHeader& header);
bool read_info_header(std::istream& in, BitmapInfoHeader& header);
bool write_file_header(std::ostream& out, const BitmapFileHeader& header);
bool write_info_header(std::ostream& out, const BitmapInfoHeader& header);
