#pragma once
// Builder of ANSI INCITS 378-2004 finger minutiae records: 26-byte header
// with a 16-bit record length and a CBEFF product identifier, direction bytes
// in units of 2 degrees. Lifecycle and codes as for the ISO builder.
#include <cstddef>
#include <cstdint>

#include "templates/FmrBlocks.h"
#include "templates/FmrRecord.h"

struct fmr_ansi_record {
  fmr_record body;
};

uint8_t fmr_ansi_init(fmr_ansi_record* record, int width, int height, int xResolution,
                      int yResolution, int viewCount);
uint8_t fmr_ansi_set_view(fmr_ansi_record* record, int view, int fingerPosition, int viewNumber,
                          int impressionType, int quality, int minutiaCount);
uint8_t fmr_ansi_set_minutia(fmr_ansi_record* record, int view, int index, int type, int x, int y,
                             int direction, int quality);
uint8_t fmr_ansi_alloc_ext_blocks(fmr_ansi_record* record, int view, int slotCount);
uint8_t fmr_ansi_set_ext_block(fmr_ansi_record* record, int view, int slot, int type,
                               size_t dataLength, const uint8_t* data);
uint8_t fmr_ansi_write_buffer(fmr_ansi_record* record, uint8_t* buffer, size_t* size);
uint8_t fmr_ansi_write_file(fmr_ansi_record* record, const char* path);
uint8_t fmr_ansi_free(fmr_ansi_record* record);

uint8_t fmr_ansi_set_core(const fmr_ansi_record* record, fmr_ansi_core_delta* builder, int index,
                          int x, int y, int direction);
uint8_t fmr_ansi_set_delta(const fmr_ansi_record* record, fmr_ansi_core_delta* builder, int index,
                           int x, int y, int direction1, int direction2, int direction3);

uint8_t fmr_ansi_add_core_delta_block(fmr_ansi_record* record, fmr_ansi_core_delta* builder,
                                      int view, int slot);
uint8_t fmr_ansi_add_segments_block(fmr_ansi_record* record, fmr_segments* builder, int view,
                                    int slot);
uint8_t fmr_ansi_add_ridge_count_block(fmr_ansi_record* record, fmr_ridge_counts* builder, int view,
                                       int slot);
