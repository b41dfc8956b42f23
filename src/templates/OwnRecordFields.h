#pragma once
#include "templates/ByteCursor.h"
#include "templates/TemplateMinutia.h"

// The minutia record formats 1 and 3 and the classic format share: x, y,
// type and direction in 7 bytes.
inline void write_own_minutia(ByteWriter& w, const TemplateMinutia& p) {
  w.u16(static_cast<uint16_t>(p.x));
  w.u16(static_cast<uint16_t>(p.y));
  w.u8(p.type);
  w.u16(static_cast<uint16_t>(p.angle));
}

inline bool read_own_minutia(ByteReader& r, TemplateMinutia& p) {
  return r.i16(p.x) && r.i16(p.y) && r.u8(p.type) && r.i16(p.angle);
}
