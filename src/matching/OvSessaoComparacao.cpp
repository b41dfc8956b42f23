/*
 * Turns template buffers into a match code: the buffers are read into two work templates, the
 * matcher scores them, and a score below the threshold gets a second chance through ridge
 * refinement. A verification does this in one call, while an identification prepares the probe
 * once and then takes candidates one at a time. Both share the work templates, the matcher and its
 * result block, so each new comparison replaces what the previous one left for display. The block
 * of an identification is exported on demand, which works only while the work templates still hold
 * the compared pair.
 */
#include "matching/OvSessaoComparacao.h"

#include <algorithm>

#include "matching/OvComparadorCristas.h"
#include "matching/OvIdentificadorV1.h"
#include "matching/OvMapaCristas.h"
#include "platform/OvMaquinaVirtualIT.h"
#include "templates/OvTemplate.h"

namespace {

constexpr int kAllPairsLimit = 1024;
// A segment pair adds at most two correspondences, so this limit is not reached before 2048
// segment pairs.
constexpr int kListPairsLimit = 4096;

}  // namespace

OvSessaoComparacao::OvSessaoComparacao(const ParametrosComparacao* identify,
                                       const ParametrosComparacao* verify,
                                       const TemplateLimits* limits, int arenaKiB)
    : identifyParams_(identify ? *identify : ParametrosComparacao::identificationDefaults()),
      verifyParams_(verify ? *verify : ParametrosComparacao::verificationDefaults()),
      limits_(limits ? *limits : TemplateLimits()) {
  // Made before the matcher, which receives it as a raw pointer; the destructor releases the two
  // in the opposite order.
  platform_ = std::make_unique<OvMaquinaVirtualIT>(arenaKiB > 0 ? arenaKiB * 1024
                                                                : kDefaultArenaBytes);
  matcher_ = std::make_unique<OvIdentificadorV1>(platform_.get(), nullptr, identifyParams_, limits_);
  // The work templates read in the frame every export reads in, so whatever
  // a conversion writes can be compared; the matcher keeps the engine's frame.
  const TemplateLimits reading{kReadingFrameSide, kReadingFrameSide, limits_.maxMinutiae,
                               limits_.maxEdges};
  probe_ = std::make_unique<OvTemplate>(&reading);
  candidate_ = std::make_unique<OvTemplate>(&reading);
}

OvSessaoComparacao::~OvSessaoComparacao() {
  probe_.reset();
  candidate_.reset();
  matcher_.reset();  // returns its blocks to the platform's arena
  platform_.reset();
  ridgeMap_.reset();
}

const OvIdentificaLog& OvSessaoComparacao::identifyLog() const { return matcher_->identifyLog(); }
const OvVerificaLog& OvSessaoComparacao::verifyLog() const { return matcher_->verifyLog(); }

void OvSessaoComparacao::defineParametrosIdentificacao(const ParametrosComparacao* params) {
  // Null leaves the record as it is, unlike in the constructor, where it selects the defaults.
  if (params) identifyParams_ = *params;
}

void OvSessaoComparacao::defineParametrosVerificacao(const ParametrosComparacao* params) {
  if (params) verifyParams_ = *params;
}

int OvSessaoComparacao::verifica(const unsigned char* query, const unsigned char* reference,
                                 int* score) {
  probePrepared_ = 0;  // a verification ends an identification run
  ridgeBonus_ = 0;
  *score = 0;
  // Has to run before the buffers are read and before lastResult_ is cleared: it uses that pointer
  // to tell an exported graph from a pending one.
  dropPendingExport();
  // The reference is read first, and when it is refused the query is not read at all; both cases
  // give -1.
  if (!candidate_->deserializa(reference) || !probe_->deserializa(query)) return -1;
  lastResult_ = nullptr;
  int result;
  try {
    matcher_->defineParametros(verifyParams_);
    matcher_->preparaTemplate(*probe_, verifyParams_.maxRotation(), true);
    result = matcher_->identificaImpressao(*probe_, *candidate_, verifyParams_.maxRotation());
  } catch (...) {
    // The score stays 0 here, since it is stored only after the matcher returns.
    return -7;
  }
  *score = result;
  if (result >= verifyParams_.threshold()) return 2;
  return refine(verifyParams_, result, score, true);
}

int OvSessaoComparacao::preparaIdentificacao(const unsigned char* query) {
  // Whatever happens next, the tables no longer describe the probe template.
  probePrepared_ = 0;
  dropPendingExport();
  if (!probe_->deserializa(query)) return -5;
  try {
    matcher_->defineParametros(identifyParams_);
    matcher_->preparaTemplate(*probe_, identifyParams_.maxRotation(), false);
  } catch (...) {
    return -7;
  }
  // Set only once the tables are complete, so a failed preparation makes identifica answer -107.
  probePrepared_ = 1;
  return 1;
}

