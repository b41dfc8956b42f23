#pragma once
#include <cstdint>
#include <vector>

#include "matching/ListaParesSegmentos.h"
#include "templates/TemplateLimits.h"

class OvMaquinaVirtualBase;
class OvTemplate;
struct ResultadoComparacao;
struct TemplateMinutia;

// A node of the graph: one minutia correspondence (probe minutia, reference
// minutia). Links chain the nodes that claim the same minutia: -2 when the
// node is alone, -1 for the first of several, else the previous such node.
struct NoCorrespondencia {
  int16_t component;
  int16_t degree;
  int16_t support;  // neighbours that are unambiguous (both links -2)
  int16_t probeMinutia;
  int16_t referenceMinutia;
  int16_t probeLink;
  int16_t referenceLink;
  int16_t firstCell;
  int16_t lastCell;
  uint8_t state;  // 0 not reached, 1 queued, 2 visited
  uint8_t removed;
};

// One end of an edge in a node's adjacency list.
struct CelulaAdjacencia {
  int16_t node;
  int16_t next;
};

struct ComponenteGrafo {
  double probeX, probeY, referenceX, referenceY;  // sums, then means
  int16_t id;
  int16_t nodeCount;
  int16_t cellCount;
  uint8_t valid;
};

// How much of the result block an export filled.
struct ExportedPairs {
  int minutiae = 0;
  int segments = 0;
};

// The graph of minutia correspondences that the surviving segment pairs form.
// It resolves correspondences that claim the same minutia, keeps the largest
// connected component and the components that sit where it says they should,
// and counts their nodes (matched minutiae) and edges (matched segments).
// Node, cell and queue arrays come from the platform arena once; pairs that
// would overflow them are ignored.
class OvGrafoCorrespondencias {
 public:
  static constexpr int kMaxComponents = 450;

  struct Capacities {
    int maxNodes = 4000;
    int maxCells = 20000;
    int mergeRadiusSquared = 10000;
  };

  // minutiaSlots bounds the minutia indices the graph takes. Throws
  // std::bad_alloc when the arena cannot hold the arrays.
  OvGrafoCorrespondencias(const Capacities& capacities, OvMaquinaVirtualBase* platform,
                          const TemplateLimits& limits, int minutiaSlots);
  ~OvGrafoCorrespondencias();
  OvGrafoCorrespondencias(const OvGrafoCorrespondencias&) = delete;
  OvGrafoCorrespondencias& operator=(const OvGrafoCorrespondencias&) = delete;

  void limpa();
  // Adds one edge per pair, between its two correspondences.
  void constroi(const OvTemplate& probe, const OvTemplate& reference,
                const ListaParesSegmentos& list);
  // False when the edge is ignored: a correspondence out of range or the
  // node or cell arrays full.
  bool adicionaAresta(int p1, int r1, int p2, int r2);
  void contaApoio();
  int resolveConflitos();
  void separaGrafos();
  void fundeGrafos(const TemplateMinutia* probe, const TemplateMinutia* reference);
  void totais(int& matchedMinutiae, int& matchedSegments) const;
  // Writes the correspondences and their segments, those of valid components
  // first, stopping at the block's capacity.
  ExportedPairs exportaResultado(ResultadoComparacao& block, const OvTemplate& probe,
                                 const OvTemplate& reference) const;

  int nodeCount() const { return nodeCount_; }
  int cellCount() const { return cellCount_; }
  int componentCount() const { return componentCount_; }
  int largestComponent() const { return largestComponent_; }
  const NoCorrespondencia& node(int i) const { return nodes_[i]; }
  const ComponenteGrafo& component(int i) const { return components_[i]; }

 private:
  int findNode(int p, int r) const { return nodeIndex_[p * minutiaSlots_ + r]; }
  int newNode(int p, int r);
  void appendCell(int from, int to);
  // Keeps the stronger of two nodes claiming one minutia; removes the other.
  void settle(int visited, int earlier);
  struct Residual {
    int x, y;
  };
  Residual residual(const ComponenteGrafo& c, int degrees) const;
  // The segments from node i to present nodes of lower index.
  void writeSegments(int i, ResultadoComparacao& block, const OvTemplate& probe,
                     const OvTemplate& reference, ExportedPairs& written) const;
  void releaseArrays();

  Capacities capacities_;
  OvMaquinaVirtualBase* platform_;
  TemplateLimits limits_;
  int minutiaSlots_;
  NoCorrespondencia* nodes_ = nullptr;
  CelulaAdjacencia* cells_ = nullptr;
  int32_t* queue_ = nullptr;
  int16_t* probeMinutiaNode_ = nullptr;
  int16_t* referenceMinutiaNode_ = nullptr;
  // Node of each (probe, reference) correspondence, -1 when none: finds a
  // node in constant time, in place of a walk over a sorted list.
  std::vector<int16_t> nodeIndex_;
  std::vector<ComponenteGrafo> components_;
  int nodeCount_ = 0;
  int cellCount_ = 0;
  int componentCount_ = 0;
  int largestComponent_ = -1;
};
