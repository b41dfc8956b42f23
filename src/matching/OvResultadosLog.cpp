/*
 * Formats the counts of one comparison as text lines and hands them to the platform object one by
 * one. The methods that write dereference that object unchecked, so a caller whose log may have
 * none must test it first.
 */
#include "matching/OvResultadosLog.h"

#include <cstdio>

#include "platform/OvMaquinaVirtualBase.h"

// The graph pointer keeps its value too.
void OvResultadosLog::limpa() {
  initialListSize = finalListSize = 0;
  rotation = tx = ty = 0;
  matchedMinutiae = matchedSegments = score = 0;
}

void OvResultadosLog::writeLine(int handle, const char* format, int value) const {
  // A longer line would be cut to 499 characters plus the terminator.
  char line[500];
  std::snprintf(line, sizeof line, format, value);
  platform->escreveLinha(handle, line);
}

void OvResultadosLog::writeLine(int handle, const char* format, int a, int b, int c) const {
  char line[500];
  std::snprintf(line, sizeof line, format, a, b, c);
  platform->escreveLinha(handle, line);
}

void OvResultadosLog::publicaEstatisticas(int handle) {
  platform->escreveLinha(handle, "\n");
  // A hex escape takes in every hex digit after it; the letters that follow these escapes are not
  // hex digits, so the literals need no splitting.
  platform->escreveLinha(handle, "===================== Estat\xEDsticas =====================");
  writeLine(handle, "Rota\xE7\xE3o: %d graus | Transla\xE7\xE3o (%d,%d)", rotation, tx, ty);
  writeLine(handle, "Lista inicial:         %3d segmentos", initialListSize);
  writeLine(handle, "Lista final:           %3d segmentos", finalListSize);
  // The value sits two columns further right than on the other lines.
  writeLine(handle, "OvMinucias match:        %3d segmentos", matchedMinutiae);
  writeLine(handle, "Segmentos match:       %3d segmentos", matchedSegments);
  writeLine(handle, "Pontuacao:             %3d", score);
}
