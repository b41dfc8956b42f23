#include "matching/OvComparadorCristas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "templates/GeometryMath.h"
#include "templates/OvTemplate.h"

namespace {

constexpr int kWalkMinPoints = 13;      // a correspondence on a line of 12 points or fewer is skipped
constexpr int kTestMinPoints = 11;      // lines of 10 points or fewer are not compared
constexpr int kDirectionSpan = 5;       // a line's direction at a point spans 5 points
constexpr int kRareLabel = 5;           // labels carried by at most 5 points are dropped
constexpr int kDriftEvery = 10;         // the drift is checked every tenth step
constexpr int kDriftTolerance = 10;     // squared pixels
constexpr float kNeighbourTolerance = 1.5f;
constexpr int kRunToAppend = 2;         // steps a neighbour pair must last before it is appended
constexpr int kPendingReach = 4;        // a pending correspondence this close is the same
constexpr int kStopMargin = 6;          // a neighbour this near one end only stops the walk
constexpr int kSideAMargin = 5;         // side A ignores neighbours this near an end
constexpr int kEndReach = 6;            // an end index within this of the line's end
constexpr int kOutwardSpan = 10;        // outward direction from 10 points in
constexpr int kJoinSpan = 5;            // the line joining two ends runs from 5 points in
constexpr double kContinuationWindow = 60;

double direction_between(const RidgeLinePoint& from, const RidgeLinePoint& to) {
  return OvComparadorCristas::direcaoVetor(from.x, from.y, to.x, to.y);
}

}  // namespace

// For every entry of the correspondences, the one before it with the same
// two lines; for every pair of lines, its newest entry (open addressing over
// more slots than entries, each slot marked with the attempt that filled
// it, so a new attempt starts empty without clearing them).
class OvComparadorCristas::LinePairIndex {
 public:
  LinePairIndex()
      : slots_(std::make_unique<Slot[]>(kSlots)),
        before_(std::make_unique<int32_t[]>(kCorrespondenceCapacity)) {}

  void clear() {
    if (++attempt_ != 0) return;
    std::fill(slots_.get(), slots_.get() + kSlots, Slot());  // the mark wrapped around
    attempt_ = 1;
  }
  // Records `entry`, the newest of its pair.
  void add(const Correspondencia& c, int entry) {
    Slot& slot = slots_[slotOf(c)];
    if (slot.attempt != attempt_) slot = {key(c), -1, attempt_};
    before_[entry] = slot.newest;
    slot.newest = entry;
  }
  // The newest entry of c's pair, -1 when none.
  int newest(const Correspondencia& c) const {
    const Slot& slot = slots_[slotOf(c)];
    return slot.attempt == attempt_ ? slot.newest : -1;
  }
  int before(int entry) const { return before_[entry]; }

 private:
  static constexpr uint32_t kSlotBits = 14;
  static constexpr uint32_t kSlots = 1u << kSlotBits;
  static_assert(kSlots > kCorrespondenceCapacity, "every entry can name a pair of its own");
  struct Slot {
    uint32_t key = 0;
    int32_t newest = -1;
    uint32_t attempt = 0;
  };

  // Line ids come from 16-bit fields.
  static uint32_t key(const Correspondencia& c) {
    return static_cast<uint32_t>(static_cast<uint16_t>(c.probeLine)) << 16 |
           static_cast<uint16_t>(c.referenceLine);
  }
  // The slot of c's pair, or the free slot where it would go.
  uint32_t slotOf(const Correspondencia& c) const {
    const uint32_t k = key(c);
    for (uint32_t i = (k * 0x9E3779B1u) >> (32 - kSlotBits);; i = (i + 1) & (kSlots - 1))
      if (slots_[i].attempt != attempt_ || slots_[i].key == k) return i;
  }

  std::unique_ptr<Slot[]> slots_;
  std::unique_ptr<int32_t[]> before_;
  uint32_t attempt_ = 1;
};

