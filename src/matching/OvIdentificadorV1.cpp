/*
 * Compares two minutiae templates by pairing their segments and searching for the rotation and
 * translation most pairs agree on. geraPares fills the main list and a rotation histogram from the
 * probe tables, so preparaTemplate must have run for the same probe. Filters then thin a working
 * list by connectivity, rotation and translation, and calculaPontuacao turns the survivors into a
 * graph and a score. Lists, histograms, counters, graph and result block are members shared by the
 * comparisons, so one object cannot run two comparisons at once.
 */
#include "matching/OvIdentificadorV1.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "matching/ArenaArrays.h"
#include "matching/OvRelatorErros.h"
#include "platform/OvMaquinaVirtualBase.h"
#include "templates/GeometryMath.h"
#include "templates/OvTemplate.h"

namespace {

constexpr int kMinutiaSlots = 255;  // the most minutiae a stored template holds
// Sizes the pair lists: 200 segment columns ask for 200 * 50 = 10000 pairs.
constexpr int kPairsPerSegment = 50;
constexpr int kPeakCandidates = 3;

// Truncated diagonal of the frame, at least 1 so that tables sized by it are not empty; negative
// limits count as 0. A 300 by 400 frame gives 500.
int frame_diagonal(const TemplateLimits& limits) {
  const double w = std::max(0, limits.maxWidth), h = std::max(0, limits.maxHeight);
  return std::max(1, static_cast<int>(std::sqrt(w * w + h * h)));
}

int segment_columns(const TemplateLimits& limits) {
  // Segment indices are kept in 16 bits.
  return std::clamp(limits.maxEdges, 1, 32767);
}

// The saturating 8-bit connectivity counters.
void count_up(uint8_t& c) {
  // Staying at 255 keeps a crowded minutia from wrapping to 0 and looking isolated.
  if (c != 255) ++c;
}
// Stops at 0, since a wrap to 255 would make an isolated minutia look well supported.
void count_down(uint8_t& c) {
  if (c != 0) --c;
}

}  // namespace

// Both angles index the table directly, so they must already lie in 0 to 359; the filters pass
// them through positive_modulo first.
int OvIdentificadorV1::rotationDifference(int a, int b) {
  struct Table {
    int16_t values[360][360];
    Table() {
      for (int i = 0; i < 360; ++i)
        for (int j = 0; j < 360; ++j) values[i][j] = static_cast<int16_t>(circular_difference(i, j));
    }
  };
  // Built on the first call; C++ makes concurrent first callers wait until it is complete. It
  // takes 360 * 360 * 2 = 259200 bytes of static storage.
  static const Table table;  // read-only, shared by every matcher
  return table.values[a][b];
}

OvIdentificadorV1::OvIdentificadorV1(OvMaquinaVirtualBase* platform, OvRelatorErros* reporter,
                                     const ParametrosComparacao& params,
                                     const TemplateLimits& limits)
    : reporter_(reporter),
      params_(params),
      limits_(limits),
      savedParams_(params),
      verifyLog_(platform),
      identifyLog_(platform),
      latentLog_(platform),
      translationHistogram_(limits.maxWidth, limits.maxHeight),
      mainList_(segment_columns(limits) * kPairsPerSegment),
      workList_(segment_columns(limits) * kPairsPerSegment),
      minutiaSlots_(std::max(kMinutiaSlots, limits.maxMinutiae)),
      lengthCount_(frame_diagonal(limits)),
      tables_(segment_columns(limits), lengthCount_),
      platform_(platform) {
  // Built before the try block because its constructor can throw, and at that point none of the
  // three arrays below is held.
  graph_ = std::make_unique<OvGrafoCorrespondencias>(OvGrafoCorrespondencias::Capacities{},
                                                     platform_, limits_, minutiaSlots_);
  try {
    probeMinutiaCounts_ = take_arena_array<uint8_t>(*platform_, minutiaSlots_);
    referenceMinutiaCounts_ = take_arena_array<uint8_t>(*platform_, minutiaSlots_);
    segmentValues_ = take_arena_array<int16_t>(*platform_, tables_.columns());
  } catch (...) {
    // A constructor that throws runs no destructor, so the arrays already taken go back here.
    // segmentValues_ is taken last, so it is never held at this point.
    return_arena_array(*platform_, referenceMinutiaCounts_, minutiaSlots_);
    return_arena_array(*platform_, probeMinutiaCounts_, minutiaSlots_);
    throw;
  }
  mainList_.setRotationWindows(params_.rotationPeakMinimum(), 8, params_.rotationTolerance());
}

