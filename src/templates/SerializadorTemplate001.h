#pragma once
#include "templates/SerializadorTemplate.h"

// Format 1: the library's default format. Tag A7 FF 01, then up to 255
// minutiae (x, y, type, angle) and the edges as pairs of minutia bytes.
// Lengths and angles of edges are recomputed on reading.
class SerializadorTemplate001 : public SerializadorTemplate {
 public:
  int formato() const override { return 1; }
  bool reconhece(const uint8_t* buffer, size_t length) const override;
  size_t tamanho(const uint8_t* buffer, size_t length) const override;
  uint8_t* serializa(const OvTemplate& tpl, uint8_t* buffer, int* size) const override;
  const uint8_t* deserializa(OvTemplate& tpl, const uint8_t* buffer, size_t length) const override;
  int tipo(const uint8_t*, size_t) const override { return 14; }
};