OvComparadorCristas::OvComparadorCristas(OvTemplate& probe, OvTemplate& reference)
    : correspondences_(std::make_unique<Correspondencia[]>(kCorrespondenceCapacity)),
      pairIndex_(std::make_unique<LinePairIndex>()) {
  probe_.spans = std::make_unique<Trecho[]>(kSpanCapacity);
  reference_.spans = std::make_unique<Trecho[]>(kSpanCapacity);
  borrow(probe_, &probe);
  borrow(reference_, &reference);
}

OvComparadorCristas::~OvComparadorCristas() { restoreProbeSides(); }

void OvComparadorCristas::restoreProbeSides() {
  for (auto line = swappedProbeLines_.rbegin(); line != swappedProbeLines_.rend(); ++line)
    (*line)->swapSides();
  swappedProbeLines_.clear();
}

void OvComparadorCristas::borrow(Side& side, OvTemplate* tpl) {
  side.tpl = tpl;
  side.lineCount = tpl ? tpl->ridgeLineCount() : 0;
  side.pointCount = 0;
  side.spanCount = 0;
  side.labelledIds.clear();
  for (int id = 1; id <= side.lineCount; ++id) {
    side.pointCount += tpl->ridgeLine(id - 1).count();
    side.labelledIds.push_back(id);
  }
  side.labelled.assign(static_cast<size_t>(side.lineCount), 1);
  side.relabelled.assign(static_cast<size_t>(side.lineCount), 1);
  side.labels.resize(static_cast<size_t>(side.lineCount));
  side.labelsCount.assign(static_cast<size_t>(side.lineCount), 0);
}

void OvComparadorCristas::reset() {
  restoreProbeSides();
  resultado_.limpa();
  borrow(probe_, nullptr);
  borrow(reference_, nullptr);
  probeSeeds_ = referenceSeeds_ = nullptr;
  seedCount_ = seedCursor_ = 0;
  correspondenceCount_ = correspondenceCursor_ = 0;
  current_.limpa();
}

RidgeLine* OvComparadorCristas::lineById(bool probe, int id) const {
  return lineOf(probe ? probe_ : reference_, id);
}

RidgeLine* OvComparadorCristas::lineOf(const Side& side, int id) const {
  if (!side.tpl || id < 1 || id > side.lineCount || id > side.tpl->ridgeLineCount()) return nullptr;
  return &side.tpl->ridgeLine(id - 1);
}

RidgeLinePoint* OvComparadorCristas::pointOf(const Side& side, int id, int point) const {
  RidgeLine* line = lineOf(side, id);
  if (!line || point < 0 || point >= line->count()) return nullptr;
  return &line->point(point);
}

// ---- Attempts --------------------------------------------------------------

void OvComparadorCristas::compara(ResultadoCristas& out, const int32_t* probeMinutiae,
                                  const int32_t* referenceMinutiae, int count) {
  probeSeeds_ = probeMinutiae;
  referenceSeeds_ = referenceMinutiae;
  seedCount_ = count;
  seedCursor_ = 0;
  resultado_.limpa();
  int made = 0;
  while (seedCursor_ < seedCount_ && made < ResultadoCristas::kAttempts) {
    tentativa();
    resultado_.attempts[made++].copia(current_);
  }
  resultado_.attemptPairs = made / 2;
  out.copia(resultado_);
}

void OvComparadorCristas::clearLinks(Side& side) {
  for (int id : side.labelledIds) {
    if (RidgeLine* line = lineOf(side, id)) line->clearLinks();
    side.labelled[static_cast<size_t>(id - 1)] = side.relabelled[static_cast<size_t>(id - 1)] = 0;
  }
  side.labelledIds.clear();
}

void OvComparadorCristas::markRelabelled(Side& side, int id) {
  // Only lines that lineOf found get labels.
  const size_t k = static_cast<size_t>(id - 1);
  side.relabelled[k] = 1;
  if (side.labelled[k]) return;
  side.labelled[k] = 1;
  side.labelledIds.push_back(id);
}

