/*
 * Exercises the circular histogram of rotation votes. adiciona folds an angle into -179..180 and
 * counts it in a one-degree bin, bin = rotation + 179; procuraPico then slides a seven-bin
 * weighted window between the lowest and highest rotation added. Its last argument picks the peak:
 * 0 the strongest, 1 the best one left once the surroundings of the first are shut out. Cases that
 * search twice fill the histogram again in between.
 */
#include "matching/HistogramaRotacao.h"

#include <gtest/gtest.h>

namespace {

struct Peak {
  int rotation;
  int rawBin;
  int weightedSum;
};

Peak peakOf(HistogramaRotacao& h, int n) {
  PicoTransformacao p;
  Peak out{0, -1, 0};
  h.procuraPico(p, out.rawBin, out.weightedSum, n);
  out.rotation = p.rotation;
  return out;
}

TEST(HistogramaRotacao, WrapsRotationsIntoMinus179To180) {
  struct Case {
    int added;
    int countedAs;
  } cases[] = {{-180, 180}, {540, 180}, {181, -179}, {-179, -179}, {180, 180}, {0, 0},
               {-540, 180}, {721, 1}, {-32768, HistogramaRotacao::wrap(-32768)}};
  // -32768 folds to -8 (91 turns of 360 added). Taking the expected value from wrap itself checks
  // that adiciona and wrap agree.
  for (const Case& c : cases) {
    HistogramaRotacao h;
    h.limpa();
    h.adiciona(c.added);
    EXPECT_EQ(h.valor(c.countedAs), 1) << c.added;
    EXPECT_GE(HistogramaRotacao::wrap(c.added), -179);
    EXPECT_LE(HistogramaRotacao::wrap(c.added), 180);
  }
}

TEST(HistogramaRotacao, SearchesTheWholeCircleWhenTheLowBoundIsBelowThree) {
  HistogramaRotacao h;
  h.limpa();
  h.adiciona(-179);  // bin 0
  h.adiciona(180);   // bin 359
  const Peak p = peakOf(h, 0);
  // These are bin numbers: 3..362 spans 360 bins, so each rotation is tried once, bins 0..2
  // through their copies at 360..362. Without a search the bounds read as rotations, as in the
  // copy case below.
  EXPECT_EQ(h.minimum(), 3);
  EXPECT_EQ(h.maximum(), 362);
  // Bin 359 (rotation 180) sees bin 0 through the copies: 3 x 1 + 2 x 1.
  // Bin 360 (rotation -179 again, through the copy) sees 3 x 1 + 2 x 1 as well
  // and loses the tie to the lower bin.
  EXPECT_EQ(p.weightedSum, 5);
  EXPECT_EQ(p.rotation, 180);
  EXPECT_EQ(p.rawBin, 1);
}

TEST(HistogramaRotacao, WeightsTheWindowOneOneTwoThreeTwoOneOne) {
  HistogramaRotacao h;
  h.limpa();
  for (int r = 17; r <= 23; ++r) h.adiciona(r);
  h.adiciona(20);
  const Peak p = peakOf(h, 0);
  EXPECT_EQ(p.rotation, 20);
  EXPECT_EQ(p.rawBin, 2);
  EXPECT_EQ(p.weightedSum, 1 + 1 + 2 + 3 * 2 + 2 + 1 + 1);
}

TEST(HistogramaRotacao, LaterPeaksSkipFiveDegreesAroundEarlierOnes) {
  HistogramaRotacao h;
  h.limpa();
  for (int i = 0; i < 10; ++i) h.adiciona(40);
  for (int i = 0; i < 4; ++i) h.adiciona(-60);
  EXPECT_EQ(peakOf(h, 0).rotation, 40);
  h.limpa();
  for (int i = 0; i < 10; ++i) h.adiciona(40);
  for (int i = 0; i < 4; ++i) h.adiciona(-60);
  // If the neighbours of 40 stayed in the search, rotation 39 would score 2 x 10 = 20 and beat the
  // 3 x 4 = 12 at -60.
  const Peak second = peakOf(h, 1);
  EXPECT_EQ(second.rotation, -60);
  EXPECT_EQ(second.weightedSum, 12);
}

TEST(HistogramaRotacao, ASecondPeakWithNothingLeftHasSumMinusOne) {
  HistogramaRotacao h;
  h.limpa();
  h.adiciona(100);  // bounds 100..100: only bin 279 is searched
  EXPECT_EQ(peakOf(h, 0).weightedSum, 3);
  h.limpa();
  h.adiciona(100);
  const Peak second = peakOf(h, 1);
  EXPECT_EQ(second.weightedSum, -1);
  EXPECT_EQ(second.rotation, 100);  // unchanged from the first pass
}

TEST(HistogramaRotacao, ExclusionWrapsAcrossPlusMinus180) {
  HistogramaRotacao h;
  h.limpa();
  for (int i = 0; i < 10; ++i) h.adiciona(178);
  for (int i = 0; i < 3; ++i) h.adiciona(-178);  // 4 degrees away across the wrap
  for (int i = 0; i < 2; ++i) h.adiciona(90);
  // Without the wrap, -178 would win with 3 x 3 = 9 against 3 x 2 = 6 at 90.
  const Peak second = peakOf(h, 1);
  EXPECT_EQ(second.rotation, 90);
}

TEST(HistogramaRotacao, TiesGoToTheLowestBin) {
  HistogramaRotacao h;
  h.limpa();
  h.adiciona(-50);
  h.adiciona(50);
  EXPECT_EQ(peakOf(h, 0).rotation, -50);
}

TEST(HistogramaRotacao, RemoveStopsAtZeroAndCopyCarriesBounds) {
  HistogramaRotacao h;
  h.limpa();
  h.adiciona(10);
  h.remove(10);
  h.remove(10);
  EXPECT_EQ(h.valor(10), 0);
  // The total drops on each call while the bin stops at zero: 1 - 2 = -1.
  EXPECT_EQ(h.contagem(), -1);
  h.adiciona(-30);
  h.adiciona(60);
  HistogramaRotacao copy;
  h.copia(copy);
  EXPECT_EQ(copy.minimum(), -30);
  EXPECT_EQ(copy.maximum(), 60);
  EXPECT_EQ(copy.valor(60), 1);
  EXPECT_EQ(copy.somaJanela(60), 3);
}

}  // namespace