// Returns each array with the count it was taken with. The platform must still be alive, so it has
// to outlive the matcher.
OvIdentificadorV1::~OvIdentificadorV1() {
  return_arena_array(*platform_, probeMinutiaCounts_, minutiaSlots_);
  return_arena_array(*platform_, referenceMinutiaCounts_, minutiaSlots_);
  return_arena_array(*platform_, segmentValues_, tables_.columns());
}

// Changes only params_. The probe tables receive the new values at the next preparaTemplate, and
// savedParams_ still holds the set that restauraParametros brings back.
void OvIdentificadorV1::defineParametros(const ParametrosComparacao& params) { params_ = params; }

void OvIdentificadorV1::obtemParametros(ParametrosComparacao* out) const {
  if (out) *out = params_;
}

// Converts a score into a number of segments: 100 with segment weight 4 gives 25, and weight 0
// uses the value itself to avoid dividing by zero. Only one set is saved, so a second call before
// restauraParametros makes the already adjusted parameters the ones restored.
int OvIdentificadorV1::ajustaLimiares(int value) {
  savedParams_ = params_;
  const int threshold = params_.segmentWeight() != 0 ? value / params_.segmentWeight() : value;
  params_.setPeakMinimums(threshold);
  return threshold;
}

void OvIdentificadorV1::restauraParametros() { params_ = savedParams_; }

void OvIdentificadorV1::preparaTemplate(const OvTemplate& probe, int maxRotation,
                                        bool verification) {
  tables_.prepare(probe, maxRotation, verification, params_, minutiaSlots_);
}

// Keeps table and counter indices in range: the ends must be two different minutiae below the
// count, and a length must be below lengthCount_. A refused segment never enters the main list, so
// the filters use reference ends without checking them again.
bool OvIdentificadorV1::usableReference(const OvTemplate& reference, int i) const {
  const TemplateEdge& e = reference.edge(i);
  const int minutiae = std::min(reference.minutiaCount(), minutiaSlots_);
  return e.a < minutiae && e.b < minutiae && e.a != e.b && e.angle >= 0 &&
         e.angle < ProbeTables::kDirections && e.length >= 0 && e.length < lengthCount_;
}

