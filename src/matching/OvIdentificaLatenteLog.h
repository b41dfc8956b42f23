#pragma once
#include "matching/OvResultadosLog.h"

// The best rotation window of a latent comparison.
class OvIdentificaLatenteLog : public OvResultadosLog {
 public:
  explicit OvIdentificaLatenteLog(OvMaquinaVirtualBase* platform) : OvResultadosLog(platform) {}

  void publica(int handle) override;
  // Also forgets the graph.
  void limpa() override;

  int32_t removedConnection1 = 0;
};
