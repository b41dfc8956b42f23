#pragma once
// Builder of ISO/IEC 19794-2:2005 finger minutiae records: 24-byte header
// with a 32-bit record length, direction bytes in units of 360/256 degrees.
// Lifecycle: init, then per view set_view before its minutiae and
// alloc_ext_blocks before its blocks, write, free. Codes as in FmrRecord.h.
#include <cstddef>
#include <cstdint>

#include "templates/FmrBlocks.h"
#include "templates/FmrRecord.h"

struct fmr_iso_record {
  fmr_record body;
};

uint8_t fmr_iso_init(fmr_iso_record* record, int width, int height, int xResolution,
                     int yResolution, int viewCount);
uint8_t fmr_iso_set_view(fmr_iso_record* record, int view, int fingerPosition, int viewNumber,
                         int impressionType, int quality, int minutiaCount);
uint8_t fmr_iso_set_minutia(fmr_iso_record* record, int view, int index, int type, int x, int y,
                            int direction, int quality);
uint8_t fmr_iso_alloc_ext_blocks(fmr_iso_record* record, int view, int slotCount);
uint8_t fmr_iso_set_ext_block(fmr_iso_record* record, int view, int slot, int type,
                              size_t dataLength, const uint8_t* data);
uint8_t fmr_iso_write_buffer(fmr_iso_record* record, uint8_t* buffer, size_t* size);
uint8_t fmr_iso_write_file(fmr_iso_record* record, const char* path);
uint8_t fmr_iso_free(fmr_iso_record* record);

uint8_t fmr_iso_get_header(const fmr_iso_record* record, int* width, int* height, int* xResolution,
                           int* yResolution, int* viewCount);
uint8_t fmr_iso_get_view(const fmr_iso_record* record, int view, int* fingerPosition,
                         int* viewNumber, int* impressionType, int* quality, int* minutiaCount);
uint8_t fmr_iso_get_minutia(const fmr_iso_record* record, int view, int index, int* type, int* x,
                            int* y, int* direction, int* quality);
uint8_t fmr_iso_get_ext_block_count(const fmr_iso_record* record, int view, int* count);
uint8_t fmr_iso_get_ext_block(const fmr_iso_record* record, int view, int slot, int* type,
                              size_t* length, uint8_t* data);

// Core and delta entries: information type 1 keeps the direction bytes.
uint8_t fmr_iso_set_core(const fmr_iso_record* record, fmr_core_delta* builder, int index,
                         int informationType, int x, int y, int direction);
uint8_t fmr_iso_set_delta(const fmr_iso_record* record, fmr_core_delta* builder, int index,
                          int informationType, int x, int y, int direction1, int direction2,
                          int direction3);

// Each serialises its builder into the slot as one block and empties it.
uint8_t fmr_iso_add_core_delta_block(fmr_iso_record* record, fmr_core_delta* builder, int view,
                                     int slot);
uint8_t fmr_iso_add_segments_block(fmr_iso_record* record, fmr_segments* builder, int view,
                                   int slot);
uint8_t fmr_iso_add_ridge_count_block(fmr_iso_record* record, fmr_ridge_counts* builder, int view,
                                      int slot);
