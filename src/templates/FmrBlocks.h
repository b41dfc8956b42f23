#pragma once
// Builders of the extended data blocks of a finger minutiae record. Each one
// holds its entries in stored form; adding it to a record (FmrIsoRecord.h,
// FmrAnsiRecord.h) serialises it, frees its arrays and leaves it empty.
// Codes as in FmrRecord.h.
#include <cstddef>
#include <cstdint>
#include <vector>

// ISO core and delta data (block type 2): counts in bits 5..0 of their bytes.
struct fmr_core_delta {
  uint8_t coreByte = 0;
  std::vector<uint8_t> cores;  // 5 bytes each: x word, y word, direction
  uint8_t deltaByte = 0;
  std::vector<uint8_t> deltas;  // 7 bytes each: x word, y word, three directions
};

// Refused when a count does not fit the six bits its byte holds.
uint8_t fmr_core_delta_init(fmr_core_delta* builder, int coreCount, int deltaCount);
// size: room on entry, bytes needed on return (also when refused for room).
uint8_t fmr_core_delta_serialize(const fmr_core_delta* builder, uint8_t* destination, size_t* size);
uint8_t fmr_core_delta_free(fmr_core_delta* builder);

// The library's own segment list (block type 0x1001): pairs of view indices.
struct fmr_segments {
  uint16_t count = 0;
  std::vector<uint8_t> items;  // 2 bytes each
};

// Refused when the list would not fit one block.
uint8_t fmr_segments_init(fmr_segments* builder, int count);
uint8_t fmr_segments_set(fmr_segments* builder, int index, int first, int second);
// The block data: "SEG\0", the little-endian count, then the pairs.
std::vector<uint8_t> fmr_segments_block_data(const fmr_segments* builder);
uint8_t fmr_segments_free(fmr_segments* builder);

// Ridge count data (block type 1).
struct fmr_ridge_counts {
  uint8_t method = 0;  // 0 non-specific, 1 four-neighbour, 2 eight-neighbour
  uint16_t count = 0;
  std::vector<uint8_t> items;  // 3 bytes each: first index, second index, ridge count
};

uint8_t fmr_ridge_counts_init(fmr_ridge_counts* builder, int method, int count);
uint8_t fmr_ridge_counts_set(fmr_ridge_counts* builder, int index, int first, int second,
                             int ridgeCount);
uint8_t fmr_ridge_counts_serialize(const fmr_ridge_counts* builder, uint8_t* destination,
                                   size_t* size);
uint8_t fmr_ridge_counts_free(fmr_ridge_counts* builder);

// ANSI core and delta data: each count byte holds the information type in
// bits 7..6 and the count in bits 3..0; the entries carry no type bits.
struct fmr_ansi_core_delta {
  uint8_t coreByte = 0;
  std::vector<uint8_t> cores;  // 5 bytes each
  uint8_t deltaByte = 0;
  std::vector<uint8_t> deltas;  // 7 bytes each
};

uint8_t fmr_ansi_core_delta_init(fmr_ansi_core_delta* builder, int coreCount, int deltaCount,
                                 int coreInformationType, int deltaInformationType);
uint8_t fmr_ansi_core_delta_serialize(const fmr_ansi_core_delta* builder, uint8_t* destination,
                                      size_t* size);
uint8_t fmr_ansi_core_delta_free(fmr_ansi_core_delta* builder);

// Serialises a builder into a temporary of exactly its size.
template <typename Builder, typename Serialize>
std::vector<uint8_t> fmr_serialized(const Builder* builder, Serialize serialize) {
  size_t size = 0;
  serialize(builder, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  serialize(builder, bytes.data(), &size);
  return bytes;
}
