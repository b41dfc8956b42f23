// The matcher's steps one at a time, on hand-made templates.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TemplateFixtures.h"
#include "matching/OvIdentificadorV1.h"
#include "platform/OvMaquinaVirtualIT.h"

namespace dactyra::test {
namespace {

// Gives each test a fresh matcher with the identification defaults, a 500 x 500 frame and room for
// 100 minutiae, over an arena of 256 KiB. Tests fill workList() by hand to drive one filter alone,
// or read mainList() after geraPares.
class MatcherSteps : public ::testing::Test {
 protected:
  void SetUp() override { rebuild(ParametrosComparacao::identificationDefaults()); }
  void rebuild(const ParametrosComparacao& params) {
    // The old matcher goes first, since it was built on the old platform; replacing the platform
    // under it would leave it with a dangling pointer while it is destroyed.
    matcher.reset();
    platform = std::make_unique<OvMaquinaVirtualIT>(262144);
    matcher = std::make_unique<OvIdentificadorV1>(platform.get(), nullptr, params,
                                                  TemplateLimits{500, 500, 100, 1000});
  }
  ListaParesSegmentos& list() { return matcher->workList(); }
  std::vector<int> rotations() {
    std::vector<int> out;
    for (int i = 0; i < list().count(); ++i) out.push_back(list()[i].rotation);
    return out;
  }

