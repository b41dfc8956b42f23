#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Reads from a bounded span, little-endian as the own formats store fields;
// be16 reads the big-endian words of the interchange records. A read past the
// end fails, leaves the destination untouched and makes every later read
// fail too.
class ByteReader {
 public:
  ByteReader(const uint8_t* begin, size_t length) : cursor_(begin), end_(begin + length) {}

  bool u8(uint8_t& v) { return take(&v, 1); }
  bool u16(uint16_t& v) {
    uint8_t b[2];
    if (!take(b, 2)) return false;
    v = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
  }
  bool be16(uint16_t& v) {
    uint8_t b[2];
    if (!take(b, 2)) return false;
    v = static_cast<uint16_t>(b[0] << 8 | b[1]);
    return true;
  }
  bool i16(int16_t& v) {
    uint16_t u;
    if (!u16(u)) return false;
    v = static_cast<int16_t>(u);
    return true;
  }
  bool u32(uint32_t& v) {
    uint8_t b[4];
    if (!take(b, 4)) return false;
    v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
        static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
  }
  bool i32(int32_t& v) {
    uint32_t u;
    if (!u32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool skip(size_t n) { return take(nullptr, n); }

  bool ok() const { return ok_; }
  const uint8_t* cursor() const { return cursor_; }
  size_t remaining() const { return ok_ ? static_cast<size_t>(end_ - cursor_) : 0; }

 private:
  bool take(void* out, size_t n) {
    if (!ok_ || static_cast<size_t>(end_ - cursor_) < n) {
      ok_ = false;
      return false;
    }
    if (out != nullptr) std::memcpy(out, cursor_, n);
    cursor_ += n;
    return true;
  }

  const uint8_t* cursor_;
  const uint8_t* end_;
  bool ok_ = true;
};

// Little-endian writes into a span whose size the writer has already checked
// against the whole record; a write that would pass the end is dropped and
// marks the writer failed.
class ByteWriter {
 public:
  ByteWriter(uint8_t* begin, size_t capacity) : cursor_(begin), end_(begin + capacity) {}

  void u8(uint32_t v) { put(v, 1); }
  void u16(uint32_t v) { put(v, 2); }
  void u32(uint32_t v) { put(v, 4); }
  void zeros(size_t n) {
    for (size_t i = 0; i < n; ++i) put(0, 1);
  }

  bool ok() const { return ok_; }
  uint8_t* cursor() const { return cursor_; }

 private:
  void put(uint32_t v, size_t width) {
    if (!ok_ || static_cast<size_t>(end_ - cursor_) < width) {
      ok_ = false;
      return;
    }
    for (size_t i = 0; i < width; ++i) *cursor_++ = static_cast<uint8_t>(v >> (8 * i));
  }

  uint8_t* cursor_;
  uint8_t* end_;
  bool ok_ = true;
};

// Unbounded cursor moves of the record builders, which check the whole record
// size before their first byte. Nothing happens when n < 1.
inline void gravaNoCursor(uint8_t** cursor, const void* source, int n) {
  if (n < 1) return;
  std::memcpy(*cursor, source, static_cast<size_t>(n));
  *cursor += n;
}
inline void leDoCursor(const uint8_t** cursor, void* destination, int n) {
  if (n < 1) return;
  std::memcpy(destination, *cursor, static_cast<size_t>(n));
  *cursor += n;
}
