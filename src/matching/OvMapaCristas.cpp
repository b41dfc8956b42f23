#include "matching/OvMapaCristas.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "templates/OvTemplate.h"

// ---- TentativaCristas ------------------------------------------------------

void TentativaCristas::define(int32_t linked, int32_t total, int32_t linkedLineCount,
                              int32_t lineCount, int32_t splitsOfTwo, int32_t splitsOfThree,
                              int32_t splitsOfMore, int32_t swaps, int32_t reversed,
                              int32_t agree, int32_t disagree, int32_t driftsAgree,
                              int32_t driftsDisagree) {
  *this = {linked, total,    linkedLineCount, lineCount, splitsOfTwo, splitsOfThree, splitsOfMore,
           swaps,  reversed, agree,           disagree,  driftsAgree, driftsDisagree};
}

int TentativaCristas::ridgeBonus() const {
  return (neighbourAgree - neighbourDisagree) / 40 - 2 * splitTwo - 8 * splitMore - 5 * splitThree;
}

double TentativaCristas::splitPenalty() const {
  return (5.0 * splitThree + 8.0 * splitMore + 2.0 * splitTwo) / 100.0;
}

// ---- ResultadoCristas ------------------------------------------------------

namespace {

// 0.3 (agree - disagree) / max(agree, disagree), 0 when both are 0.
double agreement(double agree, double disagree) {
  const double larger = std::max(agree, disagree);
  return larger == 0 ? 0 : 0.3 * (agree - disagree) / larger;
}

// score / 100, 1 from 100 on.
double unit_score(int score) { return score >= 100 ? 1.0 : score / 100.0; }

template <typename Count>
const TentativaCristas* best_by(const TentativaCristas (&attempts)[ResultadoCristas::kAttempts],
                                Count count) {
  const TentativaCristas* best = nullptr;
  for (int i = 0; i < ResultadoCristas::kAttempts; ++i) {
    const int32_t n = count(attempts[i]);
    if (i == 0 ? n < 0 : n == -1) continue;
    if (!best || n > count(*best)) best = &attempts[i];
  }
  return best;
}

}  // namespace

void ResultadoCristas::limpa() {
  attemptPairs = 0;
  for (TentativaCristas& a : attempts) a.limpa();
}

void ResultadoCristas::copia(const ResultadoCristas& other) {
  attemptPairs = other.attemptPairs;
  std::copy(std::begin(other.attempts), std::end(other.attempts), attempts);
}

const TentativaCristas* ResultadoCristas::melhorPorTotalPontos() const {
  return best_by(attempts, [](const TentativaCristas& a) { return a.totalPoints; });
}

const TentativaCristas* ResultadoCristas::melhorPorPontosLigados() const {
  return best_by(attempts, [](const TentativaCristas& a) { return a.linkedPoints; });
}

int ResultadoCristas::mediaPontosLigados() const {
  int sum = 0, count = 0;
  for (const TentativaCristas& a : attempts) {
    if (a.linkedPoints <= 0) continue;
    sum += a.linkedPoints;
    ++count;
  }
  return sum / std::max(count, 1);
}

namespace {

// Sums of the first 2 x attemptPairs attempts linking more than the mean.
struct QualifiedSums {
  int attempts = 0;
  double splitTwo = 0, splitThree = 0, splitMore = 0;
  double agree = 0, disagree = 0, driftAgree = 0, driftDisagree = 0;
};

QualifiedSums qualified_sums(const ResultadoCristas& r) {
  QualifiedSums s;
  const int mean = r.mediaPontosLigados();
  const int considered = std::min(2 * r.attemptPairs, ResultadoCristas::kAttempts);
  for (int i = 0; i < considered; ++i) {
    const TentativaCristas& a = r.attempts[i];
    if (a.linkedPoints <= mean) continue;
    ++s.attempts;
    s.splitTwo += a.splitTwo;
    s.splitThree += a.splitThree;
    s.splitMore += a.splitMore;
    s.agree += a.neighbourAgree;
    s.disagree += a.neighbourDisagree;
    s.driftAgree += a.driftAgree;
    s.driftDisagree += a.driftDisagree;
  }
  return s;
}

}  // namespace