// Tests a reference segment against whole words of probe segments by combining bit rows, then
// inserts the survivors as direct or inverted pairs. The unnamed probe argument is not read, as
// the probe acts through tables_. The histogram is cleared here but the main list is not: the
// caller must have emptied it.
void OvIdentificadorV1::geraPares(HistogramaRotacao& histogram, const OvTemplate&,
                                  const OvTemplate& reference) {
  using Word = ProbeTables::Word;
  constexpr int kBits = ProbeTables::kWordBits;
  histogram.limpa();
  // The cap keeps i inside segmentValues_, which the connectivity filter indexes by reference
  // segment.
  const int segments = std::min(reference.edgeCount(), tables_.columns());
  const int a = tables_.maxRotation();
  const TemplateMinutia* minutiae = reference.minutiae();
  for (int i = 0; i < segments; ++i) {
    if (!usableReference(reference, i)) continue;
    const TemplateEdge& e = reference.edge(i);
    // Inclusive bounds of the probe columns to test for this length; start above end means there
    // are none.
    const ProbeTables::Interval range = tables_.interval(e.length);
    if (range.start > range.end) continue;
    const int k = e.angle;
    // Angle of each end minutia relative to the segment, with the direction reversed at the second
    // end, hence the 180. For k = 350 and end angles 10 and 200, r1 is -340 modulo 360 = 20 and r2
    // is -330 modulo 360 = 30.
    const int r1 = positive_modulo(minutiae[e.a].angle - k, 360);
    const int r2 = positive_modulo(minutiae[e.b].angle - k - 180, 360);
    const Word* ridge = tables_.ridgeRow(ProbeTables::ridgeRowOf(e.flag));
    const Word* first1 = tables_.firstEndRow(r1);
    const Word* second2 = tables_.secondEndRow(r2);
    // The same two angles with the ends exchanged, for a probe segment that runs the opposite way.
    const Word* first2 = tables_.firstEndRow(r2);
    const Word* second1 = tables_.secondEndRow(r1);
    // The window tests for 64 probe segments at a time: most fail them, and
    // the survivors are visited in column order.
    const int lastWord = range.end / kBits;
    for (int w = range.start / kBits; w <= lastWord; ++w) {
      Word inRange = ~Word{0};
      // Cuts off columns outside the interval. For columns 70 to 130, word 1 loses its lowest 6
      // bits and word 2 keeps only bits 0 to 2; an interval inside one word gets both cuts.
      if (w == range.start / kBits) inRange &= ~Word{0} << (range.start % kBits);
      if (w == lastWord) inRange &= ~Word{0} >> (kBits - 1 - range.end % kBits);
      const Word directEnds = ridge[w] & first1[w] & second2[w] & inRange;
      const Word invertedEnds = ridge[w] & first2[w] & second1[w] & inRange;
      // any & (any - 1) clears the lowest set bit, so each surviving column is visited once. The
      // loop ends at zero, a value for which __builtin_ctzll is undefined.
      for (Word any = directEnds | invertedEnds; any != 0; any &= any - 1) {
        const int bit = __builtin_ctzll(any);
        const int j = w * kBits + bit;
        const int u = tables_.direction(j);
        // A segment pair is direct when both tests pass: the list refuses the
        // repeat of its last pair.
        const int16_t direct = ProbeTables::directRotationOf(u, k, a);
        if ((directEnds >> bit & 1) && direct != ProbeTables::kEmpty) {
          // A vote is cast only for a pair the list accepted. The connectivity filter later
          // removes votes pair by pair, so list and histogram must agree.
          if (mainList_.insere(j, i, false, direct)) histogram.adiciona(direct);
          continue;
        }
        const int16_t inverted = ProbeTables::invertedRotationOf(u, k, a);
        if ((invertedEnds >> bit & 1) && inverted != ProbeTables::kEmpty) {
          if (mainList_.insere(j, i, true, inverted)) histogram.adiciona(inverted);
        }
      }
    }
  }
}

// The test is strict: a weighted sum equal to the minimum is not a peak. n chooses which candidate
// peak to look for, starting at 0.
bool OvIdentificadorV1::picoRotacao(HistogramaRotacao& histogram, PicoTransformacao& peak,
                                    int n) const {
  int rawBin = 0, weightedSum = -1;
  histogram.procuraPico(peak, rawBin, weightedSum, n);
  return weightedSum > params_.rotationPeakMinimum();
}

// Passes only tx and ty to the search, so the rotation found earlier stays in peak.
bool OvIdentificadorV1::picoTranslacao(const HistogramaTranslacao& histogram,
                                       PicoTransformacao& peak) const {
  int rawBin = 0, weightedSum = -1;
  histogram.procuraPico(peak.tx, peak.ty, rawBin, weightedSum);
  return weightedSum > params_.translationPeakMinimum();
}

PairEnds OvIdentificadorV1::pairEnds(const ParSegmentos& pair, const OvTemplate& probe,
                                     const OvTemplate& reference) {
  return pair_ends(pair, probe.edge(pair.probeSegment), reference.edge(pair.referenceSegment));
}

