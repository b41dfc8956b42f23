#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "templates/DelaunayTriangulator.h"

class OvTemplate;

// Marks of the pairs offered so far: the pass that made a pair an edge
// (1 Delaunay side, 2 flip diagonal, 3 nearest neighbour), 0 when none.
class PairMarks {
 public:
  explicit PairMarks(int n) : n_(n), cells_(static_cast<size_t>(n) * static_cast<size_t>(n), 0) {}
  uint8_t at(int i, int j) const { return cells_[static_cast<size_t>(i) * n_ + j]; }
  void mark(int i, int j, uint8_t pass) {
    cells_[static_cast<size_t>(i) * n_ + j] = pass;
    cells_[static_cast<size_t>(j) * n_ + i] = pass;
  }

 private:
  size_t n_;
  std::vector<uint8_t> cells_;
};

// Most minutiae a graph is built for (the pair marks are n x n bytes).
constexpr int kMaxGraphMinutiae = 4096;

// Fills the template's edges from its ordinary minutiae (cores and deltas
// take no part): Delaunay sides, the flip diagonals across adjacent
// triangles, and each minutia's k nearest neighbours at least minDistance
// pixels away. Pairs 500 pixels or more apart never become edges. Returns 0;
// a template above kMaxGraphMinutiae gets no edges.
int buildMinutiaeGraph(OvTemplate& tpl, bool useDelaunay, bool useFlips, int k, int minDistance);

// Offers the pair (i, j) as an edge; true when it became one.
bool addGraphEdge(OvTemplate& tpl, PairMarks& marks, int i, int j, uint8_t markValue,
                  int minDistanceSquared);

// Triangulation of the template's ordinary minutiae, numbered by minutia index.
Triangulation triangulateMinutiae(const OvTemplate& tpl);

// The Delaunay and flip passes over a given triangulation.
void addTriangulationEdges(OvTemplate& tpl, PairMarks& marks, const Triangulation& triangulation,
                           bool useFlips, int minDistanceSquared);

// Undirected direction 0..179 of the segment from (x1, y1) to (x2, y2).
int edgeDirection(int x1, int y1, int x2, int y2);

// a unless a is -1 or one of d, e, f; else b under the same test; else c.
int oppositeCorner(int a, int b, int c, int d, int e, int f);
