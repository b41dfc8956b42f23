#include "templates/FmrRecord.h"

#include <cstdio>
#include <cstring>

#include "templates/FmrByteOrder.h"

namespace {

void put_field(fmr_record* record, FmrField field, uint32_t value) {
  const FmrFieldSpan span = fmr_field(record->standard, field);
  fmr_put_be(record->header + span.offset, value, span.width);
}

int get_field(const fmr_record* record, FmrField field) {
  const FmrFieldSpan span = fmr_field(record->standard, field);
  return static_cast<int>(fmr_get_be(record->header + span.offset, span.width));
}

bool in_range(int value, int low, int high) { return value >= low && value <= high; }

bool valid_view(const fmr_record* record, int view) {
  return in_range(view, 0, static_cast<int>(record->views.size()) - 1);
}

bool valid_slot(const fmr_record* record, int view, int slot) {
  return valid_view(record, view) &&
         in_range(slot, 0, static_cast<int>(record->extData[view].slots.size()) - 1);
}

size_t block_length(const std::vector<uint8_t>& slot) { return fmr_get_be(slot.data() + 2, 2); }

// The view's extended data length: the sum of its slots' block lengths.
size_t ext_data_length(const fmr_ext_data& ext) {
  size_t length = 0;
  for (const auto& slot : ext.slots) length += block_length(slot);
  return length;
}

uint8_t* append(uint8_t* at, const void* bytes, size_t count) {
  if (count > 0) std::memcpy(at, bytes, count);
  return at + count;
}

}  // namespace

uint8_t fmr_record_init(fmr_record* record, FmrStandard standard, int width, int height,
                        int xResolution, int yResolution, int viewCount) {
  if (!record || !in_range(width, 0, 0xFFFF) || !in_range(height, 0, 0xFFFF) ||
      !in_range(xResolution, 0, 0xFFFF) || !in_range(yResolution, 0, 0xFFFF) ||
      !in_range(viewCount, 0, 0xFF))
    return kFmrRefused;
  fmr_record_free(record);
  record->standard = standard;
  std::memcpy(record->header + fmr_field(standard, FmrField::Magic).offset, kFmrMagic, 4);
  std::memcpy(record->header + fmr_field(standard, FmrField::Version).offset, kFmrVersion, 4);
  put_field(record, FmrField::Width, static_cast<uint32_t>(width));
  put_field(record, FmrField::Height, static_cast<uint32_t>(height));
  put_field(record, FmrField::XResolution, static_cast<uint32_t>(xResolution));
  put_field(record, FmrField::YResolution, static_cast<uint32_t>(yResolution));
  put_field(record, FmrField::ViewCount, static_cast<uint32_t>(viewCount));
  record->views.resize(viewCount);
  record->extData.resize(viewCount);
  return kFmrDone;
}

uint8_t fmr_record_set_view(fmr_record* record, int view, int fingerPosition, int viewNumber,
                            int impressionType, int quality, int minutiaCount) {
  if (!record || !valid_view(record, view) || !in_range(fingerPosition, 0, kFmrMaxFingerPosition) ||
      !in_range(viewNumber, 0, 15) || !in_range(impressionType, 0, kFmrMaxImpressionType) ||
      !in_range(quality, 0, kFmrMaxQuality) || !in_range(minutiaCount, 0, 0xFF))
    return kFmrRefused;
  fmr_view& target = record->views[view];
  target.fingerPosition = static_cast<uint8_t>(fingerPosition);
  target.viewImpression = static_cast<uint8_t>(viewNumber << 4 | impressionType);
  target.quality = static_cast<uint8_t>(quality);
  target.minutiaCount = static_cast<uint8_t>(minutiaCount);
  target.minutiae.assign(static_cast<size_t>(minutiaCount) * kFmrMinutiaSize, 0);
  return kFmrDone;
}

uint8_t fmr_record_check_position(const fmr_record* record, int x, int y) {
  if (!in_range(x, 0, kFmrMaxCoordinate) || !in_range(y, 0, kFmrMaxCoordinate) ||
      x > get_field(record, FmrField::Width) || y > get_field(record, FmrField::Height))
    return kFmrOutOfFrame;
  return kFmrDone;
}

