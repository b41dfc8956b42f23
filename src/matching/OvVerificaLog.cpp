/*
 * Adds the three filter counts to the shared statistics; without a platform object, publishing
 * returns before the base class would dereference it.
 */
#include "matching/OvVerificaLog.h"

void OvVerificaLog::limpa() {
  OvResultadosLog::limpa();
  removedConnection1 = removedRT = removedConnection2 = 0;
}

void OvVerificaLog::publica(int handle) {
  if (!platform) return;
  publicaEstatisticas(handle);
  writeLine(handle, "Filtrados conex\xE3o 1:   %3d segmentos", removedConnection1);
  writeLine(handle, "Filtrados RT:          %3d segmentos", removedRT);
  writeLine(handle, "Filtrados conex\xE3o 2:   %3d segmentos", removedConnection2);
}