void OvComparadorCristas::dropRareLabels(Side& side, int id) {
  RidgeLine* line = lineOf(side, id);
  if (!line || !side.relabelled[static_cast<size_t>(id - 1)]) return;
  line->dropRareLabels(kRareLabel, labelCarriers_);
  side.relabelled[static_cast<size_t>(id - 1)] = 0;
}

void OvComparadorCristas::tentativa() {
  current_.limpa();
  correspondenceCount_ = correspondenceCursor_ = 0;
  pairIndex_->clear();
  probe_.spanCount = reference_.spanCount = 0;
  clearLinks(probe_);
  clearLinks(reference_);
  if (!proximaSemente()) return;
  Correspondencia next;
  while (proximaCorrespondencia(next)) processaCorrespondencia(next);
  contabiliza(current_);
}

bool OvComparadorCristas::proximaSemente() {
  while (seedCursor_ < seedCount_) {
    const int i = seedCursor_++;
    if (!probe_.tpl || !reference_.tpl) continue;
    const int a = probeSeeds_[i], b = referenceSeeds_[i];
    if (a < 0 || a >= probe_.tpl->minutiaCount() || b < 0 || b >= reference_.tpl->minutiaCount())
      continue;
    const TemplateMinutia& p = probe_.tpl->minutia(a);
    const TemplateMinutia& r = reference_.tpl->minutia(b);
    if (p.ridgeLine <= 0 || r.ridgeLine <= 0) continue;
    appendCorrespondence({p.ridgeLine, p.ridgeFlag, r.ridgeLine, r.ridgeFlag});
    return true;
  }
  return false;
}

bool OvComparadorCristas::proximaCorrespondencia(Correspondencia& next) {
  while (correspondenceCursor_ < correspondenceCount_) {
    Correspondencia& entry = correspondences_[correspondenceCursor_++];
    const Correspondencia c = entry;
    entry = Correspondencia();  // used up
    const RidgeLine* p = lineOf(probe_, c.probeLine);
    const RidgeLine* r = lineOf(reference_, c.referenceLine);
    if (!p || !r || p->count() < kWalkMinPoints || r->count() < kWalkMinPoints) continue;
    if (insideSpan(probe_, c.probeLine, c.probePoint) ||
        insideSpan(reference_, c.referenceLine, c.referencePoint))
      continue;
    next = c;
    return true;
  }
  return false;
}

bool OvComparadorCristas::appendCorrespondence(const Correspondencia& c) {
  if (correspondenceCount_ >= kCorrespondenceCapacity) return false;
  pairIndex_->add(c, correspondenceCount_);
  correspondences_[correspondenceCount_++] = c;
  return true;
}

bool OvComparadorCristas::pendingNear(const Correspondencia& c) const {
  for (int k = pairIndex_->newest(c); k >= correspondenceCursor_; k = pairIndex_->before(k)) {
    const Correspondencia& e = correspondences_[k];
    if (std::abs(e.probePoint - c.probePoint) <= kPendingReach &&
        std::abs(e.referencePoint - c.referencePoint) <= kPendingReach)
      return true;
  }
  return false;
}

// ---- One correspondence ----------------------------------------------------

void OvComparadorCristas::processaCorrespondencia(const Correspondencia& c) {
  RidgeLine& p = *lineOf(probe_, c.probeLine);
  RidgeLine& r = *lineOf(reference_, c.referenceLine);
  const int order = testeOrientacao(p, c.probePoint, r, c.referencePoint);
  if (order < 0 || !testeLados(p, c.probePoint, r, c.referencePoint)) return;
  const bool opposite = order == 1;
  const WalkEnd forward = percorre(p, c.probePoint, r, c.referencePoint, opposite, 1);
  const WalkEnd backward = percorre(p, c.probePoint, r, c.referencePoint, opposite, -1);
  dropRareLabels(probe_, c.probeLine);
  dropRareLabels(reference_, c.referenceLine);
  dropRareLabelsOfNeighbours(probe_, p);
  dropRareLabelsOfNeighbours(reference_, r);
  mergeSpan(probe_, c.probeLine, std::min(forward.probe, backward.probe),
            std::max(forward.probe, backward.probe));
  mergeSpan(reference_, c.referenceLine, std::min(forward.reference, backward.reference),
            std::max(forward.reference, backward.reference));
}

