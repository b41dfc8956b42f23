/*
 * Resets the per-filter counters and prints them after the shared statistics, in the order the
 * filters run; without a platform nothing is printed.
 */
#include "matching/OvIdentificaLog.h"

void OvIdentificaLog::limpa() {
  OvResultadosLog::limpa();
  removedConnection1 = removedRotation = removedHistTrans = 0;
  removedConnection2 = removedTranslation = removedConnection3 = 0;
  graph = nullptr;
}

void OvIdentificaLog::publica(int handle) {
  if (!platform) return;
  publicaEstatisticas(handle);
  // The escape is one Latin-1 byte and ends there, because o is no hex digit.
  writeLine(handle, "Filtrados conex\xE3o 1:   %3d segmentos", removedConnection1);
  writeLine(handle, "Filtrados Rot:         %3d segmentos", removedRotation);
  writeLine(handle, "Filtrados hist_trans:  %3d segmentos", removedHistTrans);
  writeLine(handle, "Filtrados conex\xE3o 2:   %3d segmentos", removedConnection2);
  writeLine(handle, "Filtrados Trans:       %3d segmentos", removedTranslation);
  writeLine(handle, "Filtrados conex\xE3o 3:   %3d segmentos", removedConnection3);
}