// Removes pairs that no other pair supports at their minutiae. It counts the pairs at each minutia
// on both sides, lets isolated pairs withdraw their counts, then values every pair again and drops
// those without support. onRemove runs for each dropped pair so that the caller can take back its
// vote.
template <typename OnRemove>
int OvIdentificadorV1::connectivityFilter(ListaParesSegmentos& list, const OvTemplate& probe,
                                          const OvTemplate& reference, OnRemove onRemove) {
  uint8_t* cp = probeMinutiaCounts_;
  uint8_t* cr = referenceMinutiaCounts_;
  std::memset(cp, 0, minutiaSlots_);
  std::memset(cr, 0, minutiaSlots_);
  std::memset(segmentValues_, 0, sizeof(int16_t) * tables_.columns());
  // An end is worth the smaller of its probe and reference counts, and the 2 takes out the pair's
  // own count at both ends. Counts 3 and 2 at one end and 1 and 4 at the other give 2 + 1 - 2 = 1.
  auto value = [&](const PairEnds& e) {
    return std::min(cp[e.probeA], cr[e.referenceA]) + std::min(cp[e.probeB], cr[e.referenceB]) - 2;
  };

  for (int i = 0; i < list.count(); ++i) {
    const PairEnds e = pairEnds(list[i], probe, reference);
    count_up(cp[e.probeA]);
    count_up(cr[e.referenceA]);
    count_up(cp[e.probeB]);
    count_up(cr[e.referenceB]);
  }
  for (int i = 0; i < list.count(); ++i) {
    // The slot belongs to the reference segment: when several pairs share one, the last in the
    // list sets the value that the next loop reads for all of them.
    segmentValues_[list[i].referenceSegment] =
        static_cast<int16_t>(value(pairEnds(list[i], probe, reference)));
  }
  // Pairs joined to no other pair stop supporting the ones they touch.
  for (int i = 0; i < list.count(); ++i) {
    // Reads the values stored before any withdrawal. Computing them afresh here would make the
    // outcome depend on list order.
    if (segmentValues_[list[i].referenceSegment] != 0) continue;
    const PairEnds e = pairEnds(list[i], probe, reference);
    count_down(cp[e.probeA]);
    count_down(cr[e.referenceA]);
    count_down(cp[e.probeB]);
    count_down(cr[e.referenceB]);
  }
  return list.removeWhere([&](const ParSegmentos& pair) {
    // The counters no longer change during removal, so one drop does not trigger another. An
    // isolated pair that had count 1 everywhere now reads 0 + 0 - 2 = -2.
    const int v = value(pairEnds(pair, probe, reference));
    segmentValues_[pair.referenceSegment] = static_cast<int16_t>(v);
    // A pair that took its counts back reads below 0: it is as alone as one
    // that reads 0.
    if (v > 0) return false;
    onRemove(pair);
    return true;
  });
}

int OvIdentificadorV1::filtraConexao(ListaParesSegmentos& list, const OvTemplate& probe,
                                     const OvTemplate& reference) {
  return connectivityFilter(list, probe, reference, [](const ParSegmentos&) {});
}

// The histogram must hold one vote for each pair in the list, at that pair's rotation, or the
// removals would take out votes of others.
int OvIdentificadorV1::filtraConexaoRotacao(HistogramaRotacao& histogram,
                                            ListaParesSegmentos& list, const OvTemplate& probe,
                                            const OvTemplate& reference) {
  return connectivityFilter(list, probe, reference,
                            [&](const ParSegmentos& pair) { histogram.remove(pair.rotation); });
}

// Must follow filtraTransformacao, which stores the tx and ty used here to find the vote.
int OvIdentificadorV1::filtraConexaoTranslacao(HistogramaTranslacao& histogram,
                                               ListaParesSegmentos& list, const OvTemplate& probe,
                                               const OvTemplate& reference) {
  return connectivityFilter(list, probe, reference,
                            [&](const ParSegmentos& pair) { histogram.remove(pair.tx, pair.ty); });
}

// Does the same with the votes held in the accumulator, so the pairs need rotation, tx and ty by
// now.
int OvIdentificadorV1::filtraConexaoAcumulador(ListaParesSegmentos& list, const OvTemplate& probe,
                                               const OvTemplate& reference) {
  AcumuladorTransformacao& votes = accumulator();
  return connectivityFilter(list, probe, reference, [&](const ParSegmentos& pair) {
    votes.remove(pair.rotation, pair.tx, pair.ty);
  });
}

