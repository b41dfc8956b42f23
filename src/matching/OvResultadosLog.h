#pragma once
#include <cstdint>

#include "matching/OvPublicavel.h"

class OvGrafoCorrespondencias;
class OvMaquinaVirtualBase;

// What one comparison did: list sizes, the peak, the matched minutiae and
// segments and the score. The lines it publishes are Portuguese text in
// Windows-1252.
class OvResultadosLog : public OvPublicavel {
 public:
  explicit OvResultadosLog(OvMaquinaVirtualBase* platform) : platform(platform) {}

  // Zeroes the counts; the platform object stays.
  virtual void limpa();

  int32_t initialListSize = 0;
  int32_t finalListSize = 0;
  int32_t rotation = 0;
  int32_t tx = 0;
  int32_t ty = 0;
  int32_t matchedMinutiae = 0;
  int32_t matchedSegments = 0;
  int32_t score = 0;
  OvGrafoCorrespondencias* graph = nullptr;
  OvMaquinaVirtualBase* platform;

 protected:
  // The lines every log starts with.
  void publicaEstatisticas(int handle);
  // Formats one line and writes it to the handle.
  void writeLine(int handle, const char* format, int value) const;
  void writeLine(int handle, const char* format, int a, int b, int c) const;
};
