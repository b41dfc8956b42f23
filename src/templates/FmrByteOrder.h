#pragma once
// Byte order of the finger minutiae records: every multi-byte field is
// big-endian, whatever the host.
#include <cstddef>
#include <cstdint>

// Convert a value between host order and big-endian in place (a no-op on a
// big-endian host). Return the pointer.
uint16_t* swap16_in_place(uint16_t* value);
uint32_t* swap32_in_place(uint32_t* value);

// Reverses count bytes in place; returns the pointer.
void* reverse_bytes_in_place(void* bytes, size_t count);

// Big-endian store and load of a field of 1 to 4 bytes.
void fmr_put_be(uint8_t* at, uint32_t value, size_t width);
uint32_t fmr_get_be(const uint8_t* at, size_t width);
