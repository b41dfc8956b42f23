/*
 * Turns byte buffers into minutiae records and back, for two tagged own formats and the ANSI
 * fingerprint record. The own readers share one path: check the tag, walk the buffer with a
 * ByteReader, let read_stored_minutia fill the singular point arrays and the box, read the links,
 * then derive their geometry from the tables. A failed read drops the half-filled set and returns
 * null, so a caller gets a complete record or none. The writers first test whether the record fits
 * the target and then produce bytes. mset_read_any picks the reader from the leading bytes.
 */
#include "enrolment/MinutiaeSetFormats.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "enrolment/GeoTables.h"
#include "enrolment/MinutiaLinks.h"
#include "templates/ByteCursor.h"
#include "templates/FmrByteOrder.h"
#include "templates/FmrLayout.h"
#include "templates/OwnFormatTag.h"
#include "templates/OwnRecordFields.h"
#include "templates/RecordCaps.h"
#include "templates/TemplateLimits.h"

namespace enrol {

namespace {

constexpr uint8_t kVersion1 = 1;
constexpr uint8_t kVersion4 = 4;
// The 7 bytes shared with format 1, a quality byte and a 16-bit reference; a link is two 16-bit
// ends and a ridge count byte.
constexpr size_t kV4MinutiaBytes = 10;
constexpr size_t kV4LinkBytes = 5;

// The view header holds the minutia count in one byte.
constexpr uint32_t kFmrMaxMinutiae = 255;
// Directions are stored halved, so 179 stands for 358 degrees and a larger byte would decode to
// 360 or more.
constexpr uint8_t kFmrMaxAngleByte = 179;
// The single view's header follows the record header: finger position,
// impression, quality, minutia count.
const size_t kFmrViewAt = fmr_header_size(FmrStandard::Ansi2004);
const size_t kFmrMinutiaeAt = kFmrViewAt + kFmrViewHeaderSize;

// Makes no bounds check of its own: the caller must know that the buffer holds the whole header.
void put_ansi_field(uint8_t* buffer, FmrField field, uint32_t value) {
  const FmrFieldSpan span = fmr_field(FmrStandard::Ansi2004, field);
  fmr_put_be(buffer + span.offset, value, span.width);
}

// Compares at fixed offsets without knowing the length, so the caller has to check first that the
// header is there.
bool has_ansi_magic(const uint8_t* buffer) {
  return std::memcmp(buffer + fmr_field(FmrStandard::Ansi2004, FmrField::Magic).offset, kFmrMagic, 4) == 0 &&
         std::memcmp(buffer + fmr_field(FmrStandard::Ansi2004, FmrField::Version).offset, kFmrVersion, 4) == 0;
}

bool valid_direction(int direction) { return direction >= 0 && direction <= 359; }

void extend_box(MinutiaeSet& set, int x, int y) {
  set.minX = std::min(set.minX, x);
  set.maxX = std::max(set.maxX, x);
  set.minY = std::min(set.minY, y);
  set.maxY = std::max(set.maxY, y);
}

// Cores and deltas stay among the minutiae; the first ten of each are also
// held apart.
void keep_singular_point(MinutiaeSet& set, const Minutia& m) {
  if (m.type == kCore && set.coreCount < kSingularPointRoom) set.cores[set.coreCount++] = m;
  if (m.type == kDelta && set.deltaCount < kSingularPointRoom) set.deltas[set.deltaCount++] = m;
}

// A record of n read minutiae, links present, every other flag clear.
std::unique_ptr<MinutiaeSet> read_record(uint32_t n) {
  // The n entries exist before their bytes are read. A caller whose read fails halfway must drop
  // the set, or default entries would pass as minutiae.
  auto set = std::make_unique<MinutiaeSet>();
  set->minutiae.resize(n);
  set->minutiaCount = n;
  set->linksBuilt = 1;
  return set;
}

// The 7 bytes every own format stores of a minutia, into the record: the
// singular point arrays and the box follow. False at the end of the buffer
// or for a direction outside 0..359.
bool read_stored_minutia(ByteReader& r, MinutiaeSet& set, Minutia& m) {
  TemplateMinutia p;
  // Both tests come before the first store, so a refused minutia never reaches the box or the
  // singular point arrays.
  if (!read_own_minutia(r, p) || !valid_direction(p.angle)) return false;
  m.x = p.x;
  m.y = p.y;
  m.type = p.type;
  m.direction = p.angle;
  // The arrays take a copy, so type, position and direction must be set before this call.
  keep_singular_point(set, m);
  extend_box(set, m.x, m.y);
  return true;
}

// A link count of the own formats: links only when positive as a signed
// value, and only when the buffer holds them all.
bool read_link_count(ByteReader& r, MinutiaeSet& set, size_t linkBytes) {
  int16_t m = 0;
  if (!r.i16(m)) return false;
  // The bytes FF FF read as -1 and mean no links, which is not an error; linkCount keeps the value
  // a fresh set has.
  if (m <= 0) return true;
  // Tested before the resize, so a large count in a short buffer costs no allocation: 100 links of
  // 5 bytes need 500 bytes left.
  if (r.remaining() < linkBytes * static_cast<size_t>(m)) return false;
  set.links.resize(static_cast<size_t>(m));
  set.linkCount = static_cast<uint32_t>(m);
  return true;
}

// The 7-byte minutia the templates' own formats store.
TemplateMinutia as_stored(const Minutia& m) {
  TemplateMinutia p;
  p.x = m.x;
  p.y = m.y;
  p.type = m.type;
  p.angle = m.direction;
  return p;
}

// A point list of format 4: a signed count, then the points.
bool read_points(ByteReader& r, std::vector<SetPoint>& points, int32_t& count) {
  int16_t n = 0;
  if (!r.i16(n)) return false;
  // A negative count is an empty list, and reading goes on with whatever follows it.
  count = std::max<int16_t>(n, 0);
  // A point takes 4 bytes, so 300 points need 1200 bytes left before the list is sized.
  if (r.remaining() < 4 * static_cast<size_t>(count)) return false;
  points.resize(static_cast<size_t>(count));
  for (SetPoint& p : points)
    if (!r.i16(p.x) || !r.i16(p.y)) return false;
  return true;
}

// An image of format 4: width and height, then its rows, a byte per pixel
// or (packed) a bit per pixel, most significant first, a set bit giving 255.
// `image` stays null when it has no pixels.
bool read_image(ByteReader& r, ByteImagePtr& image, bool packed) {
  uint16_t width = 0, height = 0;
  if (!r.u16(width) || !r.u16(height)) return false;
  if (width == 0 || height == 0) return true;
  // Packed rows start on a fresh byte: a width of 10 takes (10 + 7) / 8 = 2 bytes, with the last 6
  // bits unused.
  const size_t rowBytes = packed ? (width + 7u) / 8 : width;
  // The rounded-down quotient still tells exactly whether all rows fit: 100 bytes over 30 rows
  // give 3, so rows of 4 bytes are refused.
  if (r.remaining() / height < rowBytes) return false;
  image.reset(img_new(width, height));
  if (!image) return false;
  for (int y = 0; y < height; ++y) {
    // Taken before the skip, which moves the cursor on to the next row. The size test above
    // already covers every row, so the skip's answer isn't needed.
    const uint8_t* row = r.cursor();
    r.skip(rowBytes);
    // In a packed row, pixel 10 sits in byte 10 / 8 = 1 and is shifted down by 7 - 10 % 8 = 5
    // bits.
    for (int x = 0; x < width; ++x)
      image->rows[y][x] = packed ? ((row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0) : row[x];
  }
  return true;
}

// What the templates' format-1 reader takes back: 1..255 minutiae inside the
// frame every export reads in, directions 0..359, link ends among them.
bool expressible_in_v1(const MinutiaeSet& set) {
  if (set.minutiaCount == 0 || set.minutiaCount > kV1MaxMinutiae) return false;
  // The reader takes the count as a signed 16-bit number, in which 32768 would turn negative and
  // lose all the links.
  if (set.linkCount > static_cast<uint32_t>(kMaxStoredEdges16)) return false;
  for (uint32_t i = 0; i < set.minutiaCount; ++i) {
    // Judges the same converted form that mset_write_v1 later writes, so the test applies to the
    // values that go out.
    const TemplateMinutia p = as_stored(set.minutiae[i]);
    if (!valid_direction(p.angle) || !position_inside(p, kReadingFrameSide, kReadingFrameSide)) return false;
  }
  // links_in_reading_order relies on this check: it indexes the minutiae by these ends without a
  // test of its own.
  for (uint32_t l = 0; l < set.linkCount; ++l)
    if (!link_ends_within(set, set.links[l])) return false;
  return true;
}

// The links in the order a reader of format 1 delivers them: by the length
// it computes from the positions, equal lengths in stored order.
std::vector<uint32_t> links_in_reading_order(const MinutiaeSet& set) {
  std::vector<int> lengths(set.linkCount);
  std::vector<uint32_t> order(set.linkCount);
  for (uint32_t l = 0; l < set.linkCount; ++l) {
    const Minutia& a = set.minutiae[set.links[l].a];
    const Minutia& b = set.minutiae[set.links[l].b];
    lengths[l] = geo_isqrt_hypot(std::abs(a.x - b.x), std::abs(a.y - b.y));
    order[l] = l;
  }
  // Sorts indices and leaves the set untouched. Stability keeps ties in stored order: lengths 40,
  // 25, 40 give the order 1, 0, 2.
  std::stable_sort(order.begin(), order.end(), [&lengths](uint32_t p, uint32_t q) { return lengths[p] < lengths[q]; });
  return order;
}

}  // namespace

std::unique_ptr<MinutiaeSet> mset_read_v1(const uint8_t* buffer, size_t length, const GeoTables& tables) {
  if (buffer == nullptr || !has_own_format_tag(buffer, length, kVersion1)) return nullptr;
  ByteReader r(buffer, length);
  uint8_t n = 0;
  // Steps over the tag and version, which has_own_format_tag has already compared.
  if (!r.skip(3) || !r.u8(n) || n == 0) return nullptr;

  auto set = read_record(n);
  for (Minutia& m : set->minutiae)
    if (!read_stored_minutia(r, *set, m)) return nullptr;
  if (!read_link_count(r, *set, kV1LinkBytes)) return nullptr;
  for (MinutiaLink& link : set->links) {
    uint8_t a = 0, b = 0;
    // The ends are compared after both bytes are read, and must lie below n because the geometry
    // is worked out from the minutiae they name.
    if (!r.u8(a) || !r.u8(b) || a >= n || b >= n) return nullptr;
    link.a = a;
    link.b = b;
    // Format 1 stores no ridge counts, so this is a filler; ridgeCountsValid is not set here,
    // while the format 4 reader sets it to 1.
    link.ridgeCount = 255;
  }
  mset_link_geometry(*set, tables);
  return set;
}

std::unique_ptr<MinutiaeSet> mset_read_v4(const uint8_t* buffer, size_t length, const GeoTables& tables) {
  if (buffer == nullptr || !has_own_format_tag(buffer, length, kVersion4)) return nullptr;
  ByteReader r(buffer, length);
  uint16_t n = 0;
  // The space for all minutiae is tested before the set is sized: n = 1000 needs 10000 bytes left.
  if (!r.skip(3) || !r.u16(n) || n == 0 || r.remaining() < kV4MinutiaBytes * n) return nullptr;

  auto set = read_record(n);
  set->ridgeCountsValid = 1;
  for (Minutia& m : set->minutiae) {
    uint8_t quality = 0;
    uint16_t reference = 0;
    if (!read_stored_minutia(r, *set, m) || !r.u8(quality) || !r.u16(reference)) return nullptr;
    // A byte of 0x55 gives quality 85, while 0xD5, the same with bit 7 set, gives 0.
    m.quality = quality & 0x80 ? 0 : quality;
    // A reference of 0x8003 splits into ref 3 here and refFlag 1 on the next line.
    m.ref = reference & 0x7FFF;
    m.refFlag = reference >> 15;
  }
  if (!read_link_count(r, *set, kV4LinkBytes)) return nullptr;
  // The order of the conditions matters: the ends are compared with n only once the reads before
  // them have succeeded.
  for (MinutiaLink& link : set->links)
    if (!r.u16(link.a) || !r.u16(link.b) || !r.u8(link.ridgeCount) || link.a >= n || link.b >= n) return nullptr;

  if (!read_points(r, set->pointsA, set->pointCountA) || !read_points(r, set->pointsB, set->pointCountB))
    return nullptr;
  // Up to here the box covers the minutiae alone; the points of the second list never widen it.
  for (const SetPoint& p : set->pointsA) extend_box(*set, p.x, p.y);
  if (!read_image(r, set->pixelImage, false) || !read_image(r, set->binaryImage, true)) return nullptr;
  mset_link_geometry(*set, tables);
  return set;
}

bool mset_write_v1(const MinutiaeSet& set, std::vector<uint8_t>& out) {
  out.clear();
  if (!expressible_in_v1(set)) return false;
  const uint32_t n = set.minutiaCount, m = set.linkCount;
  // Exact size: 10 minutiae and 12 links take 4 + 70 + 2 + 24 = 100 bytes.
  out.resize(mset_v1_length(n, m));
  ByteWriter w(out.data(), out.size());
  w.u16(kOwnFormatTag);
  w.u8(kVersion1);
  // The count fits its byte, as expressible_in_v1 has capped it at 255; the link ends written
  // below lie under n and so fit theirs too.
  w.u8(n);
  for (uint32_t i = 0; i < n; ++i) write_own_minutia(w, as_stored(set.minutiae[i]));
  w.u16(m);
  for (uint32_t l : links_in_reading_order(set)) {
    w.u8(set.links[l].a);
    w.u8(set.links[l].b);
  }
  return w.ok();
}

bool mset_write_by_type(const MinutiaeSet& set, int type, std::vector<uint8_t>& out) {
  if (type == kVersion1) return mset_write_v1(set, out);
  // Emptied here as well, so a refused type leaves `out` in the same state as a record that
  // mset_write_v1 refuses.
  out.clear();
  return false;
}

bool mset_write_fmr(const MinutiaeSet& set, uint8_t* buffer, size_t& size) {
  const uint32_t n = set.minutiaCount;
  const size_t need = kFmrMinutiaeAt + kFmrMinutiaSize * n + kFmrExtLengthSize;
  // All refusals stand before the first store, so a failed call leaves buffer and size as they
  // were. For 20 minutiae the need is 32 + 6 * 20 = 152 bytes.
  if (buffer == nullptr || n > kFmrMaxMinutiae || size < need) return false;
  std::memcpy(buffer + fmr_field(FmrStandard::Ansi2004, FmrField::Magic).offset, kFmrMagic, 4);
  std::memcpy(buffer + fmr_field(FmrStandard::Ansi2004, FmrField::Version).offset, kFmrVersion, 4);
  put_ansi_field(buffer, FmrField::RecordLength, static_cast<uint32_t>(need));
  put_ansi_field(buffer, FmrField::ProductId, 0);
  put_ansi_field(buffer, FmrField::Equipment, 0);
  put_ansi_field(buffer, FmrField::Width, set.width);
  put_ansi_field(buffer, FmrField::Height, set.height);
  put_ansi_field(buffer, FmrField::XResolution, kFmrResolution500Dpi);
  put_ansi_field(buffer, FmrField::YResolution, kFmrResolution500Dpi);
  put_ansi_field(buffer, FmrField::ViewCount, 1);
  put_ansi_field(buffer, FmrField::Reserved, 0);
  uint8_t* view = buffer + kFmrViewAt;
  view[0] = set.fingerPosition;
  view[1] = set.impressionType;
  view[2] = static_cast<uint8_t>(set.quality);
  view[3] = static_cast<uint8_t>(n);
  uint8_t* at = buffer + kFmrMinutiaeAt;
  for (uint32_t i = 0; i < n; ++i, at += kFmrMinutiaSize) {
    const Minutia& m = set.minutiae[i];
    // Halving drops an odd degree: a direction of 91 is stored as 45 and reads back as 90.
    fmr_encode_minutia({m.type, static_cast<uint16_t>(m.x), static_cast<uint16_t>(m.y),
                        static_cast<uint8_t>(m.direction / 2), m.quality},
                       at);
  }
  // After the loop `at` stands just past the last minutia, where the zero length of the extended
  // data belongs.
  fmr_put_be(at, 0, kFmrExtLengthSize);
  size = need;
  return true;
}

std::unique_ptr<MinutiaeSet> mset_read_fmr(const uint8_t* buffer, size_t length) {
  // The length must cover record and view headers before the magic, the quality and the count are
  // read at fixed offsets. The bound for all reading is `length`; the record's own length field is
  // not consulted.
  if (buffer == nullptr || length < kFmrMinutiaeAt || !has_ansi_magic(buffer)) return nullptr;
  const uint8_t quality = buffer[kFmrViewAt + 2], n = buffer[kFmrViewAt + 3];
  ByteReader r(buffer, length);
  r.skip(kFmrMinutiaeAt);
  auto set = std::make_unique<MinutiaeSet>();
  set->quality = quality;
  set->minutiae.resize(n);
  set->minutiaCount = n;
  for (Minutia& m : set->minutiae) {
    // Needed before each decode, which gets a bare pointer and no length.
    if (r.remaining() < kFmrMinutiaSize) return nullptr;
    const FmrMinutiaEntry entry = fmr_decode_minutia(r.cursor());
    r.skip(kFmrMinutiaSize);
    if (entry.direction > kFmrMaxAngleByte) return nullptr;
    m.type = entry.type;
    m.x = static_cast<int16_t>(entry.x);
    m.y = static_cast<int16_t>(entry.y);
    m.direction = static_cast<int16_t>(entry.direction * 2);
    m.quality = entry.quality;
  }
  // Done once at the end, whereas the own formats widen the box minutia by minutia.
  mset_bounds(*set);
  return set;
}

std::unique_ptr<MinutiaeSet> mset_read_any(const uint8_t* buffer, size_t length, const GeoTables& tables) {
  if (buffer == nullptr) return nullptr;
  // Three bytes settle the choice. mset_read_fmr then compares the whole magic and the version,
  // and if it refuses, the own formats are not tried.
  if (length >= 3 && std::memcmp(buffer, kFmrMagic, 3) == 0) return mset_read_fmr(buffer, length);
  if (has_own_format_tag(buffer, length, kVersion1)) return mset_read_v1(buffer, length, tables);
  if (has_own_format_tag(buffer, length, kVersion4)) return mset_read_v4(buffer, length, tables);
  return nullptr;
}

}  // namespace enrol
