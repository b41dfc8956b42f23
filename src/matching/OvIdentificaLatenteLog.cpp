/*
 * Resets the latent comparison's results and writes the shared statistics to a handle.
 */
#include "matching/OvIdentificaLatenteLog.h"

void OvIdentificaLatenteLog::limpa() {
  OvResultadosLog::limpa();
  removedConnection1 = 0;
  graph = nullptr;
}

void OvIdentificaLatenteLog::publica(int handle) {
  if (!platform) return;
  publicaEstatisticas(handle);
}
