// The ridge map: minutiae tied to ridge ends (through the comparison engine,
// whose refinement prepares its work templates), stamps and side links, the
// segment rasterisers, and the attempt and result records.
#include "matching/OvMapaCristas.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "RidgeFixtures.h"
#include "matching/OvSessaoComparacao.h"

namespace dactyra::test {
namespace {

const TemplateLimits kContextLimits{500, 500, 100, 1000};

// A verification record that refines every comparison from every minutia
// pair.
ParametrosComparacao refining_everything() {
  ParametrosComparacao p = ParametrosComparacao::verificationDefaults();
  p.setThreshold(100000);
  p.p1 = 255;
  return p;
}

// Where a minutia should be tied: the polyline (-1 none) and the ridge flag,
// counted from the line's end when negative (-1 its last point).
struct Tie {
  int polyline;
  int flag;
};

struct TieCase {
  std::string name;
  std::vector<Polyline> polylines;  // relative to the case's corner
  TemplateMinutia minutia;
  Tie expected;                     // polyline index within the case
};

// Three ridges meeting at (50, 51): two running right side by side (A above
// B) and one running left (C); `towardRight` draws A and B from their far
// ends, so that their last ends meet.
std::vector<Polyline> branching(bool towardRight, bool withD) {
  std::vector<Polyline> lines = {run(52, 50, 90, 47), run(52, 53, 90, 56), run(47, 51, 10, 51)};
  if (towardRight) lines[0] = run(90, 47, 52, 50), lines[1] = run(90, 56, 52, 53);
  if (withD) lines.push_back(run(50, 55, 50, 90));
  return lines;
}

TEST(OvMapaCristas, MinutiaeAreTiedToTheRidgeEndsNearThem) {
  const std::vector<TieCase> cases = {
      {"4 pixels off on both axes", {run(10, 10, 60, 10)}, ridge_ending(6, 14), {0, 0}},
      {"5 pixels off in x", {run(10, 10, 60, 10)}, ridge_ending(5, 10), {-1, 0}},
      {"5 pixels off in y", {run(10, 10, 60, 10)}, ridge_ending(10, 15), {-1, 0}},
      {"near the last end", {run(10, 10, 60, 10)}, ridge_ending(63, 8), {0, -1}},
      // 14 points whose ends (10, 10) and (12, 13) both lie near.
      {"near both ends of a short line", {{vertex(10, 10), vertex(16, 10), vertex(16, 13), vertex(12, 13)}},
       ridge_ending(11, 11), {0, -1}},
      {"a line of 9 points", {run(10, 10, 18, 10)}, ridge_ending(10, 10), {-1, 0}},
      // A and B close together, B's end further from C's: B, eight points in.
      {"three ends, first ends", branching(false, false), ridge_ending(50, 51), {1, 8}},
      {"three ends, last ends", branching(true, false), ridge_ending(50, 51), {1, -8}},
      {"two ends: the last", {run(52, 50, 90, 47), run(47, 51, 10, 51)}, ridge_ending(50, 51), {1, 0}},
      {"four ends: the last", branching(false, true), ridge_ending(50, 51), {3, 0}},
  };
  // One template with every case in a cell of its own.
  RidgePattern pattern;
  std::vector<int> firstPolyline;
  for (size_t c = 0; c < cases.size(); ++c) {
    const int ox = 120 * static_cast<int>(c % 4), oy = 120 * static_cast<int>(c / 4);
    firstPolyline.push_back(static_cast<int>(pattern.polylines.size()));
    for (Polyline line : cases[c].polylines) {
      for (PolylinePoint& v : line) v = vertex(v.x + ox, v.y + oy);
      pattern.polylines.push_back(line);
    }
    pattern.minutiae.push_back(ridge_ending(cases[c].minutia.x + ox, cases[c].minutia.y + oy));
  }
  const std::vector<uint8_t> record = pattern.record();
  ASSERT_FALSE(record.empty());

  const ParametrosComparacao verify = refining_everything();
  OvSessaoComparacao engine(nullptr, &verify, &kContextLimits, 256);
  int score = 0;
  ASSERT_EQ(engine.verifica(record.data(), record.data(), &score), 0);
  for (const OvTemplate* t : {&engine.probe(), &engine.candidate()}) {
    ASSERT_EQ(t->minutiaCount(), static_cast<int>(cases.size()));
    EXPECT_EQ(t->ridgeLinesPrepared(), 1);
    for (size_t c = 0; c < cases.size(); ++c) {
      SCOPED_TRACE(cases[c].name);
      const TemplateMinutia& m = t->minutia(static_cast<int>(c));
      if (cases[c].expected.polyline < 0) {
        EXPECT_EQ(m.ridgeLine, 0);
        continue;
      }
      const int id = firstPolyline[c] + cases[c].expected.polyline + 1;
      ASSERT_EQ(m.ridgeLine, id);
      const int count = t->ridgeLine(id - 1).count();
      EXPECT_EQ(m.ridgeFlag, cases[c].expected.flag < 0 ? count + cases[c].expected.flag : cases[c].expected.flag);
    }
  }
}

TEST(OvMapaCristas, SideLinksReachTheNeighbouringRidgeOnEachSide) {
  RidgePattern pattern = parallel_ridges(4);        // rows 100, 109, 118, 127
  pattern.polylines.push_back(run(100, 300, 109, 300));  // 10 points: no links
  pattern.polylines.push_back(run(100, 320, 109, 320));
  pattern.polylines.push_back(run(480, 400, 530, 400));  // leaves the 500 x 500 grid
  auto t = read_pattern(pattern);
  ASSERT_TRUE(t);
  OvMapaCristas map(500, 500);
  map.preparaTemplate(*t);
  ASSERT_EQ(t->ridgeLineCount(), 7);

  // Along a rightward ridge side A lies above (toward smaller y), side B
  // below; each link names the neighbour's point at the same column.
  auto pointAt = [&t](int id, int x) -> const RidgeLinePoint& {
    const RidgeLine& line = t->ridgeLine(id - 1);
    return line.point(x - line.point(0).x);
  };
  const RidgeLinePoint& middle = pointAt(2, 200);
  ASSERT_TRUE(middle.sideASet && middle.sideBSet);
  EXPECT_EQ(middle.sideALine, 1);
  EXPECT_EQ(middle.sideAPoint, pointAt(1, 200).pointIndex);
  EXPECT_EQ(middle.sideBLine, 3);
  EXPECT_EQ(middle.sideBPoint, pointAt(3, 200).pointIndex);
  EXPECT_FALSE(pointAt(1, 200).sideASet);  // nothing above the top ridge within reach
  EXPECT_FALSE(pointAt(4, 200).sideBSet);
  for (int id : {5, 6}) {
    const RidgeLine& shortLine = t->ridgeLine(id - 1);
    ASSERT_EQ(shortLine.count(), 10);
    for (int i = 0; i < shortLine.count(); ++i) EXPECT_FALSE(shortLine.point(i).sideASet || shortLine.point(i).sideBSet);
  }
  // Points beyond the grid are not stamped; the rest of their line is.
  EXPECT_EQ(map.cell(520, 400), nullptr);
  ASSERT_NE(map.cell(490, 400), nullptr);
  EXPECT_EQ(map.cell(490, 400)->id, 7);
  EXPECT_EQ(map.cell(490, 400)->pointIndex, 10);
}

TEST(OvMapaCristas, WhereRidgesCrossTheLaterStampIsSeen) {
  RidgePattern pattern;
  pattern.polylines = {run(100, 120, 160, 120), run(130, 100, 130, 140)};
  pattern.minutiae = {ridge_ending(50, 50), ridge_ending(400, 400)};
  auto t = read_pattern(pattern);
  ASSERT_TRUE(t);
  OvMapaCristas map(500, 500);
  map.preparaTemplate(*t);
  ASSERT_EQ(map.cell(130, 120)->id, 2);
  EXPECT_EQ(map.cell(130, 120)->pointIndex, 20);
  // The first line's point there searches from its own pixel, which holds
  // the second line's stamp: both sides link to it.
  const RidgeLinePoint& crossing = t->ridgeLine(0).point(30);
  ASSERT_EQ(crossing.x, 130);
  EXPECT_EQ(crossing.sideALine, 2);
  EXPECT_EQ(crossing.sideAPoint, 20);
  EXPECT_EQ(crossing.sideBLine, 2);
  EXPECT_EQ(crossing.sideBPoint, 20);
}

TEST(OvMapaCristas, APreparedTemplateIsNotPreparedAgain) {
  auto first = read_pattern(parallel_ridges(6));
  auto second = read_pattern(parallel_ridges(3).moved(0, 200));
  ASSERT_TRUE(first && second);
  OvMapaCristas map(500, 500);
  map.preparaTemplate(*first);
  const RidgeLinePoint before = first->ridgeLine(2).point(40);
  const int16_t tied = first->minutia(0).ridgeLine;
  map.preparaTemplate(*second);

  first->minutia(0).ridgeLine = 77;
  map.preparaTemplate(*first);
  EXPECT_EQ(first->minutia(0).ridgeLine, 77);  // nothing was tied again
  EXPECT_NE(tied, 77);
  EXPECT_EQ(map.cell(before.x, before.y)->id, -1);  // the grid still holds the second template
  const RidgeLinePoint& after = first->ridgeLine(2).point(40);
  EXPECT_EQ(after.sideALine, before.sideALine);
  EXPECT_EQ(after.sideBPoint, before.sideBPoint);

  // Rebuilt lines (the template read afresh) are prepared again.
  first = read_pattern(parallel_ridges(6));
  map.preparaTemplate(*first);
  EXPECT_EQ(first->minutia(0).ridgeLine, tied);
  EXPECT_EQ(map.cell(before.x, before.y)->id, 3);
}

TEST(OvMapaCristas, TemplatesWithoutPolylinesPrepareToNothing) {
  RidgePattern pattern = parallel_ridges(3);
  pattern.polylines.clear();
  auto t = read_pattern(pattern);
  ASSERT_TRUE(t);
  for (int i = 0; i < t->minutiaCount(); ++i) t->minutia(i).ridgeLine = 1;
  OvMapaCristas map(500, 500);
  map.preparaTemplate(*t);
  EXPECT_EQ(t->ridgeLineCount(), 0);
  EXPECT_EQ(t->ridgeLinesPrepared(), 1);
  for (int i = 0; i < t->minutiaCount(); ++i) EXPECT_EQ(t->minutia(i).ridgeLine, 0);
}

std::vector<std::pair<int, int>> unpacked(const uint32_t* pixels, int count) {
  std::vector<std::pair<int, int>> out;
  for (int k = 0; k < count; ++k) out.emplace_back(OvMapaCristas::pixelX(pixels[k]), OvMapaCristas::pixelY(pixels[k]));
  return out;
}

TEST(OvMapaCristas, SegmentsAreWalkedAlongTheirLongerAxis) {
  using Pixels = std::vector<std::pair<int, int>>;
  struct Case {
    int x0, y0, x1, y1;
    Pixels pixels;
    bool reversed;
  };
  const Case cases[] = {
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}, false},
      {3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}, true},  // the same walk, read backwards
      {2, 5, 3, 1, {{3, 1}, {3, 2}, {2, 3}, {2, 4}, {2, 5}}, true},
      {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}, false},        // equal extents: x leads
      {-2, -1, -4, 0, {{-4, 0}, {-3, -1}, {-2, -1}}, true},  // signed halves
      {7, 7, 7, 7, {{7, 7}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
    const OvMapaCristas::Segment s = OvMapaCristas::tracaSegmento(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(unpacked(s.pixels.data(), s.count), c.pixels);
    EXPECT_EQ(s.reversed, c.reversed);
    // The queue and list forms hold the same walk from the start point.
    Pixels fromStart = c.pixels;
    if (c.reversed) fromStart.assign(c.pixels.rbegin(), c.pixels.rend());
    const std::deque<uint32_t> queue = OvMapaCristas::tracaSegmentoFila(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(unpacked(std::vector<uint32_t>(queue.begin(), queue.end()).data(), static_cast<int>(queue.size())),
              fromStart);
    const std::list<std::pair<int, int>> list = OvMapaCristas::tracaSegmentoLista(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(Pixels(list.begin(), list.end()), fromStart);
  }
  // At most 100 pixels; the long form allows 1000 when rows lead, and walks
  // from the start point whichever way the segment runs.
  EXPECT_EQ(OvMapaCristas::tracaSegmento(0, 0, 300, 20).count, 100);
  std::array<uint32_t, OvMapaCristas::kLongSegmentPixels> pixels{};
  EXPECT_EQ(OvMapaCristas::tracaSegmentoLongo(0, 0, 20, 300, pixels), 301);
  EXPECT_EQ(OvMapaCristas::tracaSegmentoLongo(0, 0, 300, 20, pixels), 100);
  ASSERT_EQ(OvMapaCristas::tracaSegmentoLongo(3, 1, 0, 0, pixels), 4);
  EXPECT_EQ(unpacked(pixels.data(), 4), (Pixels{{3, 1}, {2, 1}, {1, 0}, {0, 0}}));
}

TEST(TentativaCristas, TheBonusWeighsNeighboursAgainstSplits) {
  struct Case {
    int agree, disagree, two, three, more, bonus;
  };
  const Case cases[] = {
      {400, 0, 0, 0, 0, 10},  {439, 0, 0, 0, 0, 10},  {0, 39, 0, 0, 0, 0},  // truncated toward zero
      {0, 41, 0, 0, 0, -1},   {400, 0, 1, 0, 0, 8},   {400, 0, 0, 1, 0, 5},
      {400, 0, 0, 0, 1, 2},   {100, 20, 1, 1, 1, -13},
  };
  for (const Case& c : cases) {
    TentativaCristas t;
    t.define(0, 0, 0, 0, c.two, c.three, c.more, 0, 0, c.agree, c.disagree, 0, 0);
    EXPECT_EQ(t.ridgeBonus(), c.bonus) << c.agree << " " << c.disagree;
  }
  TentativaCristas copy;
  copy.define(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);
  EXPECT_EQ(copy.driftDisagree, 13);
  EXPECT_EQ(copy.linkedPoints, 1);
  copy.limpa();
  EXPECT_EQ(copy.driftDisagree, 0);
}

TEST(ResultadoCristas, EvaluationsOfTheAttempts) {
  // Attempt counters: linked points, neighbour agreement and disagreement,
  // drift agreement and disagreement, splits of two, three and more.
  auto attempt = [](int linked, int agree, int disagree, int driftAgree, int driftDisagree, int two, int three,
                    int more) {
    TentativaCristas t;
    t.define(linked, linked * 2, 0, 0, two, three, more, 0, 0, agree, disagree, driftAgree, driftDisagree);
    return t;
  };
  ResultadoCristas r;
  r.attemptPairs = 2;
  r.attempts[0] = attempt(800, 3000, 600, 90, 10, 1, 0, 0);
  r.attempts[1] = attempt(1000, 1200, 1200, 50, 50, 0, 1, 0);
  r.attempts[2] = attempt(300, 10, 0, 1, 0, 0, 0, 0);
  r.attempts[3] = attempt(-1, 0, 0, 0, 0, 0, 0, 0);
  r.bestValue = 5;

  EXPECT_EQ(r.melhorPorPontosLigados(), &r.attempts[1]);
  EXPECT_EQ(r.melhorPorTotalPontos(), &r.attempts[1]);
  EXPECT_EQ(r.mediaPontosLigados(), 700);  // (800 + 1000 + 300) / 3
  // Attempts 0 and 1 link more than the mean.
  EXPECT_DOUBLE_EQ(r.penalidadeQuebras(), (2.0 + 5.0) / 200);
  EXPECT_DOUBLE_EQ(r.concordanciaVizinhos(), 0.3 * (4200 - 1800) / 4200.0);
  EXPECT_DOUBLE_EQ(r.concordanciaDeriva(), 0.3 * (140 - 60) / 140.0);
  // Best by linked points has A = D: s minus its split penalty.
  EXPECT_DOUBLE_EQ(r.ajustaPontuacao(40), 0.4 - 0.05);
  EXPECT_DOUBLE_EQ(r.ajustaPontuacao(60), 0.6);
  EXPECT_DOUBLE_EQ(r.ajustaPontuacao(250), 1.0);
  // Attempts 0 and 1 link more than 750: the better gain is attempt 0's.
  EXPECT_DOUBLE_EQ(r.ajustaPontuacaoMaxima(40), 0.4 + 2400 / 6000.0 - 0.02);
  EXPECT_EQ(r.melhorTentativa(), &r.attempts[0]);
  EXPECT_DOUBLE_EQ(r.bestValue, 0.3 * 2400 / 3000.0 - 0.02);

  ResultadoCristas copy;
  copy.bestValue = 9;
  copy.copia(r);
  EXPECT_EQ(copy.attemptPairs, 2);
  EXPECT_EQ(copy.attempts[1].neighbourAgree, 1200);
  EXPECT_EQ(copy.bestValue, 9);
  copy.limpa();
  EXPECT_EQ(copy.attempts[1].neighbourAgree, 0);
  EXPECT_EQ(copy.attemptPairs, 0);
  EXPECT_EQ(copy.bestValue, 9);

  // Little linked: scores stay, the best attempt is none.
  ResultadoCristas few;
  few.attempts[0] = attempt(400, 100, 0, 0, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(few.ajustaPontuacao(30), 0.3);
  EXPECT_DOUBLE_EQ(few.ajustaPontuacaoMaxima(30), 0.3);
  EXPECT_EQ(few.penalidadeQuebras(), 0);  // no attempt pairs
  EXPECT_EQ(few.melhorTentativa(), nullptr);
  EXPECT_EQ(few.bestValue, -1);
  ResultadoCristas none;
  for (TentativaCristas& a : none.attempts) a.linkedPoints = a.totalPoints = -1;
  EXPECT_EQ(none.melhorPorPontosLigados(), nullptr);
  EXPECT_EQ(none.ajustaPontuacao(30), -1);
}

}  // namespace
}  // namespace dactyra::test
