/*
 * Recognises a finger minutiae record, reads its first view into a template and works out what a
 * template will occupy when written. recordLength walks every view by its own counts before a
 * field is used, so the reading steps run on a buffer whose structure is already known to add up.
 * Reading then goes from deserializa through readView to the minutiae and then the extended data
 * blocks; that order matters, because segments are checked against the minutiae already stored.
 * For writing, plan applies the limits of the format and renumbers minutiae by their place in the
 * view.
 */
#include "templates/FmrSerializer.h"

#include <algorithm>
#include <cstring>

#include "templates/ByteCursor.h"
#include "templates/FmrByteOrder.h"
#include "templates/OvTemplate.h"

namespace {

uint32_t header_field(FmrStandard standard, const uint8_t* header, FmrField field) {
  const FmrFieldSpan span = fmr_field(standard, field);
  return fmr_get_be(header + span.offset, span.width);
}

// The length is tested first, so memcmp stays inside data shorter than a tag.
bool has_tag(const uint8_t* data, size_t length, const uint8_t (&tag)[4]) {
  return length >= sizeof tag && std::memcmp(data, tag, sizeof tag) == 0;
}

}  // namespace

// recordLength runs first because it rejects a null or short buffer; claimsHeader gets no length
// and relies on a whole header being there.
bool FmrSerializer::reconhece(const uint8_t* buffer, size_t length) const {
  return recordLength(buffer, length) != 0 && claimsHeader(buffer);
}

size_t FmrSerializer::tamanho(const uint8_t*, size_t) const { return 0; }

int FmrSerializer::tipo(const uint8_t*, size_t) const { return kNotClassified; }

size_t FmrSerializer::recordLength(const uint8_t* buffer, size_t length) const {
  const size_t headerSize = fmr_header_size(standard_);
  if (!buffer || length < headerSize ||
      std::memcmp(buffer + fmr_field(standard_, FmrField::Magic).offset, kFmrMagic, 4) != 0 ||
      std::memcmp(buffer + fmr_field(standard_, FmrField::Version).offset, kFmrVersion, 4) != 0)
    return 0;
  // A zero ANSI length is the six-byte length form, which is not read.
  const size_t declared = header_field(standard_, buffer, FmrField::RecordLength);
  const size_t views = header_field(standard_, buffer, FmrField::ViewCount);
  // The lower bound also refuses a declared length of zero, and keeps the first subtraction in the
  // walk below from wrapping.
  if (declared < headerSize || declared > length || declared > kMaxRecordLength || views == 0)
    return 0;
  size_t at = headerSize;
  // On entry to each pass at is no greater than declared, so the unsigned difference cannot wrap.
  // The checks after each advance restore that before the next count or length is read.
  for (size_t v = 0; v < views; ++v) {
    if (declared - at < kFmrViewHeaderSize) return 0;
    at += kFmrViewHeaderSize + size_t{buffer[at + 3]} * kFmrMinutiaSize;
    if (at > declared || declared - at < kFmrExtLengthSize) return 0;
    at += kFmrExtLengthSize + fmr_get_be(buffer + at, kFmrExtLengthSize);
    if (at > declared) return 0;
  }
  // Bytes left over after the last view refuse the record, just as missing ones do. Bytes in the
  // buffer beyond the declared length are allowed.
  return at == declared ? declared : 0;
}

const uint8_t* FmrSerializer::deserializa(OvTemplate& tpl, const uint8_t* buffer,
                                          size_t length) const {
  const size_t total = recordLength(buffer, length);
  if (total == 0 || !claimsHeader(buffer)) return nullptr;
  const auto field = [&](FmrField f) {
    return static_cast<int>(header_field(standard_, buffer, f));
  };
  const int width = field(FmrField::Width);
  const int height = field(FmrField::Height);
  const int xResolution = field(FmrField::XResolution);
  const int yResolution = field(FmrField::YResolution);
  // Both resolutions divide in rescale, so a zero must be stopped here.
  if (width == 0 || height == 0 || xResolution == 0 || yResolution == 0 ||
      field(FmrField::Reserved) != 0)
    return nullptr;
  // From here on the template is being changed, and a later refusal returns null without restoring
  // it.
  tpl.setImageSize(width, height);
  const size_t headerSize = fmr_header_size(standard_);
  const uint8_t* end = nullptr;
  // The length handed over spans all views, but one is read. With several views the returned
  // position is therefore the start of the second view, not the end of the record.
  if (!readView(tpl, buffer + headerSize, total - headerSize, xResolution, yResolution, &end))
    return nullptr;
  return end;
}

