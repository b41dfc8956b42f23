#pragma once
// Serialiser of ISO/IEC 19794-2:2005 finger minutiae records (format id 200).
// A record written here holds one finger view with the template's ridge
// endings and bifurcations, a core and delta block (type 2) and the library's
// segment list (type 0x1001) carrying the minutiae graph.
#include "templates/FmrIsoRecord.h"
#include "templates/FmrSerializer.h"

class SerializadorISO : public FmrSerializer {
 public:
  SerializadorISO() : FmrSerializer(FmrStandard::Iso2005) {}

  int formato() const override;
  uint8_t* serializa(const OvTemplate& tpl, uint8_t* buffer, int* size) const override;

  // Fills an initialised record from the template: kFmrRefused, with nothing
  // filled, when the record cannot hold it faithfully.
  uint8_t montaRegistro(fmr_iso_record* record, const OvTemplate& tpl, int view, int fingerPosition,
                        int impressionType) const;
  uint8_t iniciaRegistro(fmr_iso_record* record, int width, int height, int xResolution,
                         int yResolution, int viewCount) const;
  // Appends the cores and deltas of a core and delta block (its data) to the
  // template. False when the counts run past the data.
  static bool leBlocoCoreDelta(OvTemplate& tpl, const uint8_t* data, size_t length, int xResolution,
                               int yResolution);

  // Direction bytes in units of 360/256 degrees, turned by 180 degrees
  // against the template angle.
  static uint8_t directionByte(int angle);
  static int16_t angleOf(uint8_t direction);

 protected:
  bool claimsHeader(const uint8_t* header) const override;
  bool acceptsEmptyView() const override;
  bool writesInView(const TemplateMinutia& m) const override;
  bool keepsSingularPointsApart() const override;
  bool angleFromDirection(uint8_t direction, int16_t* angle) const override;
  bool readBlock(OvTemplate& tpl, uint16_t type, const uint8_t* data, size_t length,
                 int xResolution, int yResolution) const override;
};
