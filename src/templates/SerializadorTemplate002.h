#pragma once
#include "templates/SerializadorTemplate.h"

// Format 2: at most 255 minutiae relative to an origin, coordinates and
// angles halved, no types and no edges (the graph is rebuilt on reading).
class SerializadorTemplate002 : public SerializadorTemplate {
 public:
  int formato() const override { return 2; }
  bool reconhece(const uint8_t* buffer, size_t length) const override;
  size_t tamanho(const uint8_t* buffer, size_t length) const override;
  uint8_t* serializa(const OvTemplate& tpl, uint8_t* buffer, int* size) const override;
  const uint8_t* deserializa(OvTemplate& tpl, const uint8_t* buffer, size_t length) const override;
  int tipo(const uint8_t*, size_t) const override { return 14; }
};

// Origin of a format 2 record: the mean position less 255 on both axes.
void format002Origin(const OvTemplate& tpl, int* x0, int* y0);
