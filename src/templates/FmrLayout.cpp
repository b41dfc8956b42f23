#include "templates/FmrLayout.h"

#include "templates/FmrByteOrder.h"

namespace {

struct HeaderFieldRow {
  FmrField field;
  uint8_t isoWidth;
  uint8_t ansiWidth;
};

// The record header in stored order; a field's offset is the sum of the
// widths before it.
constexpr HeaderFieldRow kHeaderFields[] = {
    {FmrField::Magic, 4, 4},     {FmrField::Version, 4, 4},     {FmrField::RecordLength, 4, 2},
    {FmrField::ProductId, 0, 4}, {FmrField::Equipment, 2, 2},   {FmrField::Width, 2, 2},
    {FmrField::Height, 2, 2},    {FmrField::XResolution, 2, 2}, {FmrField::YResolution, 2, 2},
    {FmrField::ViewCount, 1, 1}, {FmrField::Reserved, 1, 1},
};

size_t width_in(FmrStandard standard, const HeaderFieldRow& row) {
  return standard == FmrStandard::Iso2005 ? row.isoWidth : row.ansiWidth;
}

}  // namespace

FmrFieldSpan fmr_field(FmrStandard standard, FmrField field) {
  size_t offset = 0;
  for (const HeaderFieldRow& row : kHeaderFields) {
    if (row.field == field) return {offset, width_in(standard, row)};
    offset += width_in(standard, row);
  }
  return {offset, 0};
}

size_t fmr_header_size(FmrStandard standard) {
  size_t size = 0;
  for (const HeaderFieldRow& row : kHeaderFields) size += width_in(standard, row);
  return size;
}

uint16_t fmr_pack_typed_coordinate(uint8_t type, uint16_t coordinate) {
  return static_cast<uint16_t>(((type & 3u) << 14) | (coordinate & kFmrMaxCoordinate));
}

uint8_t fmr_word_type(uint16_t word) { return static_cast<uint8_t>(word >> 14); }

uint16_t fmr_word_coordinate(uint16_t word) { return word & kFmrMaxCoordinate; }

void fmr_encode_minutia(const FmrMinutiaEntry& entry, uint8_t* at) {
  fmr_put_be(at, fmr_pack_typed_coordinate(entry.type, entry.x), 2);
  fmr_put_be(at + 2, fmr_pack_typed_coordinate(0, entry.y), 2);
  at[4] = entry.direction;
  at[5] = entry.quality;
}

FmrMinutiaEntry fmr_decode_minutia(const uint8_t* at) {
  const auto xWord = static_cast<uint16_t>(fmr_get_be(at, 2));
  const auto yWord = static_cast<uint16_t>(fmr_get_be(at + 2, 2));
  return {fmr_word_type(xWord), fmr_word_coordinate(xWord), fmr_word_coordinate(yWord), at[4],
          at[5]};
}
