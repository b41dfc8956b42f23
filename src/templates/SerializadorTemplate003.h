#pragma once
#include "templates/SerializadorTemplate.h"

// Format 3: everything the template holds but edge lengths and angles:
// quality, pattern class, minutiae with their ridge words, edges with their
// flags, and the polylines.
class SerializadorTemplate003 : public SerializadorTemplate {
 public:
  int formato() const override { return 3; }
  bool reconhece(const uint8_t* buffer, size_t length) const override;
  size_t tamanho(const uint8_t* buffer, size_t length) const override;
  uint8_t* serializa(const OvTemplate& tpl, uint8_t* buffer, int* size) const override;
  const uint8_t* deserializa(OvTemplate& tpl, const uint8_t* buffer, size_t length) const override;
  int tipo(const uint8_t*, size_t) const override { return 14; }
  // The pattern-class byte of a record, as a signed byte (-1 when too short).
  static int storedPatternClassByte(const uint8_t* buffer, size_t length);
};
