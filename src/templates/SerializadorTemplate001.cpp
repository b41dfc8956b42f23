/*
 * Stores minutiae and edges in a compact record and reads them back, with the edge count placed
 * right after the last minutia. tamanho works out the length from the two counts, and deserializa
 * relies on it to bound its reads. The writer makes all its checks before the first byte goes out,
 * so a refusal leaves the buffer and *size as they were.
 */
#include "templates/SerializadorTemplate001.h"

#include "templates/ByteCursor.h"
#include "templates/OvTemplate.h"
#include "templates/OwnFormatTag.h"
#include "templates/OwnRecordFields.h"
#include "templates/RecordCaps.h"
#include "templates/WriterChecks.h"

namespace {
// Two tag bytes, the format number and the minutia count.
constexpr size_t kHeader = 4;
constexpr size_t kMinutiaBytes = 7;
constexpr size_t kEdgeBytes = 2;
}  // namespace

bool SerializadorTemplate001::reconhece(const uint8_t* buffer, size_t length) const {
  return has_own_format_tag(buffer, length, 1);
}

size_t SerializadorTemplate001::tamanho(const uint8_t* buffer, size_t length) const {
  if (length < kHeader) return 0;
  // With 2 minutiae the edge count sits at 4 + 14 = 18; one edge then makes the record 18 + 2 + 2
  // = 22 bytes long.
  const size_t countAt = kHeader + kMinutiaBytes * buffer[3];
  if (length < countAt + 2) return 0;
  const int16_t m = static_cast<int16_t>(own_u16_at(buffer, countAt));
  if (m < 0) return 0;
  return countAt + 2 + kEdgeBytes * static_cast<size_t>(m);
}

uint8_t* SerializadorTemplate001::serializa(const OvTemplate& tpl, uint8_t* buffer,
                                            int* size) const {
  const int n = tpl.minutiaCount();
  const int m = tpl.edgeCount();
  // One byte per count and per edge end; the reader takes the edge count as
  // a signed 16-bit value and refuses a record without minutiae.
  if (n < 1 || n > 255 || m > kMaxStoredEdges16) return nullptr;
  if (!minutia_angles_in_range(tpl) || !minutiae_inside(tpl, kReadingFrameSide)) return nullptr;
  for (int e = 0; e < m; ++e) {
    if (tpl.edge(e).a > 255 || tpl.edge(e).b > 255) return nullptr;
  }
  const size_t need = kHeader + kMinutiaBytes * n + 2 + kEdgeBytes * m;
  if (*size < 0 || static_cast<size_t>(*size) < need) return nullptr;

  ByteWriter w(buffer, need);
  w.u16(kOwnFormatTag);
  w.u8(1);
  w.u8(static_cast<uint32_t>(n));
  for (int i = 0; i < n; ++i) write_own_minutia(w, tpl.minutia(i));
  w.u16(static_cast<uint32_t>(m));
  for (int e : tpl.edgesInReadingOrder()) {
    w.u8(tpl.edge(e).a);
    w.u8(tpl.edge(e).b);
  }
  *size = static_cast<int>(need);
  return w.cursor();
}

const uint8_t* SerializadorTemplate001::deserializa(OvTemplate& tpl, const uint8_t* buffer,
                                                    size_t length) const {
  const size_t need = tamanho(buffer, length);
  // tamanho checks only that the counts can be read, so a record cut off within its edges is
  // caught here.
  if (need == 0 || need > length) return nullptr;
  ByteReader r(buffer, need);
  uint8_t n = 0;
  // The tag and format number are skipped unchecked; testing them is left to reconhece.
  if (!r.skip(3) || !r.u8(n) || n == 0) return nullptr;
  tpl.ensureMinutiaCapacity(n);
  const TemplateLimits& frame = tpl.limits();
  for (int i = 0; i < n; ++i) {
    TemplateMinutia p;
    if (!read_own_minutia(r, p)) return nullptr;
    if (!position_inside(p, frame.maxWidth, frame.maxHeight)) return nullptr;
    if (p.angle < 0 || p.angle > 359) return nullptr;
    tpl.minutia(i) = p;
  }
  tpl.setMinutiaCount(n);

  // A record without edges is accepted: the reading walk rebuilds its graph.
  int16_t m = 0;
  if (!r.i16(m) || m < 0) return nullptr;
  tpl.ensureEdgeCapacity(m);
  for (int e = 0; e < m; ++e) {
    uint8_t a = 0, b = 0;
    // Both ends must name minutiae read above; with n = 5 the valid bytes are 0 to 4.
    if (!r.u8(a) || !r.u8(b) || a >= n || b >= n) return nullptr;
    tpl.edge(e) = TemplateEdge{a, b, 0, 0, kEdgeFlagRead};
    // The count covers edge e before its geometry is computed and it is marked as read.
    tpl.setEdgeCount(e + 1);
    tpl.computeEdgeGeometry(e);
    tpl.markEdgeRead(e);
  }
  return r.cursor();
}
