/*
 * Stores minutia positions and angles at half resolution, as byte offsets from an origin placed
 * near their centroid. The writer drops minutiae outside a window around that origin and thins the
 * rest evenly when the count byte or the buffer cannot take them all. The reader doubles the bytes
 * again and adds the origin. Types and edges are not stored, so minutiae come back as ridge
 * endings.
 */
#include "templates/SerializadorTemplate002.h"

#include <algorithm>
#include <cstdint>

#include "templates/ByteCursor.h"
#include "templates/OvTemplate.h"
#include "templates/OwnFormatTag.h"
#include "templates/OwnRecordFields.h"

namespace {
// Tag (2 bytes), format number, x and y origin (2 bytes each) and the record count at offset 7.
constexpr size_t kHeader = 8;
constexpr size_t kRecordBytes = 3;
// The largest offset, 509, halves to 254 and so fits a byte.
constexpr int kWindow = 509;
constexpr int kMaxRecords = 255;

bool fits_int16(long v) { return v >= INT16_MIN && v <= INT16_MAX; }
}  // namespace

// Needs at least one minutia, since it divides by the count. A mean x of 300 gives x0 = 45, so the
// window runs from 45 to 554.
void format002Origin(const OvTemplate& tpl, int* x0, int* y0) {
  long sx = 0, sy = 0;
  const int n = tpl.minutiaCount();
  for (int i = 0; i < n; ++i) {
    sx += tpl.minutia(i).x;
    sy += tpl.minutia(i).y;
  }
  *x0 = static_cast<int>(sx / n) - 255;
  *y0 = static_cast<int>(sy / n) - 255;
}

bool SerializadorTemplate002::reconhece(const uint8_t* buffer, size_t length) const {
  return has_own_format_tag(buffer, length, 2);
}

size_t SerializadorTemplate002::tamanho(const uint8_t* buffer, size_t length) const {
  if (length < kHeader) return 0;
  return kHeader + kRecordBytes * buffer[7];
}

uint8_t* SerializadorTemplate002::serializa(const OvTemplate& tpl, uint8_t* buffer,
                                            int* size) const {
  const int n = tpl.minutiaCount();
  if (n == 0) return nullptr;  // no origin, and no reader takes an empty record
  int x0 = 0, y0 = 0;
  format002Origin(tpl, &x0, &y0);
  if (!fits_int16(x0) || !fits_int16(y0)) return nullptr;

  // A minutia whose position as read back (offsets halved) lies outside the
  // reading frame, far bounds included, would be cropped on reading: it
  // stays out of the window.
  auto inWindow = [&tpl, x0, y0](int i) {
    const int dx = tpl.minutia(i).x - x0;
    const int dy = tpl.minutia(i).y - y0;
    if (dx < 0 || dx > kWindow || dy < 0 || dy > kWindow) return false;
    TemplateMinutia readBack;
    // Halving and doubling drops odd offsets by one: with x0 = 45, x = 100 has offset 55 and reads
    // back as 45 + 54 = 99.
    readBack.x = static_cast<int16_t>(x0 + dx / 2 * 2);
    readBack.y = static_cast<int16_t>(y0 + dy / 2 * 2);
    return position_inside(readBack, kReadingFrameSide + 1, kReadingFrameSide + 1);
  };
  int w = 0;
  for (int i = 0; i < n; ++i) {
    if (!inWindow(i)) continue;
    // Halved angles are bytes below 180.
    const int16_t angle = tpl.minutia(i).angle;
    if (angle < 0 || angle > 359) return nullptr;
    ++w;
  }
  // Number of whole records that fit behind the header: a capacity of 100 gives 92 / 3 = 30. A
  // short buffer thus thins the record, and is refused only when not even one fits.
  const int room = *size < static_cast<int>(kHeader) ? 0 : (*size - static_cast<int>(kHeader)) / 3;
  const int c = std::min({w, kMaxRecords, room});
  if (c <= 0) return nullptr;  // an empty record is refused by every reader

  ByteWriter out(buffer, kHeader + kRecordBytes * c);
  out.u16(kOwnFormatTag);
  out.u8(2);
  out.u16(static_cast<uint16_t>(x0));
  out.u16(static_cast<uint16_t>(y0));
  // Remembered so that the count can be filled in at the end, as thinning may write fewer than c
  // records.
  uint8_t* countByte = out.cursor();
  out.u8(0);
  int written = 0;
  auto write = [&](int i) {
    const TemplateMinutia& p = tpl.minutia(i);
    out.u8(static_cast<uint32_t>((p.x - x0) / 2));
    out.u8(static_cast<uint32_t>((p.y - y0) / 2));
    out.u8(static_cast<uint32_t>(p.angle / 2));
    ++written;
  };
  if (w <= c) {
    for (int i = 0; i < n; ++i) {
      if (inWindow(i)) write(i);
    }
  } else if (c == 1) {
    // A single record takes the first window minutia; the step below would divide by c - 1 = 0.
    for (int i = 0; i < n && written == 0; ++i) {
      if (inWindow(i)) write(i);
    }
  } else {
    // Thin evenly: a window minutia is taken once its index reaches the mark.
    const float step = static_cast<float>(w) / static_cast<float>(c - 1);
    float mark = 0.0f;
    // With 8 minutiae, all in the window, and c = 5 the step is 2: indices 0, 2, 4 and 6 are
    // written and the mark ends at 8, so 4 records go out.
    for (int i = 0; i < n && written < c; ++i) {
      if (!inWindow(i) || static_cast<int>(mark) > i) continue;
      write(i);
      mark += step;
    }
  }
  *countByte = static_cast<uint8_t>(written);
  *size = static_cast<int>(kHeader + kRecordBytes * written);
  return buffer + *size;
}

const uint8_t* SerializadorTemplate002::deserializa(OvTemplate& tpl, const uint8_t* buffer,
                                                    size_t length) const {
  const size_t need = tamanho(buffer, length);
  if (need == 0 || need > length) return nullptr;
  ByteReader r(buffer, need);
  int16_t x0 = 0, y0 = 0;
  uint8_t c = 0;
  if (!r.skip(3) || !r.i16(x0) || !r.i16(y0) || !r.u8(c) || c == 0) return nullptr;
  tpl.ensureMinutiaCapacity(c);
  const TemplateLimits& frame = tpl.limits();
  for (int i = 0; i < c; ++i) {
    uint8_t bx = 0, by = 0, ba = 0;
    if (!r.u8(bx) || !r.u8(by) || !r.u8(ba)) return nullptr;
    // Angle bytes stop at 179 because they are doubled, giving at most 358.
    if (bx >= frame.maxWidth || by >= frame.maxHeight || ba >= 180) return nullptr;
    const long x = x0 + 2L * bx;
    const long y = y0 + 2L * by;
    // The origin may lie near the 16-bit limit, so the sum is formed in long and checked before it
    // is narrowed.
    if (!fits_int16(x) || !fits_int16(y)) return nullptr;
    TemplateMinutia p;
    p.x = static_cast<int16_t>(x);
    p.y = static_cast<int16_t>(y);
    p.angle = static_cast<int16_t>(2 * ba);
    p.type = kRidgeEnding;
    tpl.minutia(i) = p;
  }
  tpl.setMinutiaCount(c);
  return r.cursor();
}