int OvComparadorCristas::testeOrientacao(const RidgeLine& p, int i, const RidgeLine& r, int j) {
  if (p.count() < kTestMinPoints || r.count() < kTestMinPoints) return -1;
  if (i < 0 || i >= p.count() || j < 0 || j >= r.count()) return -1;
  const bool probeForward = i < kDirectionSpan, referenceForward = j < kDirectionSpan;
  const double dp = direction_between(p.point(i), p.point(probeForward ? i + kDirectionSpan
                                                                       : i - kDirectionSpan));
  const double dr = direction_between(r.point(j), r.point(referenceForward ? j + kDirectionSpan
                                                                           : j - kDirectionSpan));
  const double d = diferencaAngular(dp, dr);
  const bool opposite = probeForward != referenceForward ? d < 90 : d > 90;
  if (!opposite) return 0;
  ++current_.reversedRuns;
  return 1;
}

bool OvComparadorCristas::testeLados(RidgeLine& p, int i, const RidgeLine& r, int j) {
  // The first point with a side-A link from the point to the line's end,
  // then back to its start.
  auto sideAFrom = [](const RidgeLine& line, int from) -> const RidgeLinePoint* {
    for (int k = from; k < line.count(); ++k)
      if (line.point(k).sideASet) return &line.point(k);
    for (int k = from; k >= 0; --k)
      if (line.point(k).sideASet) return &line.point(k);
    return nullptr;
  };
  const RidgeLinePoint* t = sideAFrom(p, i);
  const RidgeLinePoint* o = sideAFrom(r, j);
  if (!t || !o) return false;
  const RidgeLinePoint* tSide = pointOf(probe_, t->sideALine, t->sideAPoint);
  const RidgeLinePoint* oSide = pointOf(reference_, o->sideALine, o->sideAPoint);
  if (!tSide || !oSide) return false;
  const double turn = direction_between(*t, *tSide) - direction_between(*o, *oSide);
  if (std::cos(turn * kRadiansPerDegree) < 0) {
    p.swapSides();
    swappedProbeLines_.push_back(&p);
    ++current_.sideSwaps;
  }
  return true;
}

OvComparadorCristas::WalkEnd OvComparadorCristas::percorre(const RidgeLine& p, int i,
                                                           const RidgeLine& r, int j,
                                                           bool opposite, int direction) {
  const RidgeLinePoint& t0 = p.point(i);
  const RidgeLinePoint& o0 = r.point(j);
  NeighbourRun sideB, sideA;
  bool stop = false;
  int a = i, b = j;
  for (int step = 0;; ++step) {
    const RidgeLinePoint& t = p.point(a);
    const RidgeLinePoint& o = r.point(b);
    if (step > 0 && step % kDriftEvery == 0) {
      const int64_t dx = (o.x - o0.x) - (t.x - t0.x), dy = (o.y - o0.y) - (t.y - t0.y);
      ++(dx * dx + dy * dy > kDriftTolerance ? current_.driftDisagree : current_.driftAgree);
    }
    walkSide(t, o, false, sideB, stop);
    walkSide(t, o, true, sideA, stop);
    a += direction;
    b += opposite ? -direction : direction;
    if (stop || a < 0 || a >= p.count() || b < 0 || b >= r.count()) break;
  }
  return {std::clamp(a, 0, p.count() - 1), std::clamp(b, 0, r.count() - 1)};
}

