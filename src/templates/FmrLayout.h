#pragma once
// The stored layout of ISO/IEC 19794-2:2005 and ANSI INCITS 378-2004 finger
// minutiae records. The two standards share everything but the record header,
// so the header is one field table with a width per standard; the record
// builder writes through it and the readers parse through it.
#include <cstddef>
#include <cstdint>

enum class FmrStandard : uint8_t { Iso2005, Ansi2004 };

enum class FmrField : uint8_t {
  Magic,         // "FMR\0"
  Version,       // " 20\0"
  RecordLength,  // ISO 4 bytes, ANSI 2 bytes
  ProductId,     // ANSI only: CBEFF owner and type
  Equipment,     // capture equipment certification and identifier
  Width,
  Height,
  XResolution,  // pixels per centimetre
  YResolution,
  ViewCount,
  Reserved,
};

struct FmrFieldSpan {
  size_t offset;
  size_t width;  // 0 when the standard has no such field
};

FmrFieldSpan fmr_field(FmrStandard standard, FmrField field);
size_t fmr_header_size(FmrStandard standard);  // 24 (ISO) or 26 (ANSI)

inline constexpr size_t kFmrMaxHeaderSize = 26;
inline constexpr uint8_t kFmrMagic[4] = {'F', 'M', 'R', 0};
inline constexpr uint8_t kFmrVersion[4] = {' ', '2', '0', 0};
inline constexpr uint16_t kFmrResolution500Dpi = 197;  // pixels per centimetre

// Finger view header: finger position, view number (bits 7..4) and
// impression type (bits 3..0), finger quality, minutiae count.
inline constexpr size_t kFmrViewHeaderSize = 4;
inline constexpr uint8_t kFmrMaxFingerPosition = 10;
inline constexpr uint8_t kFmrMaxImpressionType = 8;
inline constexpr uint8_t kFmrMaxQuality = 100;

// Minutia: type (bits 15..14) and x, reserved bits and y, direction, quality.
inline constexpr size_t kFmrMinutiaSize = 6;
inline constexpr uint16_t kFmrMaxCoordinate = 16383;  // 14 bits
inline constexpr uint8_t kFmrMaxMinutiaType = 2;

struct FmrMinutiaEntry {
  uint8_t type;       // 0 other, 1 ridge ending, 2 bifurcation (3 reserved)
  uint16_t x, y;      // 14 bits each
  uint8_t direction;  // in the record's angle unit
  uint8_t quality;
};

void fmr_encode_minutia(const FmrMinutiaEntry& entry, uint8_t* at);
FmrMinutiaEntry fmr_decode_minutia(const uint8_t* at);

// A 16-bit word that packs two bits of type over a 14-bit coordinate (the
// minutia x and y words, the core and delta position words).
uint16_t fmr_pack_typed_coordinate(uint8_t type, uint16_t coordinate);
uint8_t fmr_word_type(uint16_t word);
uint16_t fmr_word_coordinate(uint16_t word);

// Extended data: a 16-bit length of all blocks that follow, then blocks of
// {type, length including this 4-byte header, data}.
inline constexpr size_t kFmrExtLengthSize = 2;
inline constexpr size_t kFmrBlockHeaderSize = 4;
inline constexpr size_t kFmrMaxExtLength = 0xFFFF;
inline constexpr size_t kFmrMaxBlockData =
    0xFFFF - kFmrBlockHeaderSize;  // the length field's limit
inline constexpr size_t kFmrSlotDataSize = 65536;
inline constexpr uint16_t kFmrBlockRidgeCounts = 1;
inline constexpr uint16_t kFmrBlockCoreDelta = 2;
inline constexpr uint16_t kFmrBlockSegments = 0x1001;

// The library's own segment list (block type 0x1001): tag "SEG\0", a
// little-endian 16-bit count, then one byte pair per segment.
inline constexpr uint8_t kFmrSegmentTag[4] = {'S', 'E', 'G', 0};
inline constexpr size_t kFmrSegmentPreamble = 6;  // tag and count
inline constexpr size_t kFmrSegmentSize = 2;
inline constexpr size_t kFmrMaxSegments =
    (kFmrMaxBlockData - kFmrSegmentPreamble) / kFmrSegmentSize;

// ISO core and delta block: a count byte (bits 5..0), entries of an x word
// whose bits 15..14 hold the information type, a y word and, for type 1,
// direction bytes (one per core, three per delta).
inline constexpr uint8_t kFmrCoreDeltaCountMask = 0x3F;
inline constexpr size_t kFmrPositionSize = 4;
inline constexpr size_t kFmrCoreSize = 5;
inline constexpr size_t kFmrDeltaSize = 7;
