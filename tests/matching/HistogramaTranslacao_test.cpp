/*
 * Exercises the two-dimensional vote grid for translations: with a 500-pixel frame, row = (tx +
 * 500) / 10 and column = (ty + 500) / 10. Adding a vote also widens the bounds, and procuraPico
 * tries just the bins strictly between them, so several cases first add outlying votes to open the
 * area. limpa empties the bins but keeps those bounds; reset drops both.
 */
#include "matching/HistogramaTranslacao.h"

#include <gtest/gtest.h>

namespace {

// weightedSum starts at 0, so a -1 can only have been written by the search.
struct Peak {
  int16_t tx = 0, ty = 0;
  int rawBin = -1, weightedSum = 0;
};

Peak peakOf(const HistogramaTranslacao& h) {
  Peak p;
  h.procuraPico(p.tx, p.ty, p.rawBin, p.weightedSum);
  return p;
}

TEST(HistogramaTranslacao, BinsTenPixelsFromMinusTheFrame) {
  HistogramaTranslacao h(500, 500);
  EXPECT_EQ(h.rows(), 100);
  EXPECT_EQ(h.columns(), 100);
  h.adiciona(-500, -500);
  h.adiciona(499, 499);
  h.adiciona(3, -7);
  EXPECT_EQ(h.valor(-491, -491), 1);
  EXPECT_EQ(h.valor(490, 490), 1);
  EXPECT_EQ(h.valor(0, -10), 1);  // row 50, column 49
  EXPECT_EQ(h.minimumRow(), 0);
  EXPECT_EQ(h.maximumRow(), 99);
}

TEST(HistogramaTranslacao, IgnoresTranslationsOutsideTheGrid) {
  HistogramaTranslacao h(500, 500);
  // -501 has to be caught in pixels: (-501 + 500) / 10 truncates to row 0 in C++. 500 would give
  // row 100, one past the end.
  for (auto [tx, ty] : {std::pair{-501, 0}, {500, 0}, {0, -501}, {0, 500}, {-32768, 32767}})
    h.adiciona(tx, ty);
  EXPECT_EQ(h.contagem(), 0);
  EXPECT_EQ(h.maximumRow(), -1);
  HistogramaTranslacao narrow(200, 200);  // narrower than the 300-pixel bound
  narrow.adiciona(299, 0);
  EXPECT_EQ(narrow.contagem(), 0);
}

TEST(HistogramaTranslacao, PeakIsTheLowerEdgeOfTheBestBin) {
  HistogramaTranslacao h(500, 500);
  h.adiciona(-21, 0);  // row 47, column 50: bounds for the search
  h.adiciona(19, 40);  // row 51, column 54
  for (int i = 0; i < 3; ++i) h.adiciona(5, 25);  // row 50, column 52
  h.adiciona(-5, 25);                             // row 49, column 52
  const Peak p = peakOf(h);
  EXPECT_EQ(p.tx, 0);
  EXPECT_EQ(p.ty, 20);
  EXPECT_EQ(p.rawBin, 3);
  // Row 50 spans tx 0..9 and column 52 spans ty 20..29. The centre weighs 3 and the vote next to
  // it in row 49 adds 1.
  EXPECT_EQ(p.weightedSum, 3 * 3 + 1);
}

TEST(HistogramaTranslacao, TiesGoToTheEarlierRowThenColumn) {
  HistogramaTranslacao h(500, 500);
  h.adiciona(-500, -500);
  h.adiciona(499, 499);
  // This bin and the next two score 3 each. Their rows are 60, 40 and 40, their columns 60, 70 and
  // 30, so row 40, column 30 wins.
  h.adiciona(100, 100);
  h.adiciona(-100, 200);
  h.adiciona(-100, -200);
  const Peak p = peakOf(h);
  EXPECT_EQ(p.tx, -100);
  EXPECT_EQ(p.ty, -200);
}

TEST(HistogramaTranslacao, SearchesStrictlyInsideTheBounds) {
  HistogramaTranslacao h(500, 500);
  h.adiciona(0, 0);
  h.adiciona(0, 50);  // one row: nothing lies strictly inside
  EXPECT_EQ(peakOf(h).weightedSum, -1);
  h.limpa();  // keeps the bounds
  h.adiciona(0, 20);
  EXPECT_EQ(peakOf(h).weightedSum, -1);
  HistogramaTranslacao wide(500, 500);
  wide.adiciona(-100, -100);
  wide.adiciona(100, 100);
  wide.limpa();
  wide.adiciona(0, 20);
  EXPECT_EQ(peakOf(wide).weightedSum, 3);  // earlier bounds still apply
  wide.reset();
  wide.adiciona(0, 20);
  EXPECT_EQ(peakOf(wide).weightedSum, -1);  // a fresh comparison starts narrow
}

TEST(HistogramaTranslacao, SaturatesAt255AndStopsRemovingAtZero) {
  HistogramaTranslacao h(500, 500);
  for (int i = 0; i < 256; ++i) h.adiciona(0, 0);
  EXPECT_EQ(h.valor(0, 0), 255);
  h.remove(30, 30);
  EXPECT_EQ(h.valor(30, 30), 0);
  EXPECT_EQ(h.contagem(), 255);
}

}  // namespace
