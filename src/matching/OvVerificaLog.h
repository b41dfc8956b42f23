#pragma once
#include "matching/OvResultadosLog.h"

// The best rotation candidate of a verification.
class OvVerificaLog : public OvResultadosLog {
 public:
  explicit OvVerificaLog(OvMaquinaVirtualBase* platform) : OvResultadosLog(platform) {}

  void publica(int handle) override;
  // Keeps the graph.
  void limpa() override;

  int32_t removedConnection1 = 0;
  int32_t removedRT = 0;
  int32_t removedConnection2 = 0;
};