void OvComparadorCristas::walkSide(const RidgeLinePoint& t, const RidgeLinePoint& o, bool sideA,
                                   NeighbourRun& run, bool& stop) {
  if (!(sideA ? t.sideASet && o.sideASet : t.sideBSet && o.sideBSet)) return;
  const int fLine = sideA ? t.sideALine : t.sideBLine, fPoint = sideA ? t.sideAPoint : t.sideBPoint;
  const int hLine = sideA ? o.sideALine : o.sideBLine, hPoint = sideA ? o.sideAPoint : o.sideBPoint;
  const RidgeLine* fl = lineOf(probe_, fLine);
  const RidgeLine* hl = lineOf(reference_, hLine);
  if (!fl || !hl || fl->count() < kTestMinPoints || hl->count() < kTestMinPoints) return;
  RidgeLinePoint* f = pointOf(probe_, fLine, fPoint);
  RidgeLinePoint* h = pointOf(reference_, hLine, hPoint);
  if (!f || !h) return;
  if (sideA && (fl->nearEnd(fPoint, kSideAMargin) || hl->nearEnd(hPoint, kSideAMargin))) return;

  if (!f->isLinked() && !h->isLinked()) {
    markRelabelled(probe_, fLine);
    markRelabelled(reference_, hLine);
    f->label = static_cast<int16_t>(hLine);
    f->link = static_cast<int16_t>(hPoint);
    h->label = static_cast<int16_t>(fLine);
    h->link = static_cast<int16_t>(fPoint);
    const bool agree = std::fabs(ridgePointDistance(t, *f) - ridgePointDistance(o, *h)) <= kNeighbourTolerance;
    ++(agree ? current_.neighbourAgree : current_.neighbourDisagree);
  }

  // A pair of neighbour lines met on several steps in a row becomes a
  // correspondence of its own, unless one close to it is still waiting.
  if (run.probeLine == fLine && run.referenceLine == hLine) {
    ++run.steps;
  } else {
    run = {fLine, hLine, 0};
  }
  if (run.steps >= kRunToAppend) {
    const Correspondencia c{fLine, fPoint, hLine, hPoint};
    if (!pendingNear(c) && appendCorrespondence(c)) run.steps = 0;
  }

  if (fl->nearEnd(fPoint, kStopMargin) != hl->nearEnd(hPoint, kStopMargin)) stop = true;
}

void OvComparadorCristas::dropRareLabelsOfNeighbours(Side& side, const RidgeLine& line) {
  // Each neighbour as its points name it, with no set of ids to build: a
  // drop changes only its own line, and a line dropped once is skipped until
  // it gets labels again, so repeats and order change nothing.
  // Neighbouring points mostly lie beside the same lines: a repeat of the
  // last id on a side is passed over.
  int lastA = -1, lastB = -1;
  for (int k = 0; k < line.count(); ++k) {
    const RidgeLinePoint& p = line.point(k);
    if (p.sideASet && p.sideALine != lastA) dropRareLabels(side, lastA = p.sideALine);
    if (p.sideBSet && p.sideBLine != lastB) dropRareLabels(side, lastB = p.sideBLine);
  }
}

void OvComparadorCristas::mergeSpan(Side& side, int line, int from, int to) {
  for (int k = 0; k < side.spanCount; ++k) {
    Trecho& s = side.spans[k];
    if (s.line != line) continue;
    s.from = std::min(s.from, from);
    s.to = std::max(s.to, to);
    return;
  }
  if (side.spanCount < kSpanCapacity) side.spans[side.spanCount++] = {line, from, to};
}

bool OvComparadorCristas::insideSpan(const Side& side, int line, int point) const {
  for (int k = 0; k < side.spanCount; ++k) {
    const Trecho& s = side.spans[k];
    if (s.line == line && s.from <= point && point <= s.to) return true;
  }
  return false;
}

// ---- Counting --------------------------------------------------------------

