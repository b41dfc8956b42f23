#include "templates/SerializadorTemplateB.h"

#include "templates/ByteCursor.h"
#include "templates/OvTemplate.h"
#include "templates/OwnRecordFields.h"
#include "templates/RecordCaps.h"

namespace {
constexpr size_t kHeader = 8;
constexpr size_t kMinutiaBytes = 16;
constexpr size_t kEdgeBytes = 10;
}  // namespace

size_t SerializadorTemplateB::tamanho(const uint8_t* buffer, size_t length) const {
  if (length < kHeader) return 0;
  ByteReader r(buffer, kHeader);
  int32_t n = 0, m = 0;
  r.i32(n);
  r.i32(m);
  if (n < 0 || n > kMaxStoredMinutiae || m < 0 || m > kMaxStoredEdgesWide) return 0;
  return kHeader + kMinutiaBytes * n + kEdgeBytes * m;
}

uint8_t* SerializadorTemplateB::serializa(const OvTemplate& tpl, uint8_t* buffer, int* size) const {
  const int n = tpl.minutiaCount();
  const int m = tpl.edgeCount();
  const size_t need = kHeader + kMinutiaBytes * n + kEdgeBytes * m;
  if (*size < 0 || static_cast<size_t>(*size) < need) return nullptr;
  ByteWriter w(buffer, need);
  w.u32(static_cast<uint32_t>(n));
  w.u32(static_cast<uint32_t>(m));
  for (int i = 0; i < n; ++i) {
    const TemplateMinutia& p = tpl.minutia(i);
    w.u16(static_cast<uint16_t>(p.x));
    w.u16(static_cast<uint16_t>(p.y));
    w.u8(p.type);
    w.zeros(1);
    w.u16(static_cast<uint16_t>(p.angle));
    w.u16(static_cast<uint16_t>(p.ridgeLine));
    w.u16(static_cast<uint16_t>(p.ridgeFlag));
    w.zeros(4);
  }
  for (int e = 0; e < m; ++e) write_own_edge(w, tpl.edge(e));
  *size = static_cast<int>(need);
  return w.cursor();
}

const uint8_t* SerializadorTemplateB::deserializa(OvTemplate& tpl, const uint8_t* buffer,
                                                  size_t length) const {
  const size_t need = tamanho(buffer, length);
  if (need == 0 || need > length) return nullptr;
  ByteReader r(buffer, need);
  int32_t n = 0, m = 0;
  r.i32(n);
  r.i32(m);
  tpl.ensureMinutiaCapacity(n);
  for (int i = 0; i < n; ++i) {
    TemplateMinutia p;
    if (!r.i16(p.x) || !r.i16(p.y) || !r.u8(p.type) || !r.skip(1) || !r.i16(p.angle) ||
        !r.i16(p.ridgeLine) || !r.i16(p.ridgeFlag) || !r.skip(4))
      return nullptr;
    tpl.minutia(i) = p;
  }
  tpl.setMinutiaCount(n);
  tpl.ensureEdgeCapacity(m);
  for (int e = 0; e < m; ++e) {
    TemplateEdge g;
    if (!read_own_edge(r, g)) return nullptr;
    if (g.a >= n || g.b >= n) return nullptr;  // every edge end names a minutia
    tpl.edge(e) = g;
  }
  tpl.setEdgeCount(m);
  return r.cursor();
}
