#pragma once
#include <cstdint>
#include <memory>

#include "matching/ComparisonEngineBase.h"
#include "matching/OvGrafoCorrespondencias.h"
#include "matching/ParametrosComparacao.h"
#include "matching/ResultadoComparacao.h"
#include "templates/TemplateLimits.h"

class OvIdentificadorV1;
class OvIdentificaLog;
class OvMapaCristas;
class OvMaquinaVirtualIT;
class OvTemplate;
class OvVerificaLog;

// The comparison engine a context owns: reads template buffers into its two
// work templates, runs the matcher with the right parameter record, compares
// the score with the threshold, and keeps what lies between calls (the
// prepared probe of an identification run and the last result for display).
//
// Codes: 2 match, 1 probe prepared, 0 no match, -1 unreadable reference or
// candidate (or query of a verification), -5 unreadable query of a
// preparation, -7 memory ran out while matching, -107 no prepared probe.
class OvSessaoComparacao : public ComparisonEngineBase {
 public:
  static constexpr int kDefaultArenaBytes = 262144;

  // Null records give the engine's defaults (thresholds 45 and 25), null
  // limits the TemplateLimits defaults; arenaKiB <= 0 gives 256 KiB. Throws
  // std::bad_alloc when the tables or the arena's blocks cannot be had.
  OvSessaoComparacao(const ParametrosComparacao* identify, const ParametrosComparacao* verify,
                     const TemplateLimits* limits, int arenaKiB);
  ~OvSessaoComparacao() override;
  OvSessaoComparacao(const OvSessaoComparacao&) = delete;
  OvSessaoComparacao& operator=(const OvSessaoComparacao&) = delete;

  void defineParametrosIdentificacao(const ParametrosComparacao* params) override;
  void defineParametrosVerificacao(const ParametrosComparacao* params) override;
  int verifica(const unsigned char* query, const unsigned char* reference, int* score) override;
  int preparaIdentificacao(const unsigned char* query) override;
  int identifica(const unsigned char* candidate, int* score) override;
  MatchedPairs matchedPairs(MatchOperation operation) const override;

  // The block of the last verification.
  ResultadoComparacao* resultadoVerificacao();
  // The block of the last identification, exported on the first request;
  // null when the candidate did not reach scoring.
  ResultadoComparacao* resultadoIdentificacao();

  const ParametrosComparacao& identifyParams() const { return identifyParams_; }
  const ParametrosComparacao& verifyParams() const { return verifyParams_; }
  const TemplateLimits& limits() const { return limits_; }
  bool probePrepared() const { return probePrepared_ != 0; }
  int ridgeBonus() const { return ridgeBonus_; }
  const OvIdentificaLog& identifyLog() const;
  const OvVerificaLog& verifyLog() const;
  OvIdentificadorV1& matcher() { return *matcher_; }
  OvMaquinaVirtualIT& platform() { return *platform_; }
  const OvTemplate& probe() const { return *probe_; }
  const OvTemplate& candidate() const { return *candidate_; }
  // The ridge map, made when a refinement first runs; null until then.
  const OvMapaCristas* ridgeMap() const { return ridgeMap_.get(); }

 private:
  // Refinement of a score that missed the threshold, for records that ask for
  // it (p0..p3); 2 or 0.
  int refine(const ParametrosComparacao& params, int score, int* scoreOut, bool verification);
  // Refinement candidates: minutia pairs (probe from element 0, reference
  // from element 12288 of the candidate block); their count.
  int todosParesMinucias();
  int paresMinuciasDaLista();
  int paresMinuciasDoGrafo();
  // The best first-attempt ridge bonus of the `count` candidates, 0 when
  // none is positive.
  int bonusCristas(int count);
  // The candidate block, made on first use.
  ResultadoComparacao& refinementBlock();
  // Appends a correspondence unless it is already there or the array holds
  // `limit`; false when full.
  bool addCandidate(int& count, int probeMinutia, int referenceMinutia, int limit);
  ResultadoComparacao* identificationBlock() const;
  // Before a work template is read over: forgets an identification graph
  // that was never exported.
  void dropPendingExport();

  std::unique_ptr<OvMaquinaVirtualIT> platform_;
  std::unique_ptr<OvIdentificadorV1> matcher_;
  ParametrosComparacao identifyParams_;
  ParametrosComparacao verifyParams_;
  TemplateLimits limits_;
  uint8_t probePrepared_ = 0;
  // Set by the display's first request after a comparison.
  mutable ResultadoComparacao* lastResult_ = nullptr;
  mutable ExportedPairs exported_;
  int ridgeBonus_ = 0;
  std::unique_ptr<OvTemplate> candidate_;
  std::unique_ptr<OvTemplate> probe_;
  // Made when a refinement first runs: the candidate block, and the ridge
  // map of the matcher's frame (1 MB at 500 x 500).
  std::unique_ptr<ResultadoComparacao> refinementCandidates_;
  std::unique_ptr<OvMapaCristas> ridgeMap_;
};
