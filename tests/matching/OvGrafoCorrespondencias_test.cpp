#include "matching/OvGrafoCorrespondencias.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "TemplateFixtures.h"
#include "matching/ResultadoComparacao.h"
#include "platform/OvMaquinaVirtualIT.h"

namespace dactyra::test {
namespace {

class Graph : public ::testing::Test {
 protected:
  Graph() : platform(262144), graph({}, &platform, TemplateLimits{500, 500, 100, 1000}, 255) {
    graph.limpa();
  }
  void settle() {
    graph.contaApoio();
    graph.resolveConflitos();
    graph.separaGrafos();
  }
  std::pair<int, int> totals() const {
    int n = 0, e = 0;
    graph.totais(n, e);
    return {n, e};
  }

  OvMaquinaVirtualIT platform;
  OvGrafoCorrespondencias graph;
};

TEST_F(Graph, TwoPairsSharingACorrespondenceMakeOnePath) {
  graph.adicionaAresta(0, 0, 1, 1);
  graph.adicionaAresta(1, 1, 2, 2);
  settle();
  EXPECT_EQ(graph.nodeCount(), 3);
  EXPECT_EQ(graph.cellCount(), 4);
  EXPECT_EQ(graph.componentCount(), 1);
  EXPECT_EQ(totals(), std::make_pair(3, 2));
  EXPECT_EQ(graph.node(1).degree, 2);
}

TEST_F(Graph, ConflictsKeepTheBetterSupportedNode) {
  // (0, 0) has two unambiguous neighbours, (0, 5) one: (0, 5) goes.
  graph.adicionaAresta(0, 0, 1, 1);
  graph.adicionaAresta(0, 0, 2, 2);
  graph.adicionaAresta(0, 5, 3, 3);
  EXPECT_EQ(graph.node(0).probeLink, -1);  // first of several
  EXPECT_EQ(graph.node(3).probeLink, 0);
  EXPECT_EQ(graph.node(1).probeLink, -2);
  settle();
  EXPECT_EQ(graph.node(0).removed, 0);
  EXPECT_EQ(graph.node(3).removed, 1);
}

TEST_F(Graph, AFullTieRemovesTheLaterNode) {
  graph.adicionaAresta(0, 0, 1, 1);
  graph.adicionaAresta(2, 0, 3, 3);
  settle();
  EXPECT_EQ(graph.node(0).removed, 0);
  EXPECT_EQ(graph.node(2).removed, 1);
  EXPECT_EQ(totals().first, 2);  // the largest component: (0, 0) and (1, 1)
}

TEST_F(Graph, ARepeatedPairCountsTwice) {
  graph.adicionaAresta(0, 0, 1, 1);
  graph.adicionaAresta(0, 0, 1, 1);
  settle();
  EXPECT_EQ(graph.node(0).degree, 2);
  EXPECT_EQ(graph.node(1).degree, 2);
  EXPECT_EQ(totals(), std::make_pair(2, 2));
  auto t = make_template({minutia_at(0, 0, 0), minutia_at(10, 0, 0)}, {edge_of(0, 1, 0, 10)});
  ResultadoComparacao block;
  const ExportedPairs written = graph.exportaResultado(block, *t, *t);
  EXPECT_EQ(written.minutiae, 2);
  EXPECT_EQ(written.segments, 2);
  EXPECT_EQ(block.probeSegments()[0], 0);
  EXPECT_EQ(block.probeSegments()[1], 0);
}

// Two components: L of three nodes around (150, 250) and C of two nodes
// `separation` pixels to its right, in the reference; the probe is the
// reference turned by `rotation` degrees about the frame centre, with C moved
// by a further `offset` pixels.
struct MergeCase {
  int rotation;
  int separation;
  int offset;
  bool merges;
};

std::vector<TemplateMinutia> turned(const std::vector<TemplateMinutia>& in, int degrees) {
  const double r = degrees * 3.14159265358979323846 / 180, c = std::cos(r), s = std::sin(r);
  std::vector<TemplateMinutia> out = in;
  for (TemplateMinutia& m : out) {
    const double dx = m.x - 250, dy = m.y - 250;
    m.x = static_cast<int16_t>(std::lround(250 + c * dx + s * dy));
    m.y = static_cast<int16_t>(std::lround(250 - s * dx + c * dy));
  }
  return out;
}

class GraphMerge : public Graph, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(GraphMerge, ComponentsWhereTheLargestSaysTheyShouldBeCount) {
  const MergeCase& c = GetParam();
  const int cx = 150 + c.separation;
  std::vector<TemplateMinutia> reference = {minutia_at(140, 240, 0), minutia_at(160, 240, 0),
                                            minutia_at(150, 270, 0), minutia_at(cx, 240, 0),
                                            minutia_at(cx, 260, 0)};
  std::vector<TemplateMinutia> probe = turned(reference, c.rotation);
  probe[3].x = static_cast<int16_t>(probe[3].x + c.offset);
  probe[4].x = static_cast<int16_t>(probe[4].x + c.offset);
  graph.adicionaAresta(0, 0, 1, 1);
  graph.adicionaAresta(1, 1, 2, 2);
  graph.adicionaAresta(3, 3, 4, 4);
  settle();
  graph.fundeGrafos(probe.data(), reference.data());
  ASSERT_EQ(graph.componentCount(), 2);
  EXPECT_EQ(graph.component(1).valid, c.merges);
  EXPECT_EQ(totals().first, c.merges ? 5 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphMerge,
    ::testing::Values(MergeCase{0, 100, 0, true}, MergeCase{0, 100, 99, true},
                      MergeCase{0, 100, 150, false}, MergeCase{0, 150, 150, false},
                      // A turned print: the matcher's sense of rotation brings the
                      // components together; the opposite sense misses by ~190 px.
                      MergeCase{40, 150, 0, true}, MergeCase{-40, 150, 0, true},
                      MergeCase{40, 150, 150, false}));

TEST_F(Graph, ExportPutsMatchedPairsFirst) {
  // Component 0 (two nodes) does not count; component 1 (three) does.
  graph.adicionaAresta(0, 0, 1, 1);
  graph.adicionaAresta(2, 2, 3, 3);
  graph.adicionaAresta(3, 3, 4, 4);
  settle();
  // In the probe the small component lies 200 pixels further from the large one.
  std::vector<TemplateMinutia> far = {minutia_at(200, 300, 0), minutia_at(220, 300, 0),
                                      minutia_at(300, 300, 0), minutia_at(310, 300, 0),
                                      minutia_at(320, 300, 0)};
  std::vector<TemplateMinutia> probe = far;
  probe[0].x = 0;
  probe[1].x = 20;
  graph.fundeGrafos(probe.data(), far.data());
  ASSERT_EQ(graph.largestComponent(), 1);
  ASSERT_EQ(graph.component(0).valid, 0);
  auto t = make_template(far, {edge_of(0, 1, 0, 10), edge_of(2, 3, 0, 10), edge_of(3, 4, 0, 10)});
  ResultadoComparacao block;
  const ExportedPairs written = graph.exportaResultado(block, *t, *t);
  EXPECT_EQ(totals(), std::make_pair(3, 2));
  EXPECT_EQ(written.minutiae, 5);  // the unmatched nodes follow
  EXPECT_EQ(written.segments, 3);
  EXPECT_EQ(std::vector<int>(block.probeMinutiae(), block.probeMinutiae() + 5),
            (std::vector<int>{2, 3, 4, 0, 1}));
  EXPECT_EQ(std::vector<int>(block.probeSegments(), block.probeSegments() + 3),
            (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(block.referenceSegments()[2], 0);
}

TEST_F(Graph, EdgesOfMinutiaeWithoutATemplateEdgeExportAsMinusOne) {
  graph.adicionaAresta(0, 0, 1, 1);
  settle();
  auto t = make_template({minutia_at(0, 0, 0), minutia_at(10, 0, 0)}, {});
  ResultadoComparacao block;
  graph.exportaResultado(block, *t, *t);
  EXPECT_EQ(block.probeSegments()[0], -1);
  EXPECT_EQ(block.referenceSegments()[0], -1);
}

TEST_F(Graph, IgnoresPairsPastItsCapacitiesDeterministically) {
  auto build = [&]() {
    graph.limpa();
    KitRandom random(7);
    for (int i = 0; i < 6000; ++i)
      graph.adicionaAresta(random.uniform(0, 254), random.uniform(0, 254), random.uniform(0, 254),
                           random.uniform(0, 254));
    settle();
    std::vector<TemplateMinutia> m(255);
    for (int i = 0; i < 255; ++i) m[i] = minutia_at(i, 2 * i, 0);
    graph.fundeGrafos(m.data(), m.data());
    return totals();
  };
  const auto first = build();
  EXPECT_LE(graph.nodeCount(), 4000);
  EXPECT_LE(graph.cellCount(), 20000);
  EXPECT_LT(graph.componentCount(), OvGrafoCorrespondencias::kMaxComponents);
  EXPECT_EQ(build(), first);
  auto t = make_template(std::vector<TemplateMinutia>(255), {});
  ResultadoComparacao block;
  const ExportedPairs written = graph.exportaResultado(block, *t, *t);
  EXPECT_LE(written.minutiae, ResultadoComparacao::kMinutiaPairs);
  EXPECT_LE(written.segments, ResultadoComparacao::kSegmentPairs);
}

TEST(GraphComponents, StopsShortOfItsComponentTable) {
  // 1000 separate edges over distinct minutiae: 1000 components offered.
  OvMaquinaVirtualIT platform(262144);
  OvGrafoCorrespondencias graph({}, &platform, TemplateLimits{}, 2000);
  graph.limpa();
  for (int i = 0; i < 1000; ++i) graph.adicionaAresta(2 * i, 2 * i, 2 * i + 1, 2 * i + 1);
  graph.contaApoio();
  graph.resolveConflitos();
  graph.separaGrafos();
  EXPECT_EQ(graph.componentCount(), OvGrafoCorrespondencias::kMaxComponents - 1);
  int n = 0, e = 0;
  graph.totais(n, e);
  EXPECT_EQ(n, 2);  // only the first component is valid
  std::vector<TemplateMinutia> m(2000);
  graph.fundeGrafos(m.data(), m.data());  // every placed component merges
  graph.totais(n, e);
  EXPECT_EQ(n, 2 * (OvGrafoCorrespondencias::kMaxComponents - 1));
}

TEST_F(Graph, RefusesMinutiaIndicesPastItsMaps) {
  EXPECT_FALSE(graph.adicionaAresta(255, 0, 1, 1));
  EXPECT_FALSE(graph.adicionaAresta(0, -1, 1, 1));
  EXPECT_FALSE(graph.adicionaAresta(3, 3, 3, 3));
  EXPECT_EQ(graph.nodeCount(), 0);
}

TEST(GraphArena, ASmallArenaFailsTheConstructionAndReturnsItsBlocks) {
  OvMaquinaVirtualIT platform(100000);
  EXPECT_THROW(OvGrafoCorrespondencias({}, &platform, TemplateLimits{}, 255), std::bad_alloc);
  EXPECT_EQ(platform.contaBlocos(), 0);
}

}  // namespace
}  // namespace dactyra::test
