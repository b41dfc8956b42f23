#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "matching/AcumuladorTransformacao.h"
#include "matching/HistogramaRotacao.h"
#include "matching/HistogramaTranslacao.h"
#include "matching/ListaParesSegmentos.h"
#include "matching/OvGrafoCorrespondencias.h"
#include "matching/OvIdentificaLatenteLog.h"
#include "matching/OvIdentificaLog.h"
#include "matching/OvIdentificadorBase.h"
#include "matching/OvVerificaLog.h"
#include "matching/PicoTransformacao.h"
#include "matching/ProbeTables.h"
#include "matching/ResultadoComparacao.h"
#include "templates/TemplateLimits.h"

class OvMaquinaVirtualBase;
class OvRelatorErros;

// Compares two minutiae templates through their edges (segments): pairs each
// reference segment with the probe segments of similar length whose ends
// point the same way, votes for a rotation and then a translation, prunes the
// pairs by rotation, translation and connectivity, and scores what is left as
// a graph of minutia correspondences.
//
// Templates may hold more than the limits: segments past limits.maxEdges are
// left out (edges arrive shortest first), minutia indices are bounded by
// minutiaSlots(), and reference segments that fall outside the tables
// (direction 180 or more, length past the frame diagonal) are skipped.
class OvIdentificadorV1 : public OvIdentificadorBase {
 public:
  // Throws std::bad_alloc when the arena cannot hold the graph and counters.
  OvIdentificadorV1(OvMaquinaVirtualBase* platform, OvRelatorErros* reporter,
                    const ParametrosComparacao& params, const TemplateLimits& limits);
  ~OvIdentificadorV1() override;

  // Window variants: they walk the rotation windows of the main list, which
  // their pair generation leaves empty, so they score 0.
  int verificaImpressao(const OvTemplate& probe, const OvTemplate& reference,
                        int rotation) override;
  // Best of the first three rotation peaks (verification).
  int identificaImpressao(const OvTemplate& probe, const OvTemplate& reference,
                          int rotation) override;
  // The first rotation peak only (one candidate of an identification run).
  int identificaImpressaoUnica(const OvTemplate& probe, const OvTemplate& candidate,
                               int rotation) override;
  int identificaLatente(const OvTemplate& probe, const OvTemplate& reference,
                        int rotation) override;
  void defineParametros(const ParametrosComparacao& params) override;
  void obtemParametros(ParametrosComparacao* out) const override;
  void preparaTemplate(const OvTemplate& probe, int maxRotation, bool verification) override;
  int ajustaLimiares(int value) override;
  void restauraParametros() override;

  // Steps of a comparison, in the order the chain runs them.
  void geraPares(HistogramaRotacao& histogram, const OvTemplate& probe,
                 const OvTemplate& reference);
  bool picoRotacao(HistogramaRotacao& histogram, PicoTransformacao& peak, int n) const;
  bool picoTranslacao(const HistogramaTranslacao& histogram, PicoTransformacao& peak) const;
  int filtraConexaoRotacao(HistogramaRotacao& histogram, ListaParesSegmentos& list,
                           const OvTemplate& probe, const OvTemplate& reference);
  int filtraRotacao(ListaParesSegmentos& list, int rotation) const;
  int filtraTransformacao(HistogramaTranslacao& histogram, ListaParesSegmentos& list, int rotation,
                          const OvTemplate& probe, const OvTemplate& reference) const;
  int filtraConexaoTranslacao(HistogramaTranslacao& histogram, ListaParesSegmentos& list,
                              const OvTemplate& probe, const OvTemplate& reference);
  int filtraTranslacao(ListaParesSegmentos& list, const PicoTransformacao& peak) const;
  int filtraConexao(ListaParesSegmentos& list, const OvTemplate& probe,
                    const OvTemplate& reference);
  int calculaPontuacao(const OvTemplate& probe, const OvTemplate& reference,
                       ListaParesSegmentos& list, OvResultadosLog& log);

  // Variants that only the window and accumulator forms use.
  int filtraTranslacaoRotacao(ListaParesSegmentos& list, const PicoTransformacao& peak) const;
  bool picoAcumulador(PicoTransformacao& peak);
  int filtraConexaoAcumulador(ListaParesSegmentos& list, const OvTemplate& probe,
                              const OvTemplate& reference);

  OvVerificaLog& verifyLog() { return verifyLog_; }
  OvIdentificaLog& identifyLog() { return identifyLog_; }
  OvIdentificaLatenteLog& latentLog() { return latentLog_; }
  ResultadoComparacao& result() { return result_; }
  // Exports the graph of the last scored candidate into the result block.
  ExportedPairs exportGraph(const OvTemplate& probe, const OvTemplate& reference);
  // What the last export wrote.
  const ExportedPairs& lastExport() const { return lastExport_; }
  ListaParesSegmentos& mainList() { return mainList_; }
  ListaParesSegmentos& workList() { return workList_; }
  OvGrafoCorrespondencias& graph() { return *graph_; }
  const ProbeTables& tables() const { return tables_; }
  const TemplateLimits& limits() const { return limits_; }
  int minutiaSlots() const { return minutiaSlots_; }
  // The dormant accumulator and window list, made on first use.
  bool hasAccumulator() const { return accumulator_ != nullptr; }
  bool hasWindowList() const { return windowList_ != nullptr; }

  // Fixed table: the circular difference a - b in -180..179, a and b in 0..359.
  static int rotationDifference(int a, int b);

 private:
  // A segment's ends, and whether the tables can hold it as a reference.
  bool usableReference(const OvTemplate& reference, int i) const;
  template <typename OnRemove>
  int connectivityFilter(ListaParesSegmentos& list, const OvTemplate& probe,
                         const OvTemplate& reference, OnRemove onRemove);
  // The correspondences (probe, reference) of a pair's two ends.
  static PairEnds pairEnds(const ParSegmentos& pair, const OvTemplate& probe,
                           const OvTemplate& reference);
  bool emptyTemplates(const OvTemplate& probe, const OvTemplate& reference,
                      const char* method) const;
  static bool hasNoSegments(const OvTemplate& probe, const OvTemplate& reference);
  int windowComparison(const OvTemplate& probe, const OvTemplate& reference,
                       OvResultadosLog& log, bool latent);
  ListaParesSegmentos& windowList();
  AcumuladorTransformacao& accumulator();

  OvRelatorErros* reporter_;
  ParametrosComparacao params_;
  TemplateLimits limits_;
  ParametrosComparacao savedParams_;
  OvVerificaLog verifyLog_;
  OvIdentificaLog identifyLog_;
  OvIdentificaLatenteLog latentLog_;
  ResultadoComparacao result_;
  ExportedPairs lastExport_;
  std::unique_ptr<AcumuladorTransformacao> accumulator_;
  HistogramaRotacao rotationHistogram_;
  HistogramaRotacao candidateHistogram_;  // the per-candidate copy of a verification
  HistogramaTranslacao translationHistogram_;
  ListaParesSegmentos mainList_;
  std::unique_ptr<ListaParesSegmentos> windowList_;
  ListaParesSegmentos workList_;
  int minutiaSlots_;
  int lengthCount_;  // D, the frame diagonal
  ProbeTables tables_;
  std::unique_ptr<OvGrafoCorrespondencias> graph_;
  OvMaquinaVirtualBase* platform_;
  uint8_t* probeMinutiaCounts_ = nullptr;
  uint8_t* referenceMinutiaCounts_ = nullptr;
  int16_t* segmentValues_ = nullptr;
};