// Measures around the circle: with a tolerance of 10, a pair at 355 stays for a peak at 3, since
// they are 8 apart. A difference equal to the tolerance also stays.
int OvIdentificadorV1::filtraRotacao(ListaParesSegmentos& list, int rotation) const {
  const int a = positive_modulo(rotation, 360);
  return list.removeWhere([&](const ParSegmentos& pair) {
    return std::abs(rotationDifference(positive_modulo(pair.rotation, 360), a)) >
           params_.rotationTolerance();
  });
}

// Gives each pair the translation left over once the reference is rotated about the frame centre,
// and drops pairs that lie too far. The histogram is rebuilt from the pairs kept, so it matches
// the list for filtraConexaoTranslacao.
int OvIdentificadorV1::filtraTransformacao(HistogramaTranslacao& histogram,
                                           ListaParesSegmentos& list, int rotation,
                                           const OvTemplate& probe,
                                           const OvTemplate& reference) const {
  histogram.limpa();
  // Fixed-point factors scaled by 256; the shifts by 8 below remove the scale. At 45 degrees both
  // are 181.
  const int c = static_cast<int>(256 * platform_->cosseno(static_cast<int16_t>(rotation)));
  const int s = static_cast<int>(256 * platform_->seno(static_cast<int16_t>(rotation)));
  const int cx = limits_.maxWidth / 2, cy = limits_.maxHeight / 2;
  const TemplateMinutia* pm = probe.minutiae();
  const TemplateMinutia* rm = reference.minutiae();
  return list.removeWhere([&](ParSegmentos& pair) {
    const TemplateEdge& p = probe.edge(pair.probeSegment);
    const TemplateEdge& r = reference.edge(pair.referenceSegment);
    int rx = 0, ry = 0;  // sum of the two rotated reference ends
    for (const int end : {static_cast<int>(r.a), static_cast<int>(r.b)}) {
      // With c = s = 181, an end 100 to the right of the centre lands at offsets 18100 >> 8 = 70
      // and -18100 >> 8 = -71.
      const int dx = rm[end].x - cx, dy = rm[end].y - cy;
      // >> on a negative value rounds toward minus infinity, as intended.
      rx += cx + ((dx * c + dy * s) >> 8);
      ry += cy + ((dy * c - dx * s) >> 8);
    }
    // Distance between the two segment midpoints. Summing both ends makes their order irrelevant,
    // so inverted pairs need no case of their own. Probe ends at x 100 and 140 against a rotated
    // sum of 200 give 20.
    const int tx = (pm[p.a].x + pm[p.b].x - rx) / 2;
    const int ty = (pm[p.a].y + pm[p.b].y - ry) / 2;
    // The squares are summed in 64 bits to avoid overflow, and the range tests guard the narrowing
    // to 16 bits below. A distance equal to the bound is already too far.
    const int64_t distance = int64_t{tx} * tx + int64_t{ty} * ty;
    if (distance >= params_.translationBoundSquared() || tx < INT16_MIN || tx > INT16_MAX ||
        ty < INT16_MIN || ty > INT16_MAX)
      return true;
    // Written into the list entry itself, since the lambda takes the pair by reference; the later
    // translation filters read it.
    pair.tx = static_cast<int16_t>(tx);
    pair.ty = static_cast<int16_t>(ty);
    histogram.adiciona(tx, ty);
    return false;
  });
}

// Keeps the pairs inside a disc around the peak, edge included: with a squared tolerance of 25, an
// offset of (3, 4) stays and (4, 4), at 32, goes.
int OvIdentificadorV1::filtraTranslacao(ListaParesSegmentos& list,
                                        const PicoTransformacao& peak) const {
  return list.removeWhere([&](const ParSegmentos& pair) {
    const int dx = pair.tx - peak.tx, dy = pair.ty - peak.ty;
    return int64_t{dx} * dx + int64_t{dy} * dy > params_.translationToleranceSquared();
  });
}

// Applies the rotation and translation tests in one pass, for a peak that carries both, such as
// picoAcumulador finds.
int OvIdentificadorV1::filtraTranslacaoRotacao(ListaParesSegmentos& list,
                                               const PicoTransformacao& peak) const {
  const int peakRotation = positive_modulo(peak.rotation, 360);
  return list.removeWhere([&](const ParSegmentos& pair) {
    const int dr = std::abs(rotationDifference(positive_modulo(pair.rotation, 360), peakRotation));
    const int dx = pair.tx - peak.tx, dy = pair.ty - peak.ty;
    return dr > params_.rotationTolerance() ||
           int64_t{dx} * dx + int64_t{dy} * dy > params_.translationToleranceSquared();
  });
}