int OvSessaoComparacao::identifica(const unsigned char* candidate, int* score) {
  ridgeBonus_ = 0;
  *score = 0;
  // Tested before anything is dropped, so a call without a prepared probe leaves the last result
  // available. Later failures do not clear the flag: after -1 or -7 the next candidate can still
  // be compared with the same probe.
  if (!probePrepared_) return -107;
  dropPendingExport();
  if (!candidate_->deserializa(candidate)) return -1;
  lastResult_ = nullptr;
  int result;
  try {
    // The matcher keeps the parameters of the preparation: a new maximum
    // rotation waits for the next one, while the threshold below is the
    // engine's own and applies at once.
    matcher_->identificaImpressaoUnica(*probe_, *candidate_, identifyParams_.maxRotation());
    result = matcher_->identifyLog().score;
  } catch (...) {
    return -7;
  }
  *score = result;
  if (result >= identifyParams_.threshold()) return 2;
  return refine(identifyParams_, result, score, false);
}

// When the graph has been exported it stays set, because identificationBlock takes a null graph to
// mean that there is no result.
void OvSessaoComparacao::dropPendingExport() {
  // The graph of the last identification names minutiae of the work
  // templates; once they are read over it can no longer be exported.
  if (!lastResult_) matcher_->identifyLog().graph = nullptr;
}

ResultadoComparacao* OvSessaoComparacao::resultadoVerificacao() {
  lastResult_ = &matcher_->result();
  exported_ = matcher_->lastExport();
  return lastResult_;
}

// Exports once per comparison: the first call fills lastResult_ and exported_, later calls return
// the same block until the next comparison clears the pointer. The block belongs to the matcher.
ResultadoComparacao* OvSessaoComparacao::identificationBlock() const {
  if (!matcher_->identifyLog().graph) return nullptr;
  if (!lastResult_) {
    exported_ = matcher_->exportGraph(*probe_, *candidate_);
    lastResult_ = &matcher_->result();
  }
  return lastResult_;
}

ResultadoComparacao* OvSessaoComparacao::resultadoIdentificacao() { return identificationBlock(); }

MatchedPairs OvSessaoComparacao::matchedPairs(MatchOperation operation) const {
  MatchedPairs pairs;
  const OvResultadosLog* log = nullptr;
  if (operation == MatchOperation::kVerification) {
    log = &matcher_->verifyLog();
    lastResult_ = &matcher_->result();
    exported_ = matcher_->lastExport();
  } else if (operation == MatchOperation::kIdentification) {
    // Also sets lastResult_ and exported_, which the lines below read.
    if (!identificationBlock()) return pairs;
    log = &matcher_->identifyLog();
  } else {
    return pairs;
  }
  pairs.block = lastResult_->values;
  // The log may count more pairs than the export wrote; 30 matched with 25 written gives 25, so
  // readers stay within the filled elements.
  pairs.minutiae = std::min(log->matchedMinutiae, exported_.minutiae);
  pairs.segments = std::min(log->matchedSegments, exported_.segments);
  return pairs;
}

int OvSessaoComparacao::refine(const ParametrosComparacao& params, int score, int* scoreOut,
                               bool verification) {
  int count = 0;
  // A score at or below the gate is not rejected: it goes on to the size rules below. With p0 =
  // 10, a score of 11 takes this branch and 10 the other.
  if (params.refinementGate() > 0 && score > params.refinementGate()) {
    // The matched minutiae of the comparison itself.
    const ResultadoComparacao* block =
        verification ? resultadoVerificacao() : resultadoIdentificacao();
    const OvResultadosLog& log = verification
                                     ? static_cast<const OvResultadosLog&>(matcher_->verifyLog())
                                     : static_cast<const OvResultadosLog&>(matcher_->identifyLog());
    ResultadoComparacao& candidates = refinementBlock();
    if (block) {
      count = std::min(log.matchedMinutiae, exported_.minutiae);
      // Copied because bonusCristas reads its candidates from the refinement block whichever
      // source filled it.
      std::copy(block->values, block->values + ResultadoComparacao::kSize, candidates.values);
    }
  } else {
    // The rules are tried in order and the first that fits wins: with p1 = 30 and p2 = 60, a
    // smaller count of 40 uses the segment list. With p1 to p3 at 0, any two templates that have
    // minutiae end at the return of 0, and the score stays unrefined.
    const int m = std::min(probe_->minutiaCount(), candidate_->minutiaCount());
    if (m <= params.refineFromAllPairsUpTo())
      count = todosParesMinucias();
    else if (m <= params.refineFromListUpTo())
      count = paresMinuciasDaLista();
    else if (m <= params.refineFromGraphUpTo())
      count = paresMinuciasDoGrafo();
    else
      return 0;
    if (count == 0) return 0;
  }
  // The map takes the height first. One grid serves both templates in turn, and both must be
  // prepared before bonusCristas compares their ridge lines.
  if (!ridgeMap_) ridgeMap_ = std::make_unique<OvMapaCristas>(limits_.maxHeight, limits_.maxWidth);
  ridgeMap_->preparaTemplate(*probe_);
  ridgeMap_->preparaTemplate(*candidate_);
  const int bonus = bonusCristas(count);
  ridgeBonus_ = bonus;
  *scoreOut = score + bonus;
  // The bonus is at least 0, so refinement cannot lower a score. The total must exceed the
  // threshold: at 45, a score of 44 with a bonus of 1 gives 0, and with a bonus of 2 a match.
  return score + bonus > params.threshold() ? 2 : 0;
}

