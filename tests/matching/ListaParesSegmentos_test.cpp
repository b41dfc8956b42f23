/*
 * Exercises the fixed-capacity list of segment pairs that the matcher's filters edit in place.
 * insere appends until the capacity is reached; the removals differ in whether the order survives,
 * which matters to code that walks the list while removing. Copies go into a list passed by the
 * caller, and rotation windows are drawn from a list already sorted by rotation.
 */
#include "matching/ListaParesSegmentos.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> probeSegments(const ListaParesSegmentos& list) {
  std::vector<int> out;
  for (int i = 0; i < list.count(); ++i) out.push_back(list[i].probeSegment);
  return out;
}

TEST(ListaParesSegmentos, RefusesARepeatOfTheLastPairOnly) {
  ListaParesSegmentos list(10);
  EXPECT_TRUE(list.insere(1, 2, false, 10));
  // A different flag and rotation do not make it a new pair, and the refused call leaves the
  // stored one as it was.
  EXPECT_FALSE(list.insere(1, 2, true, -170));
  EXPECT_TRUE(list.insere(1, 3, false, 0));
  EXPECT_TRUE(list.insere(1, 2, false, 10));
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list[0].inverted, 0);
  EXPECT_EQ(list[0].tx, 0);
}

TEST(ListaParesSegmentos, RefusesPairsOnceFull) {
  ListaParesSegmentos list(2);
  EXPECT_TRUE(list.insere(0, 0, false, 0));
  EXPECT_TRUE(list.insere(0, 1, false, 0));
  EXPECT_TRUE(list.cheia());
  EXPECT_FALSE(list.insere(0, 2, false, 0));
  ListaParesSegmentos none(0);
  EXPECT_FALSE(none.insere(0, 0, false, 0));
}

TEST(ListaParesSegmentos, SortsByProbeThenReferenceSegment) {
  ListaParesSegmentos list(10);
  list.insere(3, 1, false, 0);
  list.insere(1, 7, false, 0);
  list.insere(3, 0, false, 0);
  list.insere(1, 2, false, 0);
  list.ordena(0);
  const int expected[][2] = {{1, 2}, {1, 7}, {3, 0}, {3, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list[i].probeSegment, expected[i][0]);
    EXPECT_EQ(list[i].referenceSegment, expected[i][1]);
  }
}

TEST(ListaParesSegmentos, RemovalMovesTheLastPairIntoTheHole) {
  ListaParesSegmentos list(10);
  for (int i = 0; i < 5; ++i) list.insere(i, i, false, 0);
  // Pair 4 fills slot 1, so the order changes. removeIndice below closes the gap by shifting
  // instead: 4, 2, 3 keep their order.
  list.removeReplacingWithLast(1);
  EXPECT_EQ(probeSegments(list), (std::vector<int>{0, 4, 2, 3}));
  list.removeIndice(0);
  EXPECT_EQ(probeSegments(list), (std::vector<int>{4, 2, 3}));
  list.removePar(2, 2);
  EXPECT_EQ(probeSegments(list), (std::vector<int>{4, 3}));
}

TEST(ListaParesSegmentos, RemoveWhereAsksEachPairOnceAndFillsHolesFromTheEnd) {
  ListaParesSegmentos list(10);
  for (int i = 0; i < 6; ++i) list.insere(i, i, false, 0);
  std::vector<int> asked;
  // A pair moved into a hole has not been asked yet, so the same index is visited again before the
  // walk goes on.
  const int removed = list.removeWhere([&](ParSegmentos& pair) {
    asked.push_back(pair.probeSegment);
    pair.tx = 7;  // kept pairs may be edited
    return pair.probeSegment == 1 || pair.probeSegment == 5 || pair.probeSegment == 2;
  });
  EXPECT_EQ(removed, 3);
  // 1 goes, 5 moves in and goes, 4 moves in; 2 goes, 3 moves in.
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 5, 4, 2, 3}));
  EXPECT_EQ(probeSegments(list), (std::vector<int>{0, 4, 3}));
  for (int i = 0; i < list.count(); ++i) EXPECT_EQ(list[i].tx, 7);
}

TEST(ListaParesSegmentos, CopiesARangeWrappingPastTheEnd) {
  ListaParesSegmentos list(10), out(10);
  for (int i = 0; i < 6; ++i) list.insere(i, 0, false, 0);
  // The end index is exclusive: indices 4 and 5, then 0 and 1. The copia below replaces these
  // four, hence 6 pairs and not 10.
  list.copiaFaixa(4, 2, out);
  EXPECT_EQ(probeSegments(out), (std::vector<int>{4, 5, 0, 1}));
  list.copia(out);
  EXPECT_EQ(out.count(), 6);
}

TEST(ListaParesSegmentos, RotationWindowsHandOutTheStrongestRotation) {
  ListaParesSegmentos list(100), window(100);
  for (int i = 0; i < 6; ++i) list.insere(i, 0, false, 30);
  for (int i = 0; i < 3; ++i) list.insere(10 + i, 1, false, -100);
  list.setRotationWindows(5, 8, 2);
  list.ordenaPorRotacao();
  PicoTransformacao peak;
  ASSERT_TRUE(list.proximaJanela(peak, window));
  EXPECT_EQ(peak.rotation, 28);  // the first of the rotations whose window holds all six
  EXPECT_EQ(window.count(), 6);
  // The list has moved on past the six pairs at 30, and the three at -100 are not handed out.
  EXPECT_FALSE(list.proximaJanela(peak, window));
}

}  // namespace
