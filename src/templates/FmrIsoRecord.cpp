#include "templates/FmrIsoRecord.h"

namespace {

constexpr FmrStandard kIso = FmrStandard::Iso2005;

bool below(int index, int count) { return index >= 0 && index < count; }

}  // namespace

uint8_t fmr_iso_init(fmr_iso_record* record, int width, int height, int xResolution,
                     int yResolution, int viewCount) {
  if (!record) return kFmrRefused;
  return fmr_record_init(&record->body, kIso, width, height, xResolution, yResolution, viewCount);
}

uint8_t fmr_iso_set_view(fmr_iso_record* record, int view, int fingerPosition, int viewNumber,
                         int impressionType, int quality, int minutiaCount) {
  if (!record) return kFmrRefused;
  return fmr_record_set_view(&record->body, view, fingerPosition, viewNumber, impressionType,
                             quality, minutiaCount);
}

uint8_t fmr_iso_set_minutia(fmr_iso_record* record, int view, int index, int type, int x, int y,
                            int direction, int quality) {
  if (!record) return kFmrRefused;
  return fmr_record_set_minutia(&record->body, view, index, type, x, y, direction, quality);
}

uint8_t fmr_iso_alloc_ext_blocks(fmr_iso_record* record, int view, int slotCount) {
  if (!record) return kFmrRefused;
  return fmr_record_alloc_ext_blocks(&record->body, view, slotCount);
}

uint8_t fmr_iso_set_ext_block(fmr_iso_record* record, int view, int slot, int type,
                              size_t dataLength, const uint8_t* data) {
  if (!record) return kFmrRefused;
  return fmr_record_set_ext_block(&record->body, view, slot, type, dataLength, data);
}

uint8_t fmr_iso_write_buffer(fmr_iso_record* record, uint8_t* buffer, size_t* size) {
  if (!record) return kFmrRefused;
  return fmr_record_write_buffer(&record->body, buffer, size);
}

uint8_t fmr_iso_write_file(fmr_iso_record* record, const char* path) {
  if (!record) return kFmrRefused;
  return fmr_record_write_file(&record->body, path);
}

uint8_t fmr_iso_free(fmr_iso_record* record) {
  if (!record) return kFmrRefused;
  return fmr_record_free(&record->body);
}

uint8_t fmr_iso_get_header(const fmr_iso_record* record, int* width, int* height, int* xResolution,
                           int* yResolution, int* viewCount) {
  if (!record) return kFmrRefused;
  return fmr_record_get_header(&record->body, width, height, xResolution, yResolution, viewCount);
}

uint8_t fmr_iso_get_view(const fmr_iso_record* record, int view, int* fingerPosition,
                         int* viewNumber, int* impressionType, int* quality, int* minutiaCount) {
  if (!record) return kFmrRefused;
  return fmr_record_get_view(&record->body, view, fingerPosition, viewNumber, impressionType,
                             quality, minutiaCount);
}

uint8_t fmr_iso_get_minutia(const fmr_iso_record* record, int view, int index, int* type, int* x,
                            int* y, int* direction, int* quality) {
  if (!record) return kFmrRefused;
  return fmr_record_get_minutia(&record->body, view, index, type, x, y, direction, quality);
}

uint8_t fmr_iso_get_ext_block_count(const fmr_iso_record* record, int view, int* count) {
  if (!record) return kFmrRefused;
  return fmr_record_get_ext_block_count(&record->body, view, count);
}

uint8_t fmr_iso_get_ext_block(const fmr_iso_record* record, int view, int slot, int* type,
                              size_t* length, uint8_t* data) {
  if (!record) return kFmrRefused;
  return fmr_record_get_ext_block(&record->body, view, slot, type, length, data);
}

uint8_t fmr_iso_set_core(const fmr_iso_record* record, fmr_core_delta* builder, int index,
                         int informationType, int x, int y, int direction) {
  if (!record || !builder || informationType < 0 || informationType > 1 ||
      !below(index, builder->coreByte & kFmrCoreDeltaCountMask))
    return kFmrRefused;
  const int directions[] = {direction};
  return fmr_record_put_position_entry(&record->body, &builder->cores[index * kFmrCoreSize],
                                       informationType, x, y, directions, 1, informationType == 1);
}

uint8_t fmr_iso_set_delta(const fmr_iso_record* record, fmr_core_delta* builder, int index,
                          int informationType, int x, int y, int direction1, int direction2,
                          int direction3) {
  if (!record || !builder || informationType < 0 || informationType > 1 ||
      !below(index, builder->deltaByte & kFmrCoreDeltaCountMask))
    return kFmrRefused;
  const int directions[] = {direction1, direction2, direction3};
  return fmr_record_put_position_entry(&record->body, &builder->deltas[index * kFmrDeltaSize],
                                       informationType, x, y, directions, 3, informationType == 1);
}

uint8_t fmr_iso_add_core_delta_block(fmr_iso_record* record, fmr_core_delta* builder, int view,
                                     int slot) {
  if (!record || !builder) return kFmrRefused;
  const uint8_t code = fmr_record_add_block(&record->body, view, slot, kFmrBlockCoreDelta,
                                            fmr_serialized(builder, fmr_core_delta_serialize));
  fmr_core_delta_free(builder);
  return code;
}

uint8_t fmr_iso_add_segments_block(fmr_iso_record* record, fmr_segments* builder, int view,
                                   int slot) {
  if (!record || !builder) return kFmrRefused;
  const uint8_t code = fmr_record_add_block(&record->body, view, slot, kFmrBlockSegments,
                                            fmr_segments_block_data(builder));
  fmr_segments_free(builder);
  return code;
}

uint8_t fmr_iso_add_ridge_count_block(fmr_iso_record* record, fmr_ridge_counts* builder, int view,
                                      int slot) {
  if (!record || !builder) return kFmrRefused;
  const uint8_t code = fmr_record_add_block(&record->body, view, slot, kFmrBlockRidgeCounts,
                                            fmr_serialized(builder, fmr_ridge_counts_serialize));
  fmr_ridge_counts_free(builder);
  return code;
}
