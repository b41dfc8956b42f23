#pragma once
#include "templates/SerializadorTemplate.h"

// The classic format: a fixed header (quality, frame, resolution, pattern
// class), minutiae, and the graph with each edge's angle, length and flag.
class SerializadorTemplateClassico : public SerializadorTemplate {
 public:
  int formato() const override { return 99; }
  bool reconhece(const uint8_t* buffer, size_t length) const override;
  size_t tamanho(const uint8_t* buffer, size_t length) const override;
  uint8_t* serializa(const OvTemplate& tpl, uint8_t* buffer, int* size) const override;
  const uint8_t* deserializa(OvTemplate& tpl, const uint8_t* buffer, size_t length) const override;
  int tipo(const uint8_t* buffer, size_t length) const override;
};