// Rotation and translation come from one search, and its sum is held against the translation
// minimum.
bool OvIdentificadorV1::picoAcumulador(PicoTransformacao& peak) {
  int rawBin = 0, weightedSum = -1;
  accumulator().procuraPico(peak, rawBin, weightedSum);
  return weightedSum > params_.translationPeakMinimum();
}

// Sorts the list in place and rebuilds the shared graph from it. The graph steps must keep this
// order, as each works on the state the one before it left. log.graph points at the matcher's own
// graph, so the next scoring changes what the log shows.
int OvIdentificadorV1::calculaPontuacao(const OvTemplate& probe, const OvTemplate& reference,
                                        ListaParesSegmentos& list, OvResultadosLog& log) {
  list.ordena(0);
  OvGrafoCorrespondencias& g = *graph_;
  g.limpa();
  g.constroi(probe, reference, list);
  g.contaApoio();
  g.resolveConflitos();
  g.separaGrafos();
  g.fundeGrafos(probe.minutiae(), reference.minutiae());
  int n = 0, e = 0;
  g.totais(n, e);
  log.matchedMinutiae = n;
  log.matchedSegments = e;
  log.graph = &g;
  const int m = std::min(probe.minutiaCount(), reference.minutiaCount());
  const int64_t weighted =
      int64_t{n} * params_.minutiaWeight() + int64_t{e} * params_.segmentWeight();
  // Negative weighted sums count as 0, then up to 10 points are added for the share of the smaller
  // template that matched. With n = 20, e = 30, weights 1 and 2 and m = 40, the score is 80 + 5 =
  // 85. The 64-bit sum is capped before narrowing.
  const int64_t score = std::max<int64_t>(0, weighted) +
                        (m > 0 ? static_cast<int64_t>(static_cast<double>(n) / m * 10.0) : 0);
  log.score = static_cast<int32_t>(std::min<int64_t>(score, INT32_MAX));
  return log.score;
}

bool OvIdentificadorV1::hasNoSegments(const OvTemplate& probe, const OvTemplate& reference) {
  return probe.minutiaCount() == 0 || probe.edgeCount() == 0 || reference.minutiaCount() == 0 ||
         reference.edgeCount() == 0;
}

// Tells the reporter, if there is one, about the empty template. The window comparisons call
// hasNoSegments directly and return 0 silently.
bool OvIdentificadorV1::emptyTemplates(const OvTemplate& probe, const OvTemplate& reference,
                                       const char* method) const {
  const bool empty = hasNoSegments(probe, reference);
  if (empty && reporter_) reporter_->relataErro("OvIdentificadorV1", method, "Template nulo");
  return empty;
}

