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
  escreve(handle, "Filtrados conex\xE3o 1:   %3d segmentos", removedConnection1);
  escreve(handle, "Filtrados Rot:         %3d segmentos", removedRotation);
  escreve(handle, "Filtrados hist_trans:  %3d segmentos", removedHistTrans);
  escreve(handle, "Filtrados conex\xE3o 2:   %3d segmentos", removedConnection2);
  escreve(handle, "Filtrados Trans:       %3d segmentos", removedTranslation);
  escreve(handle, "Filtrados conex\xE3o 3:   %3d segmentos", removedConnection3);
}