ResultadoComparacao& OvSessaoComparacao::refinementBlock() {
  if (!refinementCandidates_) refinementCandidates_ = std::make_unique<ResultadoComparacao>();
  return *refinementCandidates_;
}

bool OvSessaoComparacao::addCandidate(int& count, int probeMinutia, int referenceMinutia,
                                      int limit) {
  // Fullness is tested before duplicates, so a full block answers false even for a pair it already
  // holds. A duplicate in a block with room answers true and leaves the count alone, which lets
  // the callers carry on.
  if (count >= limit) return false;
  int32_t* probes = refinementBlock().probeMinutiae();
  int32_t* references = refinementBlock().referenceMinutiae();
  for (int i = 0; i < count; ++i)
    if (probes[i] == probeMinutia && references[i] == referenceMinutia) return true;
  probes[count] = probeMinutia;
  references[count] = referenceMinutia;
  ++count;
  return true;
}

// Probe minutiae vary slowest, so the limit cuts off the last ones: with 40 minutiae on each side,
// probes 0 to 24 give 1000 pairs, probe 25 gives the remaining 24, and later probes get none.
int OvSessaoComparacao::todosParesMinucias() {
  int count = 0;
  for (int j = 0; j < probe_->minutiaCount(); ++j)
    for (int k = 0; k < candidate_->minutiaCount(); ++k)
      if (!addCandidate(count, j, k, kAllPairsLimit)) return count;
  return count;
}

int OvSessaoComparacao::paresMinuciasDaLista() {
  const ListaParesSegmentos& list = matcher_->mainList();
  int count = 0;
  for (int i = 0; i < list.count(); ++i) {
    // Inverted pairs cross their ends: probe edge (3, 7) with reference edge (5, 9) gives 3-9 and
    // 7-5. Segments that share a minutia can repeat a correspondence, which addCandidate skips.
    const PairEnds e = pair_ends(list[i], probe_->edge(list[i].probeSegment),
                                 candidate_->edge(list[i].referenceSegment));
    if (!addCandidate(count, e.probeA, e.referenceA, kListPairsLimit)) break;
    if (!addCandidate(count, e.probeB, e.referenceB, kListPairsLimit)) break;
  }
  return count;
}

int OvSessaoComparacao::paresMinuciasDoGrafo() {
  // A local log keeps the session's verification log unchanged; it is not published, so it needs
  // no platform object.
  OvVerificaLog log(nullptr);
  matcher_->calculaPontuacao(*probe_, *candidate_, matcher_->mainList(), log);
  const ExportedPairs written =
      matcher_->graph().exportaResultado(refinementBlock(), *probe_, *candidate_);
  return std::min(log.matchedMinutiae, written.minutiae);
}

int OvSessaoComparacao::bonusCristas(int count) {
  OvComparadorCristas comparer(*probe_, *candidate_);
  const ResultadoComparacao& candidates = refinementBlock();
  int bonus = 0;
  for (int i = 0; i < count; ++i) {
    ResultadoCristas result;
    // Each candidate is tried alone with a fresh result, and only its first attempt counts. For
    // example, 200 agreeing and 40 disagreeing neighbours give 160 / 40 = 4, and one line split in
    // two lowers that to 2.
    comparer.compara(result, candidates.probeMinutiae() + i, candidates.referenceMinutiae() + i, 1);
    bonus = std::max(bonus, result.attempts[0].ridgeBonus());
  }
  return bonus;
}