void OvComparadorCristas::contabiliza(TentativaCristas& counts) {
  if (++counts_ == 0) {  // the mark wrapped around: no list is current
    for (Side* side : {&probe_, &reference_}) std::fill(side->labelsCount.begin(), side->labelsCount.end(), 0);
    counts_ = 1;
  }
  for (Side* side : {&probe_, &reference_}) {
    std::sort(side->labelledIds.begin(), side->labelledIds.end());
    for (int id : side->labelledIds) dropRareLabels(*side, id);
    counts.totalLines += side->lineCount;
    counts.totalPoints += static_cast<int32_t>(side->pointCount);
  }
  countSplits(probe_, reference_, counts);
  countSplits(reference_, probe_, counts);
}

const std::vector<int>& OvComparadorCristas::labelsOf(const Side& side, int id) const {
  const size_t k = static_cast<size_t>(id - 1);
  std::vector<int>& labels = side.labels[k];
  if (side.labelsCount[k] != counts_) {
    side.tpl->ridgeLine(id - 1).collectLabels(labels);
    side.labelsCount[k] = counts_;
  }
  return labels;
}

int OvComparadorCristas::chainsOf(const Side& side, const std::vector<int>& ids) {
  chainLines_.clear();
  for (int id : ids)
    if (const RidgeLine* line = lineOf(side, id)) chainLines_.push_back(line);
  return contaCadeias(chainLines_);
}

void OvComparadorCristas::countSplits(const Side& side, const Side& other,
                                      TentativaCristas& counts) {
  // Only lines labelled in this attempt can hold links.
  for (int pid : side.labelledIds) {
    const RidgeLine& p = *lineOf(side, pid);
    const int linked = p.countLinked();
    if (linked <= 0) continue;
    ++counts.linkedLines;
    counts.linkedPoints += linked;
    for (int id : labelsOf(side, pid)) {
      // A shorter line of the other template that several lines of this one
      // are linked to: the separate ridges those form.
      const RidgeLine* m = lineOf(other, id);
      if (!m || m->count() >= p.count()) continue;
      const std::vector<int>& mLabels = labelsOf(other, id);
      if (mLabels.size() < 2) continue;
      int chains = chainsOf(side, mLabels);
      if (chains > 1 && quebraExplicada(pid, side, other)) --chains;
      if (chains == 2)
        ++counts.splitTwo;
      else if (chains == 3)
        ++counts.splitThree;
      else if (chains >= 4)
        ++counts.splitMore;
    }
  }
}

bool OvComparadorCristas::quebraExplicada(int pid, const Side& side, const Side& other) {
  // The line with most points among `ids` of `where` (the first on ties);
  // false when another of them is linked to lines of `back` that form more
  // than one ridge.
  auto longestIsAlone = [this](const std::vector<int>& ids, const Side& where, const Side& back,
                               int& longest) {
    longest = -1;
    int most = -1;
    for (int id : ids) {
      const RidgeLine* line = lineOf(where, id);
      if (line && line->count() > most) {
        most = line->count();
        longest = id;
      }
    }
    for (int id : ids) {
      const RidgeLine* line = lineOf(where, id);
      if (!line || id == longest) continue;
      const std::vector<int>& labels = labelsOf(where, id);
      if (labels.size() >= 2 && chainsOf(back, labels) > 1) return false;
    }
    return true;
  };
  int longestOther = -1, longestBack = -1;
  if (!longestIsAlone(labelsOf(side, pid), other, side, longestOther)) return false;
  const RidgeLine* l = lineOf(other, longestOther);
  return !l || longestIsAlone(labelsOf(other, longestOther), side, other, longestBack);
}

