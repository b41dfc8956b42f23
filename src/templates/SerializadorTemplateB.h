#pragma once
#include "templates/SerializadorTemplate.h"

// The raw dump of the minutia and edge records as the template holds them.
// Written by id only: no buffer is ever recognised as one.
class SerializadorTemplateB : public SerializadorTemplate {
 public:
  int formato() const override { return 100; }
  bool reconhece(const uint8_t*, size_t) const override { return false; }
  size_t tamanho(const uint8_t* buffer, size_t length) const override;
  uint8_t* serializa(const OvTemplate& tpl, uint8_t* buffer, int* size) const override;
  const uint8_t* deserializa(OvTemplate& tpl, const uint8_t* buffer, size_t length) const override;
  int tipo(const uint8_t*, size_t) const override { return 14; }
};