// Tries up to three rotation peaks over one set of generated pairs and keeps the best score. The
// result block and lastExport_ are written only when a candidate beats the best so far, so a
// return of 0 means this call exported nothing.
int OvIdentificadorV1::identificaImpressao(const OvTemplate& probe, const OvTemplate& reference,
                                           int) {
  verifyLog_.matchedMinutiae = verifyLog_.matchedSegments = verifyLog_.score = 0;
  verifyLog_.rotation = verifyLog_.tx = verifyLog_.ty = 0;
  if (emptyTemplates(probe, reference, "identificaImpressao")) return 0;

  mainList_.limpa();
  identifyLog_.limpa();
  translationHistogram_.reset();
  geraPares(rotationHistogram_, probe, reference);

  int scores[kPeakCandidates] = {};
  PicoTransformacao peaks[kPeakCandidates];
  int best = 0;
  for (int n = 0; n < kPeakCandidates; ++n) {
    PicoTransformacao& peak = peaks[n];
    // The filters consume the working copies; the main list and its histogram stay as generated,
    // so every candidate starts from the same pairs.
    mainList_.copia(workList_);
    rotationHistogram_.copia(candidateHistogram_);
    identifyLog_.limpa();
    identifyLog_.initialListSize = workList_.count();
    identifyLog_.removedConnection1 =
        filtraConexaoRotacao(candidateHistogram_, workList_, probe, reference);
    // A candidate given up here keeps its 0 in scores, and the next one is tried.
    if (!picoRotacao(candidateHistogram_, peak, n)) continue;
    identifyLog_.removedRotation = filtraRotacao(workList_, peak.rotation);
    identifyLog_.removedHistTrans =
        filtraTransformacao(translationHistogram_, workList_, peak.rotation, probe, reference);
    identifyLog_.removedConnection2 =
        filtraConexaoTranslacao(translationHistogram_, workList_, probe, reference);
    if (!picoTranslacao(translationHistogram_, peak)) continue;

    int score = 0;
    // Tested again after the two filters, which can take the list below the minimum.
    if (workList_.count() >= params_.minimumPairs()) {
      identifyLog_.removedTranslation = filtraTranslacao(workList_, peak);
      identifyLog_.removedConnection3 = filtraConexao(workList_, probe, reference);
      if (workList_.count() >= params_.minimumPairs())
        score = calculaPontuacao(probe, reference, workList_, identifyLog_);
    }
    scores[n] = score;
    // On a tie the earlier candidate stays. The export cannot wait until the loop ends, because
    // scoring the next candidate overwrites the graph.
    if (score > best) {
      best = score;
      lastExport_ = graph_->exportaResultado(result_, probe, reference);
      verifyLog_.matchedMinutiae = identifyLog_.matchedMinutiae;
      verifyLog_.matchedSegments = identifyLog_.matchedSegments;
      verifyLog_.score = score;
      verifyLog_.rotation = peak.rotation;
      verifyLog_.tx = peak.tx;
      verifyLog_.ty = peak.ty;
      verifyLog_.graph = graph_.get();
      verifyLog_.removedConnection1 = identifyLog_.removedConnection1;
      verifyLog_.removedRT = identifyLog_.removedRotation + identifyLog_.removedHistTrans +
                             identifyLog_.removedTranslation;
      verifyLog_.removedConnection2 =
          identifyLog_.removedConnection2 + identifyLog_.removedConnection3;
    }
    identifyLog_.rotation = peak.rotation;
    identifyLog_.tx = peak.tx;
    identifyLog_.ty = peak.ty;
    identifyLog_.finalListSize = workList_.count();
  }
  // Each candidate overwrote identifyLog_, so the winner's transformation is put back. The strict
  // test above kept the first of equal scores, and this search finds the same one; when nothing
  // scored, candidate 0 matches at once.
  for (int n = 0; n < kPeakCandidates; ++n) {
    if (scores[n] == best) {
      identifyLog_.rotation = peaks[n].rotation;
      identifyLog_.tx = peaks[n].tx;
      identifyLog_.ty = peaks[n].ty;
      break;
    }
  }
  identifyLog_.score = best;
  return best;
}

// Follows only the first rotation peak, so it filters rotationHistogram_ itself instead of a copy.
// It leaves the result block alone; exportGraph can fill it from the graph while no other scoring
// has replaced that.
int OvIdentificadorV1::identificaImpressaoUnica(const OvTemplate& probe,
                                                const OvTemplate& candidate, int) {
  mainList_.limpa();
  identifyLog_.limpa();
  if (emptyTemplates(probe, candidate, "identificaImpressaoUnica")) return 0;
  translationHistogram_.reset();
  geraPares(rotationHistogram_, probe, candidate);
  mainList_.copia(workList_);
  identifyLog_.initialListSize = workList_.count();

  PicoTransformacao peak;
  identifyLog_.removedConnection1 =
      filtraConexaoRotacao(rotationHistogram_, workList_, probe, candidate);
  if (!picoRotacao(rotationHistogram_, peak, 0)) return 0;
  identifyLog_.removedRotation = filtraRotacao(workList_, peak.rotation);
  identifyLog_.removedHistTrans =
      filtraTransformacao(translationHistogram_, workList_, peak.rotation, probe, candidate);
  identifyLog_.removedConnection2 =
      filtraConexaoTranslacao(translationHistogram_, workList_, probe, candidate);
  if (!picoTranslacao(translationHistogram_, peak)) return 0;

  int score = 0;
  if (workList_.count() >= params_.minimumPairs()) {
    identifyLog_.removedTranslation = filtraTranslacao(workList_, peak);
    identifyLog_.removedConnection3 = filtraConexao(workList_, probe, candidate);
    if (workList_.count() >= params_.minimumPairs())
      score = calculaPontuacao(probe, candidate, workList_, identifyLog_);
  }
  identifyLog_.rotation = peak.rotation;
  identifyLog_.tx = peak.tx;
  identifyLog_.ty = peak.ty;
  identifyLog_.finalListSize = workList_.count();
  return score;
}

