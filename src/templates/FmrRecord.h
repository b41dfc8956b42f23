#pragma once
// The body that the ISO and ANSI finger minutiae record builders share: the
// header in stored form, the finger views and each view's extended data
// slots. fmr_iso_record and fmr_ansi_record wrap it; the functions here take
// the standard from the record and find header fields through FmrLayout.
//
// Every function returns a small code: kFmrDone, kFmrRefused (a bad view,
// slot or entry index, a bad argument, missing data or output, too little
// room, or a length its field cannot hold), or kFmrOutOfFrame (a coordinate
// beyond 14 bits or beyond the declared image size).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "templates/FmrLayout.h"

inline constexpr uint8_t kFmrDone = 0;
inline constexpr uint8_t kFmrRefused = 1;
inline constexpr uint8_t kFmrOutOfFrame = 2;

struct fmr_view {
  uint8_t fingerPosition = 0;
  uint8_t viewImpression = 0;  // view number in bits 7..4, impression type in bits 3..0
  uint8_t quality = 0;
  uint8_t minutiaCount = 0;
  std::vector<uint8_t> minutiae;  // minutiaCount entries in stored form
};

// One block per slot: its 4-byte header in stored form, then room for
// kFmrSlotDataSize data bytes. A slot left empty holds zeros and adds nothing.
struct fmr_ext_data {
  uint16_t length = 0;  // the view's extended data length, filled on writing
  std::vector<std::vector<uint8_t>> slots;
};

struct fmr_record {
  FmrStandard standard = FmrStandard::Iso2005;
  uint8_t header[kFmrMaxHeaderSize] = {};  // stored form; length 0 until written
  std::vector<fmr_view> views;
  std::vector<fmr_ext_data> extData;
};

uint8_t fmr_record_init(fmr_record* record, FmrStandard standard, int width, int height,
                        int xResolution, int yResolution, int viewCount);
uint8_t fmr_record_set_view(fmr_record* record, int view, int fingerPosition, int viewNumber,
                            int impressionType, int quality, int minutiaCount);
uint8_t fmr_record_set_minutia(fmr_record* record, int view, int index, int type, int x, int y,
                               int direction, int quality);
// kFmrOutOfFrame when x or y exceeds 14 bits or the declared width or height
// (a coordinate equal to the width or height is accepted).
uint8_t fmr_record_check_position(const fmr_record* record, int x, int y);
uint8_t fmr_record_alloc_ext_blocks(fmr_record* record, int view, int slotCount);
uint8_t fmr_record_set_ext_block(fmr_record* record, int view, int slot, int type,
                                 size_t dataLength, const uint8_t* data);
// Total stored length; kFmrRefused when an extended data length or the record
// length does not fit its field.
uint8_t fmr_record_length(const fmr_record* record, size_t* length);
// Stores data as one block of the given type in the slot.
uint8_t fmr_record_add_block(fmr_record* record, int view, int slot, int type,
                             const std::vector<uint8_t>& data);
// Fills a core (one direction) or delta (three directions) entry of a
// core and delta builder: the x word with typeBits in bits 15..14, the y word,
// then the direction bytes when keepDirections is set (zeros otherwise).
uint8_t fmr_record_put_position_entry(const fmr_record* record, uint8_t* entry, int typeBits, int x,
                                      int y, const int* directions, size_t directionCount,
                                      bool keepDirections);
uint8_t fmr_record_write_buffer(fmr_record* record, uint8_t* buffer, size_t* size);
uint8_t fmr_record_write_file(fmr_record* record, const char* path);
uint8_t fmr_record_free(fmr_record* record);

// Getters; every output pointer may be null unless stated.
uint8_t fmr_record_get_header(const fmr_record* record, int* width, int* height, int* xResolution,
                              int* yResolution, int* viewCount);
uint8_t fmr_record_get_view(const fmr_record* record, int view, int* fingerPosition,
                            int* viewNumber, int* impressionType, int* quality, int* minutiaCount);
// Every output is required.
uint8_t fmr_record_get_minutia(const fmr_record* record, int view, int index, int* type, int* x,
                               int* y, int* direction, int* quality);
uint8_t fmr_record_get_ext_block_count(const fmr_record* record, int view, int* count);
// type and length are required; length is the data room on entry and the
// block's data length on return. Without data only the length is given.
uint8_t fmr_record_get_ext_block(const fmr_record* record, int view, int slot, int* type,
                                 size_t* length, uint8_t* data);
