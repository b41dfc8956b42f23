#pragma once
#include "matching/OvResultadosLog.h"

// The counters of the last run, with the pairs each filter removed.
class OvIdentificaLog : public OvResultadosLog {
 public:
  explicit OvIdentificaLog(OvMaquinaVirtualBase* platform) : OvResultadosLog(platform) {}

  void publica(int handle) override;
  // Also forgets the graph.
  void limpa() override;

  int32_t removedConnection1 = 0;  // filtraConexaoRotacao
  int32_t removedRotation = 0;     // filtraRotacao
  int32_t removedHistTrans = 0;    // filtraTransformacao
  int32_t removedConnection2 = 0;  // filtraConexaoTranslacao
  int32_t removedTranslation = 0;  // filtraTranslacao
  int32_t removedConnection3 = 0;  // filtraConexao
};
