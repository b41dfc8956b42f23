#include "templates/FmrByteOrder.h"

#include <algorithm>

namespace {

bool host_is_big_endian() {
  const uint16_t probe = 0x0102;
  return *reinterpret_cast<const uint8_t*>(&probe) == 0x01;
}

}  // namespace

uint16_t* swap16_in_place(uint16_t* value) {
  if (!host_is_big_endian()) reverse_bytes_in_place(value, sizeof *value);
  return value;
}

uint32_t* swap32_in_place(uint32_t* value) {
  if (!host_is_big_endian()) reverse_bytes_in_place(value, sizeof *value);
  return value;
}

void* reverse_bytes_in_place(void* bytes, size_t count) {
  auto* first = static_cast<uint8_t*>(bytes);
  std::reverse(first, first + count);
  return bytes;
}

void fmr_put_be(uint8_t* at, uint32_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

uint32_t fmr_get_be(const uint8_t* at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value = (value << 8) | at[i];
  return value;
}