uint8_t fmr_record_set_minutia(fmr_record* record, int view, int index, int type, int x, int y,
                               int direction, int quality) {
  if (!record || !valid_view(record, view) ||
      !in_range(index, 0, record->views[view].minutiaCount - 1) ||
      !in_range(type, 0, kFmrMaxMinutiaType) || !in_range(direction, 0, 0xFF) ||
      !in_range(quality, 0, kFmrMaxQuality))
    return kFmrRefused;
  if (const uint8_t code = fmr_record_check_position(record, x, y); code != kFmrDone) return code;
  const FmrMinutiaEntry entry{static_cast<uint8_t>(type), static_cast<uint16_t>(x),
                              static_cast<uint16_t>(y), static_cast<uint8_t>(direction),
                              static_cast<uint8_t>(quality)};
  fmr_encode_minutia(entry, record->views[view].minutiae.data() + index * kFmrMinutiaSize);
  return kFmrDone;
}

uint8_t fmr_record_alloc_ext_blocks(fmr_record* record, int view, int slotCount) {
  if (!record || !valid_view(record, view) || !in_range(slotCount, 0, 0xFF)) return kFmrRefused;
  record->extData[view].slots.assign(
      slotCount, std::vector<uint8_t>(kFmrBlockHeaderSize + kFmrSlotDataSize, 0));
  return kFmrDone;
}

uint8_t fmr_record_set_ext_block(fmr_record* record, int view, int slot, int type,
                                 size_t dataLength, const uint8_t* data) {
  if (!record || !valid_slot(record, view, slot) || !in_range(type, 0, 0xFFFF) || dataLength == 0 ||
      dataLength > kFmrMaxBlockData || !data)
    return kFmrRefused;
  uint8_t* block = record->extData[view].slots[slot].data();
  fmr_put_be(block, static_cast<uint32_t>(type), 2);
  fmr_put_be(block + 2, static_cast<uint32_t>(dataLength + kFmrBlockHeaderSize), 2);
  std::memcpy(block + kFmrBlockHeaderSize, data, dataLength);
  return kFmrDone;
}

uint8_t fmr_record_length(const fmr_record* record, size_t* length) {
  if (!record || !length) return kFmrRefused;
  size_t total = fmr_header_size(record->standard);
  for (size_t v = 0; v < record->views.size(); ++v) {
    const size_t ext = ext_data_length(record->extData[v]);
    if (ext > kFmrMaxExtLength) return kFmrRefused;
    total += kFmrViewHeaderSize + record->views[v].minutiae.size() + kFmrExtLengthSize + ext;
  }
  const size_t lengthWidth = fmr_field(record->standard, FmrField::RecordLength).width;
  if (total > (uint64_t{1} << (8 * lengthWidth)) - 1) return kFmrRefused;
  *length = total;
  return kFmrDone;
}

uint8_t fmr_record_write_buffer(fmr_record* record, uint8_t* buffer, size_t* size) {
  size_t length = 0;
  if (!buffer || !size || fmr_record_length(record, &length) != kFmrDone || *size < length)
    return kFmrRefused;
  put_field(record, FmrField::RecordLength, static_cast<uint32_t>(length));
  uint8_t* at = append(buffer, record->header, fmr_header_size(record->standard));
  for (size_t v = 0; v < record->views.size(); ++v) {
    const fmr_view& view = record->views[v];
    fmr_ext_data& ext = record->extData[v];
    const uint8_t viewHeader[kFmrViewHeaderSize] = {view.fingerPosition, view.viewImpression,
                                                    view.quality, view.minutiaCount};
    at = append(at, viewHeader, sizeof viewHeader);
    at = append(at, view.minutiae.data(), view.minutiae.size());
    ext.length = static_cast<uint16_t>(ext_data_length(ext));
    fmr_put_be(at, ext.length, kFmrExtLengthSize);
    at += kFmrExtLengthSize;
    for (const auto& slot : ext.slots) at = append(at, slot.data(), block_length(slot));
  }
  *size = length;
  return kFmrDone;
}

uint8_t fmr_record_write_file(fmr_record* record, const char* path) {
  size_t length = 0;
  if (!path || fmr_record_length(record, &length) != kFmrDone) return kFmrRefused;
  std::vector<uint8_t> bytes(length);
  if (fmr_record_write_buffer(record, bytes.data(), &length) != kFmrDone) return kFmrRefused;
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return kFmrRefused;
  const bool written = std::fwrite(bytes.data(), 1, length, file) == length;
  const bool closed = std::fclose(file) == 0;
  return written && closed ? kFmrDone : kFmrRefused;
}

