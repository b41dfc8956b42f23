#pragma once
// Serialiser of ANSI INCITS 378-2004 finger minutiae records (format id 201).
// A record written here holds one finger view with every template minutia
// (cores and deltas as ridge endings) and the library's segment list.
#include "templates/FmrAnsiRecord.h"
#include "templates/FmrSerializer.h"

class SerializadorANSI : public FmrSerializer {
 public:
  SerializadorANSI() : FmrSerializer(FmrStandard::Ansi2004) {}

  int formato() const override;
  uint8_t* serializa(const OvTemplate& tpl, uint8_t* buffer, int* size) const override;

  // As SerializadorISO::montaRegistro.
  uint8_t montaRegistro(fmr_ansi_record* record, const OvTemplate& tpl, int view,
                        int fingerPosition, int impressionType) const;
  uint8_t iniciaRegistro(fmr_ansi_record* record, int width, int height, int xResolution,
                         int yResolution, int viewCount) const;

  // Direction bytes in units of 2 degrees (0..179), turned by 180 degrees
  // against the template angle.
  static uint8_t directionByte(int angle);
  static constexpr uint8_t kMaxDirection = 180;

 protected:
  bool claimsHeader(const uint8_t* header) const override;
  bool acceptsEmptyView() const override;
  bool writesInView(const TemplateMinutia& m) const override;
  bool keepsSingularPointsApart() const override;
  bool angleFromDirection(uint8_t direction, int16_t* angle) const override;
};