double ResultadoCristas::penalidadeQuebras() const {
  const QualifiedSums s = qualified_sums(*this);
  if (s.attempts == 0) return 0;
  return (2 * s.splitTwo + 5 * s.splitThree + 8 * s.splitMore) / (100.0 * s.attempts);
}

double ResultadoCristas::concordanciaVizinhos() const {
  const QualifiedSums s = qualified_sums(*this);
  return s.attempts == 0 ? 0 : agreement(s.agree, s.disagree);
}

double ResultadoCristas::concordanciaDeriva() const {
  const QualifiedSums s = qualified_sums(*this);
  return s.attempts == 0 ? 0 : agreement(s.driftAgree, s.driftDisagree);
}

double ResultadoCristas::ajustaPontuacao(int score) const {
  const double s = unit_score(score);
  const TentativaCristas* best = melhorPorPontosLigados();
  if (!best) return -1;
  if (s >= 0.6 || best->linkedPoints < 500 || mediaPontosLigados() < 350) return s;
  const double adjusted =
      s + (best->neighbourAgree - best->neighbourDisagree) / 6000.0 - best->splitPenalty();
  return std::clamp(adjusted, 0.0, 1.0);
}

double ResultadoCristas::ajustaPontuacaoMaxima(int score) const {
  const double s = unit_score(score);
  const TentativaCristas* best = melhorPorPontosLigados();
  if (!best || best->linkedPoints < 500) return s;
  const int32_t floor = best->linkedPoints - best->linkedPoints / 4;
  double raise = -std::numeric_limits<double>::infinity();
  for (const TentativaCristas& a : attempts) {
    if (a.linkedPoints <= floor && a.linkedPoints <= 3000) continue;
    const double gain =
        std::min(1.0, std::max(0, a.neighbourAgree - a.neighbourDisagree) / 6000.0) -
        a.splitPenalty();
    raise = std::max(raise, gain);
  }
  return std::max(0.0, s + raise);
}

const TentativaCristas* ResultadoCristas::melhorTentativa() {
  const TentativaCristas* best = nullptr;
  double value = -1;
  for (const TentativaCristas& a : attempts) {
    if (a.linkedPoints == -1) continue;
    const double v = agreement(a.neighbourAgree, a.neighbourDisagree) - a.splitPenalty();
    if (v > value && a.linkedPoints > 700) {
      best = &a;
      value = v;
    }
  }
  bestValue = value;
  return best;
}

// ---- OvMapaCristas ---------------------------------------------------------

namespace {

constexpr int kTyingMinPoints = 10;   // lines of fewer points tie no minutia
constexpr int kNearEnd = 5;           // an end this close on both axes (exclusive) is near
constexpr int kInnerPoint = 8;        // a branching minutia is tied this far into its line
constexpr int kLinkingMinPoints = 11; // lines of 10 points or fewer get no side links
constexpr int kTangentSpan = 5;       // points between the two ends of a tangent
constexpr int kSideReach = 7;         // the side search reaches 7 tangents away

uint32_t pack_pixel(int x, int y) {
  return static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x);
}

int16_t clamp_to_int16(int v) {
  return static_cast<int16_t>(std::clamp(v, static_cast<int>(std::numeric_limits<int16_t>::min()),
                                         static_cast<int>(std::numeric_limits<int16_t>::max())));
}

// The Bresenham walk from (x0, y0) toward (x1, y1), at most `limit` pixels:
// the major axis is the one of the larger extent E (x on equal extents), the
// error term starts at 2F - E for the minor extent F; after each pixel the
// minor coordinate steps when the term is not negative (the term gains 2F -
// 2E), else the term gains 2F; the major coordinate always steps.
template <typename Emit>
void walk_segment(int x0, int y0, int x1, int y1, int limit, Emit emit) {
  const int dx = x1 - x0, dy = y1 - y0;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int e = xMajor ? std::abs(dx) : std::abs(dy);
  const int f = xMajor ? std::abs(dy) : std::abs(dx);
  const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  int major = xMajor ? x0 : y0, minor = xMajor ? y0 : x0;
  int error = 2 * f - e;
  for (int k = 0; k <= e && k < limit; ++k) {
    emit(xMajor ? major : minor, xMajor ? minor : major);
    if (error >= 0) {
      minor += minorStep;
      error += 2 * f - 2 * e;
    } else {
      error += 2 * f;
    }
    major += majorStep;
  }
}