// Created on first use, so a matcher that never compares by windows does not pay for it. It has
// the main list's capacity, because a window may hold all of its pairs.
ListaParesSegmentos& OvIdentificadorV1::windowList() {
  if (!windowList_) windowList_ = std::make_unique<ListaParesSegmentos>(mainList_.capacity());
  return *windowList_;
}

// Also created on first use, with the frame size from the limits.
AcumuladorTransformacao& OvIdentificadorV1::accumulator() {
  if (!accumulator_)
    accumulator_ = std::make_unique<AcumuladorTransformacao>(limits_.maxWidth, limits_.maxHeight);
  return *accumulator_;
}

int OvIdentificadorV1::windowComparison(const OvTemplate& probe, const OvTemplate& reference,
                                        OvResultadosLog& log, bool latent) {
  // The window forms generate no pairs, so the main list stays empty.
  mainList_.limpa();
  // Set again on each comparison, because defineParametros and ajustaLimiares change params_
  // without telling the list.
  mainList_.setRotationWindows(params_.rotationPeakMinimum(), 8, params_.rotationTolerance());
  mainList_.ordenaPorRotacao();
  ListaParesSegmentos& window = windowList();
  int best = 0;
  PicoTransformacao peak;
  while (mainList_.proximaJanela(peak, window)) {
    filtraTransformacao(translationHistogram_, window, peak.rotation, probe, reference);
    filtraConexaoTranslacao(translationHistogram_, window, probe, reference);
    if (!picoTranslacao(translationHistogram_, peak) || window.count() < params_.minimumPairs())
      continue;
    filtraTranslacao(window, peak);
    filtraConexao(window, probe, reference);
    const int score = calculaPontuacao(probe, reference, window, log);
    // A latent comparison ranks by the weighted sum alone, without the bonus for template size: 10
    // minutiae and 12 segments with weights 1 and 2 give 34.
    const int value = latent ? log.matchedMinutiae * params_.minutiaWeight() +
                                   log.matchedSegments * params_.segmentWeight()
                             : score;
    if (value > best) {
      best = value;
      log.rotation = peak.rotation;
      log.tx = peak.tx;
      log.ty = peak.ty;
      // Done at once, as the next window reuses the graph. Latent comparisons skip it and leave
      // the export to exportGraph.
      if (!latent) lastExport_ = graph_->exportaResultado(result_, probe, reference);
    }
  }
  // calculaPontuacao left the score of the last window it handled in the log, so the best value
  // replaces it.
  log.score = best;
  return best;
}

int OvIdentificadorV1::verificaImpressao(const OvTemplate& probe, const OvTemplate& reference,
                                         int) {
  verifyLog_.limpa();
  if (hasNoSegments(probe, reference)) return 0;
  return windowComparison(probe, reference, verifyLog_, false);
}

int OvIdentificadorV1::identificaLatente(const OvTemplate& probe, const OvTemplate& reference,
                                         int) {
  latentLog_.limpa();
  if (hasNoSegments(probe, reference)) return 0;
  return windowComparison(probe, reference, latentLog_, true);
}

// Exports the graph as the last scoring left it, so the templates must be the ones of that
// comparison.
ExportedPairs OvIdentificadorV1::exportGraph(const OvTemplate& probe, const OvTemplate& reference) {
  lastExport_ = graph_->exportaResultado(result_, probe, reference);
  return lastExport_;
}