bool FmrSerializer::readView(OvTemplate& tpl, const uint8_t* view, size_t length, int xResolution,
                             int yResolution, const uint8_t** end) const {
  ByteReader reader(view, length);
  uint8_t fingerPosition = 0, viewImpression = 0, quality = 0, count = 0;
  if (!reader.u8(fingerPosition) || !reader.u8(viewImpression) || !reader.u8(quality) ||
      !reader.u8(count) || fingerPosition > kFmrMaxFingerPosition || quality > kFmrMaxQuality ||
      (count == 0 && !acceptsEmptyView()))
    return false;
  tpl.setQuality(quality);
  uint16_t extLength = 0;
  // The conditions run in stored order: minutiae, the two-byte length, then the blocks. readBlocks
  // walks the bytes with a reader of its own, so this cursor still stands at the start of the
  // extended data when the end is computed.
  if (!readMinutiae(tpl, reader, count, xResolution, yResolution) || !reader.be16(extLength) ||
      extLength > reader.remaining() ||
      !readBlocks(tpl, reader.cursor(), extLength, xResolution, yResolution))
    return false;
  *end = reader.cursor() + extLength;
  return true;
}

bool FmrSerializer::readMinutiae(OvTemplate& tpl, ByteReader& reader, int count, int xResolution,
                                 int yResolution) const {
  // Room for the whole count is made up front, since each entry is stored before the minutia count
  // grows to include it.
  tpl.ensureMinutiaCapacity(count);
  for (int i = 0; i < count; ++i) {
    if (reader.remaining() < kFmrMinutiaSize) return false;
    const FmrMinutiaEntry entry = fmr_decode_minutia(reader.cursor());
    reader.skip(kFmrMinutiaSize);
    TemplateMinutia m;
    m.type = entry.type;
    if (!rescale(entry.x, xResolution, kMaxReadX, &m.x) ||
        !rescale(entry.y, yResolution, kMaxReadY, &m.y) ||
        !angleFromDirection(entry.direction, &m.angle) || entry.quality > kFmrMaxQuality)
      return false;
    tpl.minutia(i) = m;
    tpl.setMinutiaCount(i + 1);
    const TemplateLimits& frame = tpl.limits();
    // The frame only grows here. With a frame 300 wide, a minutia at x = 310 widens it to 311,
    // while one at x = 120 leaves it alone.
    tpl.setFrame(std::max<int32_t>(frame.maxWidth, m.x + 1),
                 std::max<int32_t>(frame.maxHeight, m.y + 1));
  }
  return true;
}

bool FmrSerializer::readBlocks(OvTemplate& tpl, const uint8_t* data, size_t length, int xResolution,
                               int yResolution) const {
  ByteReader blocks(data, length);
  while (blocks.remaining() > 0) {
    const uint8_t* block = blocks.cursor();
    uint16_t type = 0, blockLength = 0;
    // A block shorter than its header would stall the walk; one longer than
    // the extended data would leave it.
    if (!blocks.be16(type) || !blocks.be16(blockLength) || blockLength < kFmrBlockHeaderSize ||
        blockLength - kFmrBlockHeaderSize > blocks.remaining())
      return false;
    // The block length includes its own header, so a block whose length equals the header size
    // carries no data and is valid.
    const size_t dataLength = blockLength - kFmrBlockHeaderSize;
    if (!readBlock(tpl, type, block + kFmrBlockHeaderSize, dataLength, xResolution, yResolution))
      return false;
    blocks.skip(dataLength);
  }
  return true;
}

bool FmrSerializer::readBlock(OvTemplate& tpl, uint16_t type, const uint8_t* data, size_t length,
                              int, int) const {
  // Other block types, and a block of this type without the tag, are passed over with true, so
  // foreign extended data does not refuse the record.
  if (type != kFmrBlockSegments || !has_tag(data, length, kFmrSegmentTag)) return true;
  return leBlocoSegmentos(tpl, data + sizeof kFmrSegmentTag, length - sizeof kFmrSegmentTag);
}

bool FmrSerializer::leBlocoSegmentos(OvTemplate& tpl, const uint8_t* data, size_t length) {
  ByteReader reader(data, length);
  uint16_t count = 0;
  // This one check covers the whole list, which is why the reads inside the loop are not tested.
  if (!reader.u16(count) || size_t{count} * kFmrSegmentSize > reader.remaining()) return false;
  tpl.setEdgeCount(0);
  tpl.ensureEdgeCapacity(count);
  for (int i = 0; i < count; ++i) {
    uint8_t a = 0, b = 0;
    reader.u8(a);
    reader.u8(b);
    // An index past the minutiae drops all edges read so far but still returns true: the record
    // stays readable, only without its segments.
    if (a >= tpl.minutiaCount() || b >= tpl.minutiaCount()) {
      tpl.setEdgeCount(0);
      return true;
    }
    tpl.setEdgeCount(i + 1);
    tpl.edge(i).a = a;
    tpl.edge(i).b = b;
    // The geometry comes from the two end minutiae, so both indices have to be set first.
    tpl.computeEdgeGeometry(i);
    tpl.markEdgeRead(i);
  }
  return true;
}