// Whether the end lies before the start on the major axis, so that the walk
// runs from the end.
bool runs_backward(int x0, int y0, int x1, int y1) {
  const int dx = x1 - x0, dy = y1 - y0;
  return std::abs(dx) >= std::abs(dy) ? dx < 0 : dy < 0;
}

// The walk from whichever end lies first on the major axis.
template <typename Emit>
bool walk_forward(int x0, int y0, int x1, int y1, int limit, Emit emit) {
  const bool reversed = runs_backward(x0, y0, x1, y1);
  if (reversed)
    walk_segment(x1, y1, x0, y0, limit, emit);
  else
    walk_segment(x0, y0, x1, y1, limit, emit);
  return reversed;
}

}  // namespace

OvMapaCristas::OvMapaCristas(int height, int width)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      cells_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {}

const OvMapaCristas::Cell* OvMapaCristas::cell(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  return &cells_[static_cast<size_t>(x) * height_ + y];
}

OvMapaCristas::Cell* OvMapaCristas::cellAt(int x, int y) {
  return const_cast<Cell*>(static_cast<const OvMapaCristas*>(this)->cell(x, y));
}

OvMapaCristas::Segment OvMapaCristas::tracaSegmento(int16_t x0, int16_t y0, int16_t x1,
                                                    int16_t y1) {
  Segment s;
  s.reversed = walk_forward(x0, y0, x1, y1, kSegmentPixels,
                            [&s](int x, int y) { s.pixels[s.count++] = pack_pixel(x, y); });
  return s;
}

int OvMapaCristas::tracaSegmentoLongo(int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                                      std::array<uint32_t, kLongSegmentPixels>& pixels) {
  const int limit = std::abs(y1 - y0) > std::abs(x1 - x0) ? kLongSegmentPixels : kSegmentPixels;
  int count = 0;
  walk_segment(x0, y0, x1, y1, limit, [&](int x, int y) { pixels[count++] = pack_pixel(x, y); });
  return count;
}

std::deque<uint32_t> OvMapaCristas::tracaSegmentoFila(int16_t x0, int16_t y0, int16_t x1,
                                                      int16_t y1) {
  std::deque<uint32_t> pixels;
  const bool reversed = runs_backward(x0, y0, x1, y1);
  walk_forward(x0, y0, x1, y1, std::numeric_limits<int>::max(), [&](int x, int y) {
    if (reversed)
      pixels.push_front(pack_pixel(x, y));
    else
      pixels.push_back(pack_pixel(x, y));
  });
  return pixels;
}

std::list<std::pair<int, int>> OvMapaCristas::tracaSegmentoLista(int16_t x0, int16_t y0,
                                                                 int16_t x1, int16_t y1) {
  std::list<std::pair<int, int>> pixels;
  const bool reversed = walk_forward(x0, y0, x1, y1, std::numeric_limits<int>::max(),
                                     [&](int x, int y) { pixels.emplace_back(x, y); });
  if (reversed) pixels.reverse();
  return pixels;
}

void OvMapaCristas::preparaTemplate(OvTemplate& t) {
  if (!t.hasRidgeLines()) t.buildRidgeLines();
  if (t.ridgeLinesPrepared()) return;
  std::fill(cells_.begin(), cells_.end(), Cell{});
  tieMinutiae(t);
  stamp(t);
  linkSides(t);
  t.setRidgeLinesPrepared(1);
}

