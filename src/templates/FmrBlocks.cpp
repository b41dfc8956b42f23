#include "templates/FmrBlocks.h"

#include <cstring>

#include "templates/FmrLayout.h"
#include "templates/FmrRecord.h"

namespace {

bool in_range(int value, int low, int high) { return value >= low && value <= high; }

template <typename Entries>
void release(Entries& entries) {
  entries.clear();
  entries.shrink_to_fit();
}

// Bytes of one stored entry that a serialised block keeps: the position words
// alone, or with the direction bytes when the entry carries them.
size_t kept_size(bool withDirections, size_t fullSize) {
  return withDirections ? fullSize : kFmrPositionSize;
}

bool iso_entry_has_directions(const uint8_t* entry) { return (entry[0] >> 6) == 1; }

// Writes a count byte and its entries, each cut to the size kept_size gives.
template <typename KeepsDirections>
uint8_t* put_entries(uint8_t* at, uint8_t countByte, const std::vector<uint8_t>& entries,
                     size_t entrySize, KeepsDirections keepsDirections) {
  *at++ = countByte;
  for (size_t offset = 0; offset < entries.size(); offset += entrySize) {
    const size_t kept = kept_size(keepsDirections(&entries[offset]), entrySize);
    std::memcpy(at, &entries[offset], kept);
    at += kept;
  }
  return at;
}

template <typename KeepsDirections>
size_t entries_size(const std::vector<uint8_t>& entries, size_t entrySize,
                    KeepsDirections keepsDirections) {
  size_t size = 1;
  for (size_t offset = 0; offset < entries.size(); offset += entrySize)
    size += kept_size(keepsDirections(&entries[offset]), entrySize);
  return size;
}

// Answers the size needed; refuses a missing or too small destination.
bool room_for(size_t needed, const uint8_t* destination, size_t* size) {
  const bool fits = destination && *size >= needed;
  *size = needed;
  return fits;
}

}  // namespace

uint8_t fmr_core_delta_init(fmr_core_delta* builder, int coreCount, int deltaCount) {
  if (!builder || !in_range(coreCount, 0, kFmrCoreDeltaCountMask) ||
      !in_range(deltaCount, 0, kFmrCoreDeltaCountMask))
    return kFmrRefused;
  builder->coreByte = static_cast<uint8_t>(coreCount);
  builder->cores.assign(coreCount * kFmrCoreSize, 0);
  builder->deltaByte = static_cast<uint8_t>(deltaCount);
  builder->deltas.assign(deltaCount * kFmrDeltaSize, 0);
  return kFmrDone;
}

uint8_t fmr_core_delta_serialize(const fmr_core_delta* builder, uint8_t* destination,
                                 size_t* size) {
  if (!builder || !size) return kFmrRefused;
  const size_t needed = entries_size(builder->cores, kFmrCoreSize, iso_entry_has_directions) +
                        entries_size(builder->deltas, kFmrDeltaSize, iso_entry_has_directions);
  if (!room_for(needed, destination, size)) return kFmrRefused;
  uint8_t* at = put_entries(destination, builder->coreByte, builder->cores, kFmrCoreSize,
                            iso_entry_has_directions);
  put_entries(at, builder->deltaByte, builder->deltas, kFmrDeltaSize, iso_entry_has_directions);
  return kFmrDone;
}

uint8_t fmr_core_delta_free(fmr_core_delta* builder) {
  if (!builder) return kFmrRefused;
  release(builder->cores);
  release(builder->deltas);
  builder->coreByte = builder->deltaByte = 0;
  return kFmrDone;
}

uint8_t fmr_segments_init(fmr_segments* builder, int count) {
  if (!builder || !in_range(count, 0, static_cast<int>(kFmrMaxSegments))) return kFmrRefused;
  builder->count = static_cast<uint16_t>(count);
  builder->items.assign(count * kFmrSegmentSize, 0);
  return kFmrDone;
}

uint8_t fmr_segments_set(fmr_segments* builder, int index, int first, int second) {
  if (!builder || !in_range(index, 0, builder->count - 1) || !in_range(first, 0, 0xFF) ||
      !in_range(second, 0, 0xFF))
    return kFmrRefused;
  builder->items[index * kFmrSegmentSize] = static_cast<uint8_t>(first);
  builder->items[index * kFmrSegmentSize + 1] = static_cast<uint8_t>(second);
  return kFmrDone;
}

