#pragma once
#include "templates/ByteCursor.h"
#include "templates/TemplateEdge.h"
#include "templates/TemplateMinutia.h"

// Records the own formats share. The minutia of formats 1 and 3 and the
// classic format: x, y, type and direction in 7 bytes.
inline void write_own_minutia(ByteWriter& w, const TemplateMinutia& p) {
  w.u16(static_cast<uint16_t>(p.x));
  w.u16(static_cast<uint16_t>(p.y));
  w.u8(p.type);
  w.u16(static_cast<uint16_t>(p.angle));
}

inline bool read_own_minutia(ByteReader& r, TemplateMinutia& p) {
  return r.i16(p.x) && r.i16(p.y) && r.u8(p.type) && r.i16(p.angle);
}

// Whether a position lies at 0 <= x < width and 0 <= y < height: the rule of
// the own readers (the classic one takes the frame's far bounds too, so it
// asks with one more) and of their writers, against the reading frame.
inline bool position_inside(const TemplateMinutia& p, int32_t width, int32_t height) {
  return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height;
}

// The edge of the classic and raw formats, geometry included: both ends,
// direction and length in 16 bits each, the ridge-count byte and a zero byte.
inline void write_own_edge(ByteWriter& w, const TemplateEdge& g) {
  w.u16(g.a);
  w.u16(g.b);
  w.u16(static_cast<uint16_t>(g.angle));
  w.u16(static_cast<uint16_t>(g.length));
  w.u8(g.flag);
  w.zeros(1);
}

inline bool read_own_edge(ByteReader& r, TemplateEdge& g) {
  return r.u16(g.a) && r.u16(g.b) && r.i16(g.angle) && r.i16(g.length) && r.u8(g.flag) &&
         r.skip(1);
}