void OvMapaCristas::tieMinutiae(OvTemplate& t) const {
  // A near end: the line's id, its end point and the point eight in.
  struct NearEnd {
    int16_t lineId;
    const RidgeLinePoint* end;
    const RidgeLinePoint* inner;
  };
  for (int i = 0; i < t.minutiaCount(); ++i) {
    TemplateMinutia& m = t.minutia(i);
    m.ridgeLine = 0;
    NearEnd noted[3];
    int nearEnds = 0;
    for (int k = 0; k < t.ridgeLineCount(); ++k) {
      const RidgeLine& line = t.ridgeLine(k);
      const int n = line.count();
      if (n < kTyingMinPoints) continue;
      for (const bool last : {false, true}) {
        const RidgeLinePoint& end = line.point(last ? n - 1 : 0);
        if (std::abs(end.x - m.x) >= kNearEnd || std::abs(end.y - m.y) >= kNearEnd) continue;
        m.ridgeLine = static_cast<int16_t>(line.id);
        m.ridgeFlag = end.pointIndex;
        if (nearEnds < 3)
          noted[nearEnds] = {static_cast<int16_t>(line.id), &end,
                             &line.point(last ? n - kInnerPoint : kInnerPoint)};
        ++nearEnds;
      }
    }
    if (nearEnds != 3) continue;
    // Three ridge ends meet at a branching: of the two lines whose inner
    // points lie closest together, the one whose end lies further from the
    // third line's end.
    const float d01 = ridgePointDistance(*noted[0].inner, *noted[1].inner);
    const float d02 = ridgePointDistance(*noted[0].inner, *noted[2].inner);
    const float d12 = ridgePointDistance(*noted[1].inner, *noted[2].inner);
    int u, v, odd;
    if (d02 > d01 && d12 > d01) {
      u = 0, v = 1, odd = 2;
    } else if (d02 > d01) {
      u = 1, v = 2, odd = 0;
    } else if (d12 > d02) {
      u = 0, v = 2, odd = 1;
    } else {
      u = 1, v = 2, odd = 0;
    }
    const NearEnd& chosen =
        ridgePointDistance(*noted[v].end, *noted[odd].end) >
                ridgePointDistance(*noted[u].end, *noted[odd].end)
            ? noted[v]
            : noted[u];
    m.ridgeLine = chosen.lineId;
    m.ridgeFlag = chosen.inner->pointIndex;
  }
}

void OvMapaCristas::stamp(const OvTemplate& t) {
  for (int k = 0; k < t.ridgeLineCount(); ++k) {
    const RidgeLine& line = t.ridgeLine(k);
    for (int j = 0; j < line.count(); ++j) {
      const RidgeLinePoint& p = line.point(j);
      if (Cell* c = cellAt(p.x, p.y)) *c = {p.lineId, p.pointIndex};
    }
  }
}

void OvMapaCristas::linkSides(OvTemplate& t) const {
  for (int k = 0; k < t.ridgeLineCount(); ++k) {
    RidgeLine& line = t.ridgeLine(k);
    const int n = line.count();
    if (n < kLinkingMinPoints) continue;
    for (int j = 0; j < n; ++j) {
      RidgeLinePoint& p = line.point(j);
      const RidgeLinePoint& ahead = j + kTangentSpan < n ? line.point(j + kTangentSpan) : p;
      const RidgeLinePoint& behind = j + kTangentSpan < n ? p : line.point(j - kTangentSpan);
      // Side A lies along (t.y, -t.x) of the tangent t, side B opposite.
      const int nx = kSideReach * (ahead.y - behind.y), ny = -kSideReach * (ahead.x - behind.x);
      if (findSide(p, p.x + nx, p.y + ny, p.sideALine, p.sideAPoint)) p.sideASet = 1;
      if (findSide(p, p.x - nx, p.y - ny, p.sideBLine, p.sideBPoint)) p.sideBSet = 1;
    }
  }
}

bool OvMapaCristas::findSide(const RidgeLinePoint& p, int toX, int toY, int16_t& line,
                             int16_t& point) const {
  // The search looks at the segment's pixels and their four neighbours:
  // nothing to find when all of them lie outside the grid.
  if (std::max<int>(p.x, toX) < -1 || std::min<int>(p.x, toX) > width_ ||
      std::max<int>(p.y, toY) < -1 || std::min<int>(p.y, toY) > height_)
    return false;
  // Only a line whose points jump far apart reaches beyond 16 bits; it is
  // searched toward the nearest end it can name.
  const Segment s = tracaSegmento(p.x, p.y, clamp_to_int16(toX), clamp_to_int16(toY));
  static constexpr int kLooks[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int k = 0; k < s.count; ++k) {
    const uint32_t pixel = s.pixels[s.reversed ? s.count - 1 - k : k];
    const int x = pixelX(pixel), y = pixelY(pixel);
    for (const auto& look : kLooks) {
      const Cell* c = cell(x + look[0], y + look[1]);
      if (!c || c->id == -1 || c->id == p.lineId) continue;
      line = c->id;
      point = c->pointIndex;
      return true;
    }
  }
  return false;
}