int OvComparadorCristas::contaCadeias(const std::vector<const RidgeLine*>& lines) {
  // Every two ends of different lines (end 2k the first point of line k,
  // 2k + 1 its last) by squared distance, the closest first (in end order on
  // ties). Two ends that continue each other join their ridges, unless one
  // of them is joined already or the two lines lie on one ridge by now; the
  // answer does not depend on the order the lines come in.
  struct EndPair {
    int64_t distance;
    int first, second;
  };
  const size_t n = lines.size();
  auto endPoint = [&lines](int end) -> const RidgeLinePoint& {
    const RidgeLine& line = *lines[static_cast<size_t>(end / 2)];
    return line.point(end % 2 == 0 ? 0 : line.count() - 1);
  };
  std::vector<EndPair> pairs;
  pairs.reserve(2 * n * (n > 0 ? n - 1 : 0));  // every two ends of different lines
  for (int a = 0; a < static_cast<int>(2 * n); ++a) {
    if (lines[static_cast<size_t>(a / 2)]->count() == 0) continue;
    for (int b = a + 1; b < static_cast<int>(2 * n); ++b) {
      if (a / 2 == b / 2 || lines[static_cast<size_t>(b / 2)]->count() == 0) continue;
      const RidgeLinePoint &pa = endPoint(a), &pb = endPoint(b);
      const int64_t dx = pa.x - pb.x, dy = pa.y - pb.y;
      pairs.push_back({dx * dx + dy * dy, a, b});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const EndPair& x, const EndPair& y) {
    if (x.distance != y.distance) return x.distance < y.distance;
    return x.first != y.first ? x.first < y.first : x.second < y.second;
  });
  std::vector<bool> joined(2 * n);
  std::vector<size_t> ridge(n);  // the ridge each line lies on, by its first line
  for (size_t k = 0; k < n; ++k) ridge[k] = k;
  int count = static_cast<int>(n);
  for (const EndPair& pair : pairs) {
    const size_t a = static_cast<size_t>(pair.first), b = static_cast<size_t>(pair.second);
    const size_t from = ridge[a / 2], to = ridge[b / 2];
    if (joined[a] || joined[b] || from == to) continue;
    const RidgeLine& l1 = *lines[a / 2];
    const RidgeLine& l2 = *lines[b / 2];
    if (!continuaExtremos(l1, a % 2 == 0 ? 0 : l1.count() - 1, l2, b % 2 == 0 ? 0 : l2.count() - 1)) continue;
    joined[a] = joined[b] = true;
    for (size_t& r : ridge)
      if (r == to) r = from;
    --count;
  }
  return count;
}

bool OvComparadorCristas::continuaExtremos(const RidgeLine& l1, int e1, const RidgeLine& l2,
                                           int e2) {
  const int n1 = l1.count(), n2 = l2.count();
  if (n1 < kTestMinPoints || n2 < kTestMinPoints) return false;
  auto nearAnEnd = [](int e, int n) { return (e >= 0 && e <= kEndReach) || (e >= n - kEndReach && e < n); };
  if (!nearAnEnd(e1, n1) || !nearAnEnd(e2, n2)) return false;
  // Each line's end, the point 10 in for its outward direction and the point
  // 5 in from which the two lines are joined.
  struct End {
    const RidgeLinePoint *end, *outward, *join;
  };
  auto endOf = [](const RidgeLine& line, int e) -> End {
    const int n = line.count();
    if (2 * e < n) return {&line.point(0), &line.point(kOutwardSpan), &line.point(kJoinSpan)};
    return {&line.point(n - 1), &line.point(n - 1 - kOutwardSpan), &line.point(n - 1 - kJoinSpan)};
  };
  const End one = endOf(l1, e1), two = endOf(l2, e2);
  const double o1 = direction_between(*one.outward, *one.end);
  const double o2 = direction_between(*two.outward, *two.end);
  const double across = direction_between(*one.join, *two.join);
  const double back = direction_between(*two.join, *one.join);
  return diferencaAngular(across, o1) <= kContinuationWindow &&
         diferencaAngular(back, o2) <= kContinuationWindow;
}

double OvComparadorCristas::direcaoVetor(int fromX, int fromY, int toX, int toY) {
  return ridgeDirectionDegrees(fromX, fromY, toX, toY);
}

double OvComparadorCristas::diferencaAngular(double a, double b) {
  const double d = std::fabs(a - b);
  return d > 180 ? 360 - d : d;
}