std::vector<uint8_t> fmr_segments_block_data(const fmr_segments* builder) {
  std::vector<uint8_t> data(kFmrSegmentTag, kFmrSegmentTag + sizeof kFmrSegmentTag);
  data.push_back(static_cast<uint8_t>(builder->count));
  data.push_back(static_cast<uint8_t>(builder->count >> 8));
  data.insert(data.end(), builder->items.begin(), builder->items.end());
  return data;
}

uint8_t fmr_segments_free(fmr_segments* builder) {
  if (!builder) return kFmrRefused;
  release(builder->items);
  builder->count = 0;
  return kFmrDone;
}

uint8_t fmr_ridge_counts_init(fmr_ridge_counts* builder, int method, int count) {
  if (!builder || !in_range(method, 0, 2) ||
      !in_range(count, 0, static_cast<int>((kFmrMaxBlockData - 1) / 3)))
    return kFmrRefused;
  builder->method = static_cast<uint8_t>(method);
  builder->count = static_cast<uint16_t>(count);
  builder->items.assign(count * 3, 0);
  return kFmrDone;
}

uint8_t fmr_ridge_counts_set(fmr_ridge_counts* builder, int index, int first, int second,
                             int ridgeCount) {
  if (!builder || !in_range(index, 0, builder->count - 1) || !in_range(first, 0, 0xFF) ||
      !in_range(second, 0, 0xFF) || !in_range(ridgeCount, 0, 0xFF))
    return kFmrRefused;
  uint8_t* item = &builder->items[index * 3];
  item[0] = static_cast<uint8_t>(first);
  item[1] = static_cast<uint8_t>(second);
  item[2] = static_cast<uint8_t>(ridgeCount);
  return kFmrDone;
}

uint8_t fmr_ridge_counts_serialize(const fmr_ridge_counts* builder, uint8_t* destination,
                                   size_t* size) {
  if (!builder || !size) return kFmrRefused;
  if (!room_for(1 + builder->items.size(), destination, size)) return kFmrRefused;
  destination[0] = builder->method;
  if (!builder->items.empty())
    std::memcpy(destination + 1, builder->items.data(), builder->items.size());
  return kFmrDone;
}

uint8_t fmr_ridge_counts_free(fmr_ridge_counts* builder) {
  if (!builder) return kFmrRefused;
  release(builder->items);
  builder->method = 0;
  builder->count = 0;
  return kFmrDone;
}

uint8_t fmr_ansi_core_delta_init(fmr_ansi_core_delta* builder, int coreCount, int deltaCount,
                                 int coreInformationType, int deltaInformationType) {
  if (!builder || !in_range(coreCount, 0, 15) || !in_range(deltaCount, 0, 15) ||
      !in_range(coreInformationType, 0, 3) || !in_range(deltaInformationType, 0, 3))
    return kFmrRefused;
  builder->coreByte = static_cast<uint8_t>(coreInformationType * 64 + coreCount);
  builder->cores.assign(coreCount * kFmrCoreSize, 0);
  builder->deltaByte = static_cast<uint8_t>(deltaInformationType * 64 + deltaCount);
  builder->deltas.assign(deltaCount * kFmrDeltaSize, 0);
  return kFmrDone;
}

uint8_t fmr_ansi_core_delta_serialize(const fmr_ansi_core_delta* builder, uint8_t* destination,
                                      size_t* size) {
  if (!builder || !size) return kFmrRefused;
  const bool coreDirections = (builder->coreByte >> 6) == 1;
  const bool deltaDirections = (builder->deltaByte >> 6) == 1;
  auto cores = [coreDirections](const uint8_t*) { return coreDirections; };
  auto deltas = [deltaDirections](const uint8_t*) { return deltaDirections; };
  const size_t needed = entries_size(builder->cores, kFmrCoreSize, cores) +
                        entries_size(builder->deltas, kFmrDeltaSize, deltas);
  if (!room_for(needed, destination, size)) return kFmrRefused;
  uint8_t* at = put_entries(destination, builder->coreByte, builder->cores, kFmrCoreSize, cores);
  put_entries(at, builder->deltaByte, builder->deltas, kFmrDeltaSize, deltas);
  return kFmrDone;
}

uint8_t fmr_ansi_core_delta_free(fmr_ansi_core_delta* builder) {
  if (!builder) return kFmrRefused;
  release(builder->cores);
  release(builder->deltas);
  builder->coreByte = builder->deltaByte = 0;
  return kFmrDone;
}
