#include "templates/SerializadorTemplate003.h"

#include <vector>

#include "templates/ByteCursor.h"
#include "templates/OvTemplate.h"
#include "templates/OwnFormatTag.h"
#include "templates/OwnRecordFields.h"
#include "templates/RecordCaps.h"
#include "templates/WriterChecks.h"

namespace {
constexpr size_t kHeader = 7;
constexpr size_t kMinutiaBytes = 9;
constexpr size_t kEdgeBytes = 5;
constexpr size_t kPointBytes = 4;
constexpr size_t kRangeBytes = 4;
constexpr uint16_t kRidgeLineBits = 0x7FFF;
constexpr uint16_t kRidgeFlagBit = 0x8000;
}  // namespace

bool SerializadorTemplate003::reconhece(const uint8_t* buffer, size_t length) const {
  return has_own_format_tag(buffer, length, 3);
}

size_t SerializadorTemplate003::tamanho(const uint8_t* buffer, size_t length) const {
  if (length < kHeader) return 0;
  const size_t n = own_u16_at(buffer, 5);
  if (n > kMaxStoredMinutiae) return 0;
  size_t at = kHeader + kMinutiaBytes * n;
  // Each later count sits where the earlier ones place it.
  const size_t perRecord[] = {kEdgeBytes, kPointBytes, kRangeBytes};
  for (size_t width : perRecord) {
    if (length < at + 2) return 0;
    const int16_t count = static_cast<int16_t>(own_u16_at(buffer, at));
    if (count < 0) return 0;
    at += 2 + width * static_cast<size_t>(count);
  }
  return at;
}

uint8_t* SerializadorTemplate003::serializa(const OvTemplate& tpl, uint8_t* buffer,
                                            int* size) const {
  const int n = tpl.minutiaCount();
  const int m = tpl.edgeCount();
  const int k1 = tpl.polylinePointCount();
  const int k2 = tpl.polylineCount();
  // Its reader refuses records without minutiae or without edges.
  if (n < 1 || n > kMaxStoredMinutiae || m < 1 || m > kMaxStoredEdges16) return nullptr;
  if (tpl.patternClass() < 0 || tpl.patternClass() > 255) return nullptr;
  if (!minutia_angles_in_range(tpl) || !minutiae_inside(tpl, kReadingFrameSide)) return nullptr;
  for (int i = 0; i < n; ++i) {
    if (tpl.minutia(i).ridgeLine < 0) return nullptr;  // 15 bits hold it
  }
  const size_t need =
      13 + kMinutiaBytes * n + kEdgeBytes * m + kPointBytes * k1 + kRangeBytes * k2;
  if (*size < 0 || static_cast<size_t>(*size) < need) return nullptr;

  ByteWriter w(buffer, need);
  w.u16(kOwnFormatTag);
  w.u8(3);
  w.u8(tpl.quality());
  w.u8(static_cast<uint32_t>(tpl.patternClass()));
  w.u16(static_cast<uint32_t>(n));
  for (int i = 0; i < n; ++i) {
    const TemplateMinutia& p = tpl.minutia(i);
    write_own_minutia(w, p);
    w.u16(static_cast<uint16_t>(p.ridgeLine) | (p.ridgeFlag != 0 ? kRidgeFlagBit : 0));
  }
  w.u16(static_cast<uint32_t>(m));
  for (int e : tpl.edgesInReadingOrder()) {
    w.u16(tpl.edge(e).a);
    w.u16(tpl.edge(e).b);
    w.u8(tpl.edge(e).flag);
  }
  w.u16(static_cast<uint32_t>(k1));
  for (int i = 0; i < k1; ++i) {
    w.u16(static_cast<uint16_t>(tpl.polylinePoints()[i].x));
    w.u16(static_cast<uint16_t>(tpl.polylinePoints()[i].y));
  }
  w.u16(static_cast<uint32_t>(k2));
  for (int i = 0; i < k2; ++i) {
    w.u16(static_cast<uint16_t>(tpl.polylineRanges()[i].first));
    w.u16(static_cast<uint16_t>(tpl.polylineRanges()[i].last));
  }
  *size = static_cast<int>(need);
  return w.cursor();
}

const uint8_t* SerializadorTemplate003::deserializa(OvTemplate& tpl, const uint8_t* buffer,
                                                    size_t length) const {
  const size_t need = tamanho(buffer, length);
  if (need == 0 || need > length) return nullptr;
  ByteReader r(buffer, need);
  uint8_t quality = 0, patternClass = 0;
  uint16_t n = 0;
  if (!r.skip(3) || !r.u8(quality) || !r.u8(patternClass) || !r.u16(n) || n == 0) return nullptr;
  tpl.setQuality(quality);
  tpl.setPatternClass(patternClass);
  tpl.ensureMinutiaCapacity(n);
  const TemplateLimits& frame = tpl.limits();
  for (int i = 0; i < n; ++i) {
    TemplateMinutia p;
    uint16_t ridgeWord = 0;
    if (!read_own_minutia(r, p) || !r.u16(ridgeWord))
      return nullptr;
    if (!position_inside(p, frame.maxWidth, frame.maxHeight)) return nullptr;
    if (p.angle < 0 || p.angle > 359) return nullptr;
    p.ridgeLine = static_cast<int16_t>(ridgeWord & kRidgeLineBits);
    p.ridgeFlag = (ridgeWord & kRidgeFlagBit) != 0 ? 1 : 0;
    tpl.minutia(i) = p;
  }
  tpl.setMinutiaCount(n);

  int16_t m = 0;
  if (!r.i16(m) || m < 1) return nullptr;
  tpl.ensureEdgeCapacity(m);
  for (int e = 0; e < m; ++e) {
    uint16_t a = 0, b = 0;
    uint8_t flag = 0;
    if (!r.u16(a) || !r.u16(b) || !r.u8(flag) || a >= n || b >= n) return nullptr;
    tpl.edge(e) = TemplateEdge{a, b, 0, 0, flag};
    tpl.setEdgeCount(e + 1);
    tpl.computeEdgeGeometry(e);
    tpl.markEdgeRead(e);
  }

  int16_t k1 = 0;
  if (!r.i16(k1) || k1 < 0) return nullptr;
  std::vector<PolylinePoint> points(static_cast<size_t>(k1));
  for (PolylinePoint& p : points) {
    if (!r.i16(p.x) || !r.i16(p.y)) return nullptr;
  }
  int16_t k2 = 0;
  if (!r.i16(k2) || k2 < 0 || k2 > OvTemplate::kPolylineCapacity) return nullptr;
  std::vector<PolylineRange> ranges(static_cast<size_t>(k2));
  for (PolylineRange& range : ranges) {
    if (!r.i16(range.first) || !r.i16(range.last)) return nullptr;
  }
  // Ranges must lie inside the points they index.
  if (!tpl.setPolylines(points.data(), k1, ranges.data(), k2)) return nullptr;
  return r.cursor();
}

int SerializadorTemplate003::storedPatternClassByte(const uint8_t* buffer, size_t length) {
  if (length < 5) return -1;
  return static_cast<int8_t>(buffer[4]);
}
