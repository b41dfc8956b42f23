/*
 * Turns a template into an ANSI finger minutiae record and supplies the format's answers to the
 * hooks of FmrSerializer. serializa plans the layout, lets montaRegistro fill a temporary record,
 * writes that into the caller's buffer and frees it. Cores and deltas travel in the view itself,
 * so the only extension block is the segment list.
 */
#include "templates/SerializadorANSI.h"

#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

int SerializadorANSI::formato() const { return kFormatAnsi; }

// Angle 91 turns to 271 and is stored as 135, which reads back as 90: an odd angle loses one
// degree.
uint8_t SerializadorANSI::directionByte(int angle) {
  return static_cast<uint8_t>(turnedHalfCircle(angle) / 2);
}

bool SerializadorANSI::claimsHeader(const uint8_t*) const { return true; }

bool SerializadorANSI::acceptsEmptyView() const { return true; }

bool SerializadorANSI::writesInView(const TemplateMinutia&) const { return true; }

bool SerializadorANSI::keepsSingularPointsApart() const { return false; }

bool SerializadorANSI::angleFromDirection(uint8_t direction, int16_t* angle) const {
  // Byte 180 is accepted and gives 180 degrees, the same as byte 0; from 181 up the angle is left
  // untouched.
  if (direction > kMaxDirection) return false;
  *angle = static_cast<int16_t>((2 * direction + 180) % 360);
  return true;
}

uint8_t* SerializadorANSI::serializa(const OvTemplate& tpl, uint8_t* buffer, int* size) const {
  FmrWritePlan layout;
  // Planning comes before the record is initialised, so a refusal here leaves nothing to free.
  if (!buffer || !size || *size < 0 || !plan(tpl, &layout)) return nullptr;
  fmr_ansi_record record;
  fmr_ansi_init(&record, layout.width, layout.height, kFmrResolution500Dpi, kFmrResolution500Dpi,
                1);
  montaRegistro(&record, tpl, 0, 0, 0);
  size_t written = static_cast<size_t>(*size);
  const uint8_t code = fmr_ansi_write_buffer(&record, buffer, &written);
  // Freed before the code is looked at, so both outcomes release the record; *size changes only on
  // success.
  fmr_ansi_free(&record);
  if (code != kFmrDone) return nullptr;
  *size = static_cast<int>(written);
  return buffer + written;
}

uint8_t SerializadorANSI::montaRegistro(fmr_ansi_record* record, const OvTemplate& tpl, int view,
                                        int fingerPosition, int impressionType) const {
  FmrWritePlan layout;
  if (!record || !plan(tpl, &layout)) return kFmrRefused;
  const int count = static_cast<int>(layout.viewMinutiae.size());
  fmr_ansi_set_view(record, view, fingerPosition, view, impressionType, viewQuality(tpl), count);
  for (int i = 0; i < count; ++i) {
    // i is the slot in the view, while viewMinutiae[i] is the index in the template.
    const TemplateMinutia& m = tpl.minutia(layout.viewMinutiae[i]);
    // Cores and deltas go as ridge endings; "other" minutiae keep their type.
    const int type =
        m.type == kBifurcation || m.type == kOtherMinutia ? int{m.type} : int{kRidgeEnding};
    fmr_ansi_set_minutia(record, view, i, type, m.x, m.y, directionByte(m.angle), 0);
  }
  fmr_ansi_alloc_ext_blocks(record, view, 1);
  addSegments(record, layout, view, 0, fmr_ansi_add_segments_block);
  return kFmrDone;
}

uint8_t SerializadorANSI::iniciaRegistro(fmr_ansi_record* record, int width, int height,
                                         int xResolution, int yResolution, int viewCount) const {
  return fmr_ansi_init(record, width, height, xResolution, yResolution, viewCount);
}
