/*
 * Writes a template as an ISO finger minutiae record and reads the core and delta block back.
 * serializa plans the layout, has montaRegistro fill a temporary record, writes it out and frees
 * it. Cores and deltas stay out of the view's minutiae and go into a block of their own, ahead of
 * the segment list. On reading, readBlock picks out that block and leaves the other types to the
 * base class.
 */
#include "templates/SerializadorISO.h"

#include "templates/ByteCursor.h"
#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

int SerializadorISO::formato() const { return kFormatIso; }

// Angle 90 turns to 270 and gives 270 * 256 / 360 = 192. The largest turned angle, 359, gives 255,
// so the result fits a byte.
uint8_t SerializadorISO::directionByte(int angle) {
  return static_cast<uint8_t>(turnedHalfCircle(angle) * 256 / 360);
}

// Undoes directionByte up to rounding: 192 becomes 270, then 90 again, but angle 1 is stored as
// 128 and comes back as 0.
int16_t SerializadorISO::angleOf(uint8_t direction) {
  return static_cast<int16_t>((direction * 360 / 256 + 180) % 360);
}

bool SerializadorISO::claimsHeader(const uint8_t* header) const {
  return header[fmr_field(FmrStandard::Iso2005, FmrField::Reserved).offset] == 0;
}

bool SerializadorISO::acceptsEmptyView() const { return false; }

// Minutiae of type 0 ("other", as records read elsewhere carry them) keep
// their type; the reserved type 3 has no stored form.
bool SerializadorISO::writesInView(const TemplateMinutia& m) const {
  return m.type == kOtherMinutia || m.type == kRidgeEnding || m.type == kBifurcation;
}

// Goes with writesInView, which keeps cores and deltas out of the view.
bool SerializadorISO::keepsSingularPointsApart() const { return true; }

bool SerializadorISO::angleFromDirection(uint8_t direction, int16_t* angle) const {
  *angle = angleOf(direction);
  // Unlike in the ANSI format, all 256 byte values are directions, so there is nothing to refuse.
  return true;
}

uint8_t* SerializadorISO::serializa(const OvTemplate& tpl, uint8_t* buffer, int* size) const {
  FmrWritePlan layout;
  // Planning comes first: a template that cannot be stored is refused before a record exists that
  // would need freeing.
  if (!buffer || !size || *size < 0 || !plan(tpl, &layout)) return nullptr;
  fmr_iso_record record;
  fmr_iso_init(&record, layout.width, layout.height, kFmrResolution500Dpi, kFmrResolution500Dpi, 1);
  montaRegistro(&record, tpl, 0, 0, 0);
  size_t written = static_cast<size_t>(*size);
  const uint8_t code = fmr_iso_write_buffer(&record, buffer, &written);
  // Released whether or not the write succeeded; *size is set only afterwards, on success, so a
  // failed call leaves the caller's capacity as it was.
  fmr_iso_free(&record);
  if (code != kFmrDone) return nullptr;
  *size = static_cast<int>(written);
  return buffer + written;
}

uint8_t SerializadorISO::montaRegistro(fmr_iso_record* record, const OvTemplate& tpl, int view,
                                       int fingerPosition, int impressionType) const {
  FmrWritePlan layout;
  if (!record || !plan(tpl, &layout)) return kFmrRefused;
  const int count = static_cast<int>(layout.viewMinutiae.size());
  fmr_iso_set_view(record, view, fingerPosition, view, impressionType, viewQuality(tpl), count);
  for (int i = 0; i < count; ++i) {
    const TemplateMinutia& m = tpl.minutia(layout.viewMinutiae[i]);
    fmr_iso_set_minutia(record, view, i, m.type, m.x, m.y, directionByte(m.angle), 0);
  }
  // Block 0 is the core and delta block and block 1 the segment list; the indices passed below
  // have to match this count.
  fmr_iso_alloc_ext_blocks(record, view, 2);
  fmr_core_delta singular;
  fmr_core_delta_init(&singular, static_cast<int>(layout.cores.size()),
                      static_cast<int>(layout.deltas.size()));
  for (size_t i = 0; i < layout.cores.size(); ++i) {
    const TemplateMinutia& m = tpl.minutia(layout.cores[i]);
    // Slots follow the order of layout.cores, not template indices. The core's m.angle is not
    // passed on.
    fmr_iso_set_core(record, &singular, static_cast<int>(i), 0, m.x, m.y, 0);
  }
  for (size_t i = 0; i < layout.deltas.size(); ++i) {
    const TemplateMinutia& m = tpl.minutia(layout.deltas[i]);
    fmr_iso_set_delta(record, &singular, static_cast<int>(i), 0, m.x, m.y, 0, 0, 0);
  }
  fmr_iso_add_core_delta_block(record, &singular, view, 0);
  addSegments(record, layout, view, 1, fmr_iso_add_segments_block);
  return kFmrDone;
}

uint8_t SerializadorISO::iniciaRegistro(fmr_iso_record* record, int width, int height,
                                        int xResolution, int yResolution, int viewCount) const {
  return fmr_iso_init(record, width, height, xResolution, yResolution, viewCount);
}

bool SerializadorISO::readBlock(OvTemplate& tpl, uint16_t type, const uint8_t* data, size_t length,
                                int xResolution, int yResolution) const {
  if (type == kFmrBlockCoreDelta)
    return leBlocoCoreDelta(tpl, data, length, xResolution, yResolution);
  return FmrSerializer::readBlock(tpl, type, data, length, xResolution, yResolution);
}

bool SerializadorISO::leBlocoCoreDelta(OvTemplate& tpl, const uint8_t* data, size_t length,
                                       int xResolution, int yResolution) {
  // One core and delta block per view: a second would let a record grow the
  // minutiae without bound.
  for (int i = 0; i < tpl.minutiaCount(); ++i)
    if (tpl.minutia(i).isSingularPoint()) return false;
  ByteReader reader(data, length);
  // Cores come before deltas in the data, each group behind its own count byte. directions is the
  // number of angle bytes a point carries when it has them.
  const struct {
    uint8_t type;
    int directions;
  } kinds[] = {{kCore, 1}, {kDelta, 3}};
  for (const auto& kind : kinds) {
    uint8_t countByte = 0;
    if (!reader.u8(countByte)) return false;
    const int count = countByte & kFmrCoreDeltaCountMask;
    // The count is masked from one byte, so even a false count can ask for only a small growth
    // before the reads below fail.
    tpl.ensureMinutiaCapacity(tpl.minutiaCount() + count);
    for (int i = 0; i < count; ++i) {
      uint16_t xWord = 0, yWord = 0;
      if (!reader.be16(xWord) || !reader.be16(yWord)) return false;
      TemplateMinutia m;
      m.type = kind.type;
      // The type bits of the x word tell whether angle bytes follow. A point without them takes 4
      // bytes; with them a core takes 5 and a delta 7, of which only the first angle is kept.
      if (fmr_word_type(xWord) != 0) {
        uint8_t direction = 0;
        if (!reader.u8(direction) || !reader.skip(kind.directions - 1)) return false;
        m.angle = angleOf(direction);
      }
      if (!rescale(fmr_word_coordinate(xWord), xResolution, kMaxReadX, &m.x) ||
          !rescale(fmr_word_coordinate(yWord), yResolution, kMaxReadY, &m.y))
        return false;
      const int index = tpl.minutiaCount();
      // The count is raised before the slot is filled. Points are appended one at a time, so a
      // later failure leaves the earlier ones in the template.
      tpl.setMinutiaCount(index + 1);
      tpl.minutia(index) = m;
    }
  }
  return true;
}