  // Declared before the matcher so that it outlives it: members are destroyed in reverse order.
  std::unique_ptr<OvMaquinaVirtualIT> platform;
  std::unique_ptr<OvIdentificadorV1> matcher;
};

// The defaults keep a distance of 16 and drop 17, measured round the circle. For peak 175, -169 is
// 191 and stays, 16 away, while -168 is 192 and goes. For peak -180, the rotation 180 is the same
// angle, at distance 0.
TEST_F(MatcherSteps, RotationFilterKeepsTheToleranceAroundThePeakAcrossTheWrap) {
  struct Case {
    int peak;
    std::vector<int> rotations;
    std::vector<int> kept;
  } cases[] = {
      {-30, {-47, -46, -30, -14, -13}, {-46, -30, -14}},
      {175, {-175, -169, -168, 159, 158}, {-175, -169, 159}},
      {-180, {180, 164, -164, 163}, {180, 164, -164}},
  };
  for (const Case& c : cases) {
    list().limpa();
    // Probe segments differ from pair to pair because insere refuses a repeat of the last pair.
    for (size_t i = 0; i < c.rotations.size(); ++i)
      list().insere(static_cast<int>(i), 0, false, c.rotations[i]);
    matcher->filtraRotacao(list(), c.peak);
    std::vector<int> kept = rotations();
    std::sort(kept.begin(), kept.end());
    std::vector<int> expected = c.kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected) << "peak " << c.peak;
  }
}

TEST_F(MatcherSteps, TransformationRotatesReferenceEndsInFixedPoint) {
  // r = 20: c = trunc(256 cos 20) = 240, s = trunc(256 sin 20) = 87, centre (250, 250).
  // R1 (300, 200): dx 50, dy -50 -> x' = 250 + (7650 >> 8) = 279,
  //                                   y' = 250 + (-16350 >> 8) = 250 - 64 = 186.
  // R2 (200, 260): dx -50, dy 10  -> x' = 250 + (-11130 >> 8) = 250 - 44 = 206,
  //                                   y' = 250 + (6750 >> 8) = 276.
  // P1 (280, 190), P2 (200, 270): tx = (480 - 485) / 2 = -2, ty = (460 - 462) / 2 = -1.
  auto probe = make_template({minutia_at(280, 190, 0), minutia_at(200, 270, 0)},
                             {edge_of(0, 1, 0, 10)});
  auto reference = make_template({minutia_at(300, 200, 0), minutia_at(200, 260, 0)},
                                 {edge_of(0, 1, 0, 10)});
  HistogramaTranslacao histogram(500, 500);
  list().limpa();
  list().insere(0, 0, false, 20);
  list().insere(0, 0, true, 20);  // refused: same segments as the last pair
  list().limpa();
  list().insere(0, 0, true, 20);  // inverted pairs use the same midpoints
  // Two roundings of negative values decide the result. The shift rounds down: -16350 / 256 =
  // -63.9 becomes -64, where a division would give -63 and y' = 187. The halving truncates towards
  // zero: -5 / 2 gives -2, where a shift would give -3. The returned 0 is the number of pairs
  // dropped.
  EXPECT_EQ(matcher->filtraTransformacao(histogram, list(), 20, *probe, *reference), 0);
  ASSERT_EQ(list().count(), 1);
  EXPECT_EQ(list()[0].tx, -2);
  EXPECT_EQ(list()[0].ty, -1);
  EXPECT_EQ(histogram.valor(-2, -1), 1);
}

TEST_F(MatcherSteps, TranslationBoundKeepsBelow500PixelsAndInsideTheHistogram) {
  // p6 = 250000. At r = 0 the reference stays as it is, and the translation
  // is the offset of the probe segment from the reference segment: (tx, ty)
  // with the reference's ends at (x, y) and (x, y + 20).
  const struct {
    int x, y, tx, ty;
    bool kept;
  } cases[] = {
      {0, 100, 499, 0, true},     {0, 100, 500, 0, false},    {499, 100, -499, 0, true},
      {500, 100, -500, 0, false}, {100, 0, 0, 499, true},     {100, 0, 0, 500, false},
      {100, 499, 0, -499, true},  {100, 500, 0, -500, false}, {0, 0, 354, 353, true},
      {0, 0, 354, 354, false},  // 354^2 + 353^2 = 249925; 354^2 + 354^2 = 250632
  };
  // One histogram serves all the cases. contagem() must read 1 after each kept pair, so the filter
  // has to empty the bins on every call, while the bounds gather over the cases and are checked
  // after the loop.
  HistogramaTranslacao histogram(500, 500);
  for (const auto& c : cases) {
    auto reference = make_template({minutia_at(c.x, c.y, 0), minutia_at(c.x, c.y + 20, 0)},
                                   {edge_of(0, 1, 90, 20)});
    auto probe = make_template(
        {minutia_at(c.x + c.tx, c.y + c.ty, 0), minutia_at(c.x + c.tx, c.y + c.ty + 20, 0)},
        {edge_of(0, 1, 90, 20)});
    list().limpa();
    list().insere(0, 0, false, 0);
    EXPECT_EQ(matcher->filtraTransformacao(histogram, list(), 0, *probe, *reference),
              c.kept ? 0 : 1)
        << c.tx << ", " << c.ty;
    if (!c.kept) continue;
    EXPECT_EQ(list()[0].tx, c.tx);
    EXPECT_EQ(list()[0].ty, c.ty);
    // The vote lands in a bin of the -500..499 grid, which holds it.
    EXPECT_EQ(histogram.contagem(), 1) << c.tx << ", " << c.ty;
    EXPECT_EQ(histogram.valor(c.tx, c.ty), 1) << c.tx << ", " << c.ty;
  }
  // Every kept vote fell within the histogram's rows and columns.
  EXPECT_GE(histogram.minimumRow(), 0);
  EXPECT_LT(histogram.maximumRow(), histogram.rows());
  EXPECT_GE(histogram.minimumColumn(), 0);
  EXPECT_LT(histogram.maximumColumn(), histogram.columns());
  // (-499 + 500) / 10 = 0 and (499 + 500) / 10 = 99. An offset of 500 would land in row 100, past
  // the last one, which the strict distance bound rules out.
  EXPECT_EQ(histogram.minimumRow(), 0);  // tx = -499
  EXPECT_EQ(histogram.maximumRow(), 99);  // tx = 499
}

TEST_F(MatcherSteps, TranslationToleranceAroundThePeakIsInclusive) {
  // p8 = 400: a squared distance of 400 stays, 401 goes.
  ParSegmentos kept{}, dropped{};
  kept.tx = 20;
  dropped.tx = 20;
  dropped.ty = 1;
  list().limpa();
  list().insereCompleto(kept);
  // Both pairs name segments 0 and 0: insere would refuse the second as a repeat, insereCompleto
  // takes it.
  list().insereCompleto(dropped);
  EXPECT_EQ(matcher->filtraTranslacao(list(), PicoTransformacao{}), 1);
  ASSERT_EQ(list().count(), 1);
  EXPECT_EQ(list()[0].ty, 0);
}

TEST_F(MatcherSteps, ConnectivityFilterDropsLonePairsAndReordersTheList) {
  // Edges 0..2 form a triangle over minutiae 0..2; edges 3 and 4 stand alone.
  std::vector<TemplateMinutia> m;
  for (int i = 0; i < 8; ++i) m.push_back(minutia_at(50 + 30 * i, 100 + 7 * i, 0));
  auto t = make_template(m, {edge_of(0, 1, 0, 30), edge_of(1, 2, 0, 30), edge_of(0, 2, 0, 60),
                             edge_of(3, 4, 0, 30), edge_of(5, 6, 0, 30)});
  list().limpa();
  // Pair i matches edge i with itself, so a pair is connected when its edge shares a minutia with
  // another listed edge. Once 3 is dropped the list reads 2, 0, 4, 1.
  for (int segment : {3, 0, 4, 1, 2}) list().insere(segment, segment, false, 0);
  EXPECT_EQ(matcher->filtraConexao(list(), *t, *t), 2);
  std::vector<int> order;
  for (int i = 0; i < list().count(); ++i) order.push_back(list()[i].probeSegment);
  // 3 is replaced by the last pair (2), later 4 by 1.
  EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
}

TEST_F(MatcherSteps, ConnectivityFilterKeepsAChainOfTwoPairs) {
  auto t = make_template({minutia_at(10, 10, 0), minutia_at(40, 10, 0), minutia_at(70, 10, 0)},
                         {edge_of(0, 1, 0, 30), edge_of(1, 2, 0, 30)});
  list().limpa();
  list().insere(0, 0, false, 0);
  list().insere(1, 1, false, 0);
  // The two edges meet in minutia 1 alone; one shared end is enough for both pairs to stay.
  EXPECT_EQ(matcher->filtraConexao(list(), *t, *t), 0);
}

TEST(MatcherCounters, ConnectivityCountersSaturateInsteadOfWrapping) {
  // 256 pairs share the correspondence (0, 0): an 8-bit counter that wrapped
  // would read 0 there and drop pairs that are all joined to each other.
  OvMaquinaVirtualIT platform(262144);
  OvIdentificadorV1 matcher(&platform, nullptr, ParametrosComparacao::identificationDefaults(),
                            TemplateLimits{500, 500, 300, 1000});
  std::vector<TemplateMinutia> m;
  for (int i = 0; i < 257; ++i) m.push_back(minutia_at(i, i, 0));
  std::vector<TemplateEdge> star;
  // Minutia 0 is an end of every edge, so each of the 256 pairs counts it once, and 256 is the
  // smallest count that wraps to 0 in eight bits. The limit of 300 minutiae above makes room for
  // the 257 used.
  for (int i = 1; i <= 256; ++i) star.push_back(edge_of(0, i, 0, 10));
  auto t = make_template(m, star);
  ListaParesSegmentos& list = matcher.workList();
  for (int i = 0; i < 256; ++i) list.insere(i, i, false, 0);
  EXPECT_EQ(matcher.filtraConexao(list, *t, *t), 0);
  EXPECT_EQ(list.count(), 256);
}

TEST_F(MatcherSteps, ScoreWeighsMatchedSegmentsAgainstMatchedMinutiae) {
  // Ten minutiae in a ring with four chords: N = 10, E = 14, and 40 minutiae
  // in each template: max(0, -20 + 28) + trunc(10 / 40 x 10) = 8 + 2.
  std::vector<TemplateMinutia> m;
  for (int i = 0; i < 40; ++i) m.push_back(minutia_at(20 + 11 * i, 50 + (i % 10) * 37, 0));
  std::vector<TemplateEdge> edges;
  for (int i = 0; i < 10; ++i) edges.push_back(edge_of(i, (i + 1) % 10, 0, 10));
  // The chords add segments but no minutiae, which lifts the first term: the ring alone, E = 10,
  // would give max(0, -20 + 20) = 0.
  for (int i = 0; i < 4; ++i) edges.push_back(edge_of(i, i + 5, 0, 10));
  auto t = make_template(m, edges);
  list().limpa();
  for (int i = 0; i < 14; ++i) list().insere(i, i, false, 0);
  EXPECT_EQ(matcher->calculaPontuacao(*t, *t, list(), matcher->identifyLog()), 10);
  EXPECT_EQ(matcher->identifyLog().matchedMinutiae, 10);
  EXPECT_EQ(matcher->identifyLog().matchedSegments, 14);
  EXPECT_EQ(matcher->identifyLog().score, 10);
  // The log points at the matcher's own graph and holds no copy, so the pointer must not be used
  // after the matcher is gone.
  EXPECT_EQ(matcher->identifyLog().graph, &matcher->graph());
}

TEST_F(MatcherSteps, APairPassingDirectAndInvertedTestsIsDirect) {
  // u = 0 with ends at 90 and 270: A1 = A2 = 90 on both sides.
  auto t = make_template({minutia_at(100, 100, 90), minutia_at(140, 100, 270)},
                         {edge_of(0, 1, 0, 40)});
  matcher->preparaTemplate(*t, 180, false);
  HistogramaRotacao histogram;
  matcher->mainList().limpa();
  matcher->geraPares(histogram, *t, *t);
  // Swapping the ends of this segment gives the same two relative angles, so both tests pass. The
  // pair must still be stored once and cast a single vote, at rotation 0.
  ASSERT_EQ(matcher->mainList().count(), 1);
  EXPECT_EQ(matcher->mainList()[0].inverted, 0);
  EXPECT_EQ(matcher->mainList()[0].rotation, 0);
  EXPECT_EQ(histogram.valor(0), 1);
}

TEST_F(MatcherSteps, HostileReferenceSegmentsAreSkipped) {
  auto probe = make_template({minutia_at(100, 100, 90), minutia_at(140, 100, 270)},
                             {edge_of(0, 1, 0, 40)});
  // Each of the first six edges breaks one rule: angles 400 and 180 lie outside 0..179, lengths
  // 30000 and -5 have no place in the tables, end 9 names no minutia, and 1 to 1 joins a minutia
  // to itself. The minutia angle 29970 = 83 x 360 + 90 must not rule out the last edge.
  auto hostile = make_template(
      {minutia_at(100, 100, 29970), minutia_at(140, 100, 270)},  // 29970 = 90 mod 360
      {edge_of(0, 1, 400, 40), edge_of(0, 1, 180, 40), edge_of(0, 1, 0, 30000),
       edge_of(0, 1, 0, -5), edge_of(0, 9, 0, 40), edge_of(1, 1, 0, 40), edge_of(0, 1, 0, 40, 255)});
  matcher->preparaTemplate(*probe, 180, false);
  HistogramaRotacao histogram;
  matcher->mainList().limpa();
  matcher->geraPares(histogram, *probe, *hostile);
  // Only the last segment fits the tables; 255 reads as a missing count.
  ASSERT_EQ(matcher->mainList().count(), 1);
  // Index 6 is the position in the reference's own edge list, so skipped segments still count in
  // the numbering.
  EXPECT_EQ(matcher->mainList()[0].referenceSegment, 6);
}

TEST_F(MatcherSteps, AVerificationWithNoCandidateLeavesTheResultAlone) {
  auto probe = make_template({minutia_at(100, 100, 0), minutia_at(120, 100, 0)},
                             {edge_of(0, 1, 0, 20)});
  auto reference = make_template({minutia_at(100, 100, 0), minutia_at(300, 100, 0)},
                                 {edge_of(0, 1, 0, 200)});
  // Lengths 20 and 200 form no pair. The marker 77 must survive the call, so a caller has to go by
  // the returned 0 and the zeroed log, since values may still hold an earlier result.
  matcher->result().values[0] = 77;
  matcher->defineParametros(ParametrosComparacao::verificationDefaults());
  matcher->preparaTemplate(*probe, 180, true);
  EXPECT_EQ(matcher->identificaImpressao(*probe, *reference, 180), 0);
  EXPECT_EQ(matcher->verifyLog().matchedMinutiae, 0);
  EXPECT_EQ(matcher->verifyLog().matchedSegments, 0);
  EXPECT_EQ(matcher->verifyLog().score, 0);
  EXPECT_EQ(matcher->result().values[0], 77);
}

TEST_F(MatcherSteps, EmptyTemplatesScoreZero) {
  auto empty = make_template({}, {});
  auto t = make_template({minutia_at(100, 100, 0), minutia_at(120, 100, 0)},
                         {edge_of(0, 1, 0, 20)});
  matcher->preparaTemplate(*empty, 180, false);
  EXPECT_EQ(matcher->identificaImpressaoUnica(*empty, *t, 180), 0);
  matcher->preparaTemplate(*t, 180, false);
  EXPECT_EQ(matcher->identificaImpressaoUnica(*t, *empty, 180), 0);
  EXPECT_EQ(matcher->identificaImpressao(*t, *empty, 180), 0);
  // Neither template is empty in these last two calls: a single segment compared with itself
  // scores 0 as well.
  EXPECT_EQ(matcher->verificaImpressao(*t, *t, 180), 0);
  EXPECT_EQ(matcher->identificaLatente(*t, *t, 180), 0);
}

TEST_F(MatcherSteps, ThresholdAdjustmentGuardsAZeroWeight) {
  // 40 / 2 = 20 goes into both p9 and p10, and stays there until restauraParametros brings back
  // the 15 of p9.
  EXPECT_EQ(matcher->ajustaLimiares(40), 20);  // p15 = 2
  ParametrosComparacao p;
  matcher->obtemParametros(&p);
  EXPECT_EQ(p.p9, 20);
  EXPECT_EQ(p.p10, 20);
  matcher->restauraParametros();
  matcher->obtemParametros(&p);
  EXPECT_EQ(p.p9, 15);
  ParametrosComparacao noWeight = ParametrosComparacao::identificationDefaults();
  // A zero weight must not be divided by; the 40 then comes back unchanged.
  noWeight.p15 = 0;
  matcher->defineParametros(noWeight);
  EXPECT_EQ(matcher->ajustaLimiares(40), 40);
}

// The result lies in -180..179: 10 - 350 = -340 becomes 20, and a half turn gives -180. The
// rotation histogram uses -179..180 instead and counts -180 as 180, so the two ranges differ at
// the half turn.
TEST(MatcherTables, RotationDifferenceIsCircular) {
  EXPECT_EQ(OvIdentificadorV1::rotationDifference(10, 350), 20);
  EXPECT_EQ(OvIdentificadorV1::rotationDifference(350, 10), -20);
  EXPECT_EQ(OvIdentificadorV1::rotationDifference(180, 0), -180);
  EXPECT_EQ(OvIdentificadorV1::rotationDifference(0, 181), 179);
}

TEST(MatcherTables, DormantTablesAreMadeOnlyWhenUsed) {
  OvMaquinaVirtualIT platform(262144);
  OvIdentificadorV1 matcher(&platform, nullptr, ParametrosComparacao::identificationDefaults(),
                            TemplateLimits{500, 500, 100, 1000});
  EXPECT_FALSE(matcher.hasAccumulator());
  EXPECT_FALSE(matcher.hasWindowList());
  PicoTransformacao peak;
  // Asking for a peak creates the accumulator, although it holds no votes yet and the answer is
  // false.
  EXPECT_FALSE(matcher.picoAcumulador(peak));
  EXPECT_TRUE(matcher.hasAccumulator());
}

TEST(MatcherTables, ASmallArenaFailsTheConstruction) {
  // 100 KiB is too little for tables that fit in 256 KiB above with the same limits. When a
  // constructor throws, the destructor of that object does not run, so the blocks already taken
  // must be given back by finished members or by the constructor itself.
  OvMaquinaVirtualIT platform(100 * 1024);
  EXPECT_THROW(OvIdentificadorV1(&platform, nullptr, ParametrosComparacao(),
                                 TemplateLimits{500, 500, 100, 1000}),
               std::bad_alloc);
  EXPECT_EQ(platform.contaBlocos(), 0);  // every block went back
}

}  // namespace
}  // namespace dactyra::test