uint8_t fmr_record_free(fmr_record* record) {
  if (!record) return kFmrRefused;
  record->views.clear();
  record->views.shrink_to_fit();
  record->extData.clear();
  record->extData.shrink_to_fit();
  std::memset(record->header, 0, sizeof record->header);
  return kFmrDone;
}

uint8_t fmr_record_get_header(const fmr_record* record, int* width, int* height, int* xResolution,
                              int* yResolution, int* viewCount) {
  if (!record) return kFmrRefused;
  if (width) *width = get_field(record, FmrField::Width);
  if (height) *height = get_field(record, FmrField::Height);
  if (xResolution) *xResolution = get_field(record, FmrField::XResolution);
  if (yResolution) *yResolution = get_field(record, FmrField::YResolution);
  if (viewCount) *viewCount = get_field(record, FmrField::ViewCount);
  return kFmrDone;
}

uint8_t fmr_record_get_view(const fmr_record* record, int view, int* fingerPosition,
                            int* viewNumber, int* impressionType, int* quality, int* minutiaCount) {
  if (!record || !valid_view(record, view)) return kFmrRefused;
  const fmr_view& source = record->views[view];
  if (fingerPosition) *fingerPosition = source.fingerPosition;
  if (viewNumber) *viewNumber = source.viewImpression >> 4;
  if (impressionType) *impressionType = source.viewImpression & 0x0F;
  if (quality) *quality = source.quality;
  if (minutiaCount) *minutiaCount = source.minutiaCount;
  return kFmrDone;
}

uint8_t fmr_record_get_minutia(const fmr_record* record, int view, int index, int* type, int* x,
                               int* y, int* direction, int* quality) {
  if (!record || !valid_view(record, view) ||
      !in_range(index, 0, record->views[view].minutiaCount - 1) || !type || !x || !y ||
      !direction || !quality)
    return kFmrRefused;
  const FmrMinutiaEntry entry =
      fmr_decode_minutia(record->views[view].minutiae.data() + index * kFmrMinutiaSize);
  *type = entry.type;
  *x = entry.x;
  *y = entry.y;
  *direction = entry.direction;
  *quality = entry.quality;
  return kFmrDone;
}

uint8_t fmr_record_get_ext_block_count(const fmr_record* record, int view, int* count) {
  if (!record || !valid_view(record, view) || !count) return kFmrRefused;
  *count = static_cast<int>(record->extData[view].slots.size());
  return kFmrDone;
}

uint8_t fmr_record_get_ext_block(const fmr_record* record, int view, int slot, int* type,
                                 size_t* length, uint8_t* data) {
  if (!record || !valid_slot(record, view, slot) || !type || !length) return kFmrRefused;
  const std::vector<uint8_t>& block = record->extData[view].slots[slot];
  const size_t stored = block_length(block);
  const size_t dataLength = stored > kFmrBlockHeaderSize ? stored - kFmrBlockHeaderSize : 0;
  *type = static_cast<int>(fmr_get_be(block.data(), 2));
  if (data) {
    if (*length < dataLength) {
      *length = dataLength;
      return kFmrRefused;
    }
    std::memcpy(data, block.data() + kFmrBlockHeaderSize, dataLength);
  }
  *length = dataLength;
  return kFmrDone;
}

uint8_t fmr_record_add_block(fmr_record* record, int view, int slot, int type,
                             const std::vector<uint8_t>& data) {
  return fmr_record_set_ext_block(record, view, slot, type, data.size(), data.data());
}

uint8_t fmr_record_put_position_entry(const fmr_record* record, uint8_t* entry, int typeBits, int x,
                                      int y, const int* directions, size_t directionCount,
                                      bool keepDirections) {
  if (!record) return kFmrRefused;
  for (size_t i = 0; i < directionCount; ++i)
    if (!in_range(directions[i], 0, 0xFF)) return kFmrRefused;
  if (const uint8_t code = fmr_record_check_position(record, x, y); code != kFmrDone) return code;
  fmr_put_be(entry,
             fmr_pack_typed_coordinate(static_cast<uint8_t>(typeBits), static_cast<uint16_t>(x)),
             2);
  fmr_put_be(entry + 2, fmr_pack_typed_coordinate(0, static_cast<uint16_t>(y)), 2);
  for (size_t i = 0; i < directionCount; ++i)
    entry[kFmrPositionSize + i] = keepDirections ? static_cast<uint8_t>(directions[i]) : 0;
  return kFmrDone;
}
