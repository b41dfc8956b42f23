#include "templates/SerializadorTemplateClassico.h"

#include <algorithm>
#include <cmath>

#include "templates/ByteCursor.h"
#include "templates/OvTemplate.h"
#include "templates/OwnFormatTag.h"
#include "templates/OwnRecordFields.h"
#include "templates/RecordCaps.h"
#include "templates/WriterChecks.h"

namespace {
constexpr size_t kHeader = 33;
constexpr size_t kMinutiaBytes = 7;
constexpr size_t kEdgeBytes = 10;
constexpr size_t kTrailer = 4;
constexpr uint16_t kVersionWritten = 260;
constexpr int16_t kOldestVersion = 257;
constexpr int32_t kResolution = 500;
constexpr int32_t kMinResolution = 200;
// The largest frame field written: the side of the contexts' extraction frame.
constexpr int32_t kLargestFrameField = 500;

// Longest stored edge the reader takes: the diagonal of its frame.
int frame_diagonal(int32_t width, int32_t height) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  return static_cast<int>(std::sqrt(w * w + h * h));
}
}  // namespace

bool SerializadorTemplateClassico::reconhece(const uint8_t* buffer, size_t length) const {
  return length >= 7 && buffer[4] == 0xFF &&
         static_cast<int16_t>(own_u16_at(buffer, 5)) >= kOldestVersion;
}

size_t SerializadorTemplateClassico::tamanho(const uint8_t* buffer, size_t length) const {
  if (length < kHeader) return 0;
  const size_t countAt = kHeader + kMinutiaBytes * buffer[32];
  if (length < countAt + 4) return 0;
  const int32_t m = static_cast<int32_t>(own_u32_at(buffer, countAt));
  if (m < 0 || m > kMaxStoredEdgesWide) return 0;
  return countAt + 4 + kEdgeBytes * static_cast<size_t>(m) + kTrailer;
}

int SerializadorTemplateClassico::tipo(const uint8_t* buffer, size_t length) const {
  return length >= 32 ? static_cast<int32_t>(own_u32_at(buffer, 28)) : 14;
}

uint8_t* SerializadorTemplateClassico::serializa(const OvTemplate& tpl, uint8_t* buffer,
                                                 int* size) const {
  const int n = tpl.minutiaCount();
  const int m = tpl.edgeCount();
  // Its reader refuses records without minutiae and edges of no length or
  // out of direction range.
  if (n < 1 || n > 255 || m > kMaxStoredEdgesWide) return nullptr;
  // Its reader takes the frame's far bounds too.
  if (!minutia_angles_in_range(tpl) || !minutiae_inside(tpl, kReadingFrameSide + 1)) return nullptr;
  const int diagonal = frame_diagonal(kReadingFrameSide, kReadingFrameSide);
  for (int e = 0; e < m; ++e) {
    const TemplateEdge& g = tpl.edge(e);
    if (g.length < 1 || g.length > diagonal || g.angle < 0 || g.angle > 179) return nullptr;
  }
  const size_t need = kHeader + kMinutiaBytes * n + 4 + kEdgeBytes * m + kTrailer;
  if (*size < 0 || static_cast<size_t>(*size) < need) return nullptr;

  const int32_t frame =
      std::min({tpl.imageWidth(), tpl.imageHeight(), kLargestFrameField});
  ByteWriter w(buffer, need);
  w.u32(10000);
  w.u8(0xFF);
  w.u16(kVersionWritten);
  w.u16(28);
  w.u8(tpl.quality() >= 128 ? 60 : tpl.quality());
  w.u16(12);
  w.zeros(8);
  w.u32(static_cast<uint32_t>(frame));
  w.u32(static_cast<uint32_t>(kResolution));
  w.u32(static_cast<uint32_t>(tpl.patternClass()));
  w.u8(static_cast<uint32_t>(n));
  for (int i = 0; i < n; ++i) write_own_minutia(w, tpl.minutia(i));
  w.u32(static_cast<uint32_t>(m));
  for (int e = 0; e < m; ++e) write_own_edge(w, tpl.edge(e));
  w.u32(0);
  *size = static_cast<int>(need);
  return w.cursor();
}

const uint8_t* SerializadorTemplateClassico::deserializa(OvTemplate& tpl, const uint8_t* buffer,
                                                         size_t length) const {
  const size_t need = tamanho(buffer, length);
  if (need == 0 || need > length || !reconhece(buffer, length)) return nullptr;
  ByteReader r(buffer, need);
  int16_t version = 0;
  uint8_t quality = 0, n = 0;
  int32_t frame = 0, resolution = 0, patternClass = 0;
  if (!r.skip(5) || !r.i16(version) || !r.skip(2) || !r.u8(quality) || !r.skip(10) ||
      !r.i32(frame) || !r.i32(resolution) || !r.i32(patternClass) || !r.u8(n))
    return nullptr;
  const TemplateLimits& limits = tpl.limits();
  if (frame > limits.maxWidth || frame > limits.maxHeight || resolution < kMinResolution)
    return nullptr;
  if (n == 0) return nullptr;
  tpl.setQuality(quality);
  tpl.setPatternClass(patternClass);
  // The frame field is the side of the source image, which the writer
  // stores again.
  if (frame > 0) tpl.setImageSize(frame, frame);

  tpl.ensureMinutiaCapacity(n);
  for (int i = 0; i < n; ++i) {
    TemplateMinutia p;
    if (!read_own_minutia(r, p)) return nullptr;
    if (!position_inside(p, limits.maxWidth + 1, limits.maxHeight + 1)) return nullptr;
    if (p.angle < 0 || p.angle > 359) return nullptr;
    tpl.minutia(i) = p;
  }
  tpl.setMinutiaCount(n);

  // Stored edges keep their geometry, so it must be one the matcher can hold:
  // a direction 0..179 and a length within the frame's diagonal.
  const int diagonal = frame_diagonal(limits.maxWidth, limits.maxHeight);
  int32_t m = 0;
  if (!r.i32(m) || m < 0) return nullptr;
  tpl.ensureEdgeCapacity(m);
  for (int e = 0; e < m; ++e) {
    TemplateEdge g;
    if (!read_own_edge(r, g) || g.a >= n || g.b >= n) return nullptr;
    if (g.length <= 0 || g.length > diagonal || g.angle < 0 || g.angle > 179) return nullptr;
    tpl.edge(e) = g;
    tpl.setEdgeCount(e + 1);
  }
  if (!r.skip(kTrailer)) return nullptr;
  if (version != static_cast<int16_t>(kVersionWritten)) tpl.normalize();
  return r.cursor();
}
