#pragma once
#include <cstdint>

#include "extraction/RawImage.h"

// What a context needs of its extraction module. The module keeps the last
// extracted template until the next extraction.
class ExtractionModuleBase {
 public:
  virtual ~ExtractionModuleBase() = default;

  // 1 on success, -5 when the quality is below the module's minimum, or
  // another negative module code (-2 resolution, -3 size, -4, -13 ...).
  virtual int extract(const RawImage& image) = 0;

  // Writes the last template with the given serialiser id; *size holds the
  // capacity on entry and the bytes written on success. 1, or -10 when the
  // writer wrote nothing.
  virtual int exportTemplate(unsigned char* out, int* size, int serializerId) = 0;

  // Quality score 0..100 of the last template (a signed 8-bit value).
  virtual int8_t templateQuality() const = 0;
};