bool FmrSerializer::rescale(int stored, int resolution, int limit, int16_t* out) {
  // Multiplying before dividing keeps the precision, and the division drops the fraction: at twice
  // the 500 dpi resolution a stored 301 becomes 150. A value equal to the limit is accepted.
  const int value = stored * kFmrResolution500Dpi / resolution;
  if (value > limit) return false;
  *out = static_cast<int16_t>(value);
  return true;
}

int FmrSerializer::viewQuality(const OvTemplate& tpl) {
  return tpl.quality() <= kFmrMaxQuality ? tpl.quality() : 60;
}

bool FmrSerializer::plan(const OvTemplate& tpl, FmrWritePlan* out) const {
  // The plan is built in a local, so a refused template leaves the caller's plan untouched.
  FmrWritePlan p;
  const int count = tpl.minutiaCount();
  p.viewIndex.assign(count, -1);
  int maxX = -1, maxY = -1;
  for (int i = 0; i < count; ++i) {
    const TemplateMinutia& m = tpl.minutia(i);
    // Example with singular points kept apart: for a core followed by two view minutiae, viewIndex
    // becomes -1, 0, 1. An edge between minutiae 1 and 2 is later written as the pair 0, 1, and an
    // edge to the core is left out.
    if (writesInView(m)) {
      p.viewIndex[i] = static_cast<int>(p.viewMinutiae.size());
      p.viewMinutiae.push_back(i);
    } else if (keepsSingularPointsApart() && m.type == kCore) {
      p.cores.push_back(i);
    } else if (keepsSingularPointsApart() && m.type == kDelta) {
      p.deltas.push_back(i);
    } else {
      continue;
    }
    // Reached only by minutiae that will be written; one that is dropped cannot refuse the
    // template through its position.
    if (m.x < 0 || m.x > kFmrMaxCoordinate || m.y < 0 || m.y > kFmrMaxCoordinate) return false;
    maxX = std::max<int>(maxX, m.x);
    maxY = std::max<int>(maxY, m.y);
  }
  // A view the reader refuses (an ISO one without minutiae) is not written.
  if ((p.viewMinutiae.empty() && !acceptsEmptyView()) || p.viewMinutiae.size() > 0xFF ||
      p.cores.size() > kFmrCoreDeltaCountMask || p.deltas.size() > kFmrCoreDeltaCountMask)
    return false;
  for (int e : tpl.edgesInReadingOrder()) {
    const TemplateEdge& edge = tpl.edge(e);
    if (edge.a >= count || edge.b >= count) continue;
    const int a = p.viewIndex[edge.a], b = p.viewIndex[edge.b];
    if (a < 0 || b < 0) continue;  // an end that the view does not hold
    // The cast loses nothing, because the view was limited to 255 minutiae above.
    p.segmentPairs.push_back(static_cast<uint8_t>(a));
    p.segmentPairs.push_back(static_cast<uint8_t>(b));
  }
  const size_t segments = p.segmentPairs.size() / 2;
  if (segments > kFmrMaxSegments) return false;
  // The segment block is counted even when there are no segments, so its header and preamble are
  // part of each planned length.
  size_t extLength = kFmrBlockHeaderSize + kFmrSegmentPreamble + segments * kFmrSegmentSize;
  if (keepsSingularPointsApart())
    extLength += kFmrBlockHeaderSize + 2 + kFmrPositionSize * (p.cores.size() + p.deltas.size());
  const size_t recordLength = fmr_header_size(standard_) + kFmrViewHeaderSize +
                              kFmrMinutiaSize * p.viewMinutiae.size() + kFmrExtLengthSize +
                              extLength;
  const size_t lengthWidth = fmr_field(standard_, FmrField::RecordLength).width;
  // A 2-byte length field allows 65535. The 64-bit operand is needed for a 4-byte field, where the
  // shift is by 32 bits.
  if (extLength > kFmrMaxExtLength || recordLength > (uint64_t{1} << (8 * lengthWidth)) - 1)
    return false;
  // The declared size covers every position written, so no entry is refused.
  p.width = std::max(std::clamp<int>(tpl.imageWidth(), 1, kFmrMaxCoordinate), maxX + 1);
  p.height = std::max(std::clamp<int>(tpl.imageHeight(), 1, kFmrMaxCoordinate), maxY + 1);
  *out = std::move(p);
  return true;
}
