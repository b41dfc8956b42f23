/*
 * Turns a list of paired segments into a graph whose nodes each pair a probe minutia with a
 * reference minutia, then picks the parts that agree on one alignment. constroi fills the graph,
 * contaApoio and resolveConflitos weigh nodes that share a minutia and remove the losers,
 * separaGrafos cuts the rest into connected components, and fundeGrafos accepts further components
 * that fit the largest. Each step reads what the one before left, so the order matters, with limpa
 * before a new build; totais and exportaResultado only read.
 */
#include "matching/OvGrafoCorrespondencias.h"

#include <algorithm>

#include "matching/ArenaArrays.h"
#include "matching/ResultadoComparacao.h"
#include "platform/OvMaquinaVirtualBase.h"
#include "templates/GeometryMath.h"
#include "templates/OvTemplate.h"

OvGrafoCorrespondencias::OvGrafoCorrespondencias(const Capacities& capacities,
                                                 OvMaquinaVirtualBase* platform,
                                                 const TemplateLimits& limits, int minutiaSlots)
    : capacities_(capacities),
      platform_(platform),
      limits_(limits),
      minutiaSlots_(minutiaSlots),
      nodeIndex_(static_cast<size_t>(minutiaSlots) * minutiaSlots, -1),
      components_(kMaxComponents) {
  // Cell and node indices are 16-bit.
  capacities_.maxNodes = std::clamp(capacities_.maxNodes, 1, 32767);
  // At least 2, because one edge takes two cells, one in the list of each end.
  capacities_.maxCells = std::clamp(capacities_.maxCells, 2, 32767);
  try {
    nodes_ = take_arena_array<NoCorrespondencia>(*platform_, capacities_.maxNodes);
    cells_ = take_arena_array<CelulaAdjacencia>(*platform_, capacities_.maxCells);
    queue_ = take_arena_array<int32_t>(*platform_, capacities_.maxNodes);
    probeMinutiaNode_ = take_arena_array<int16_t>(*platform_, minutiaSlots_);
    referenceMinutiaNode_ = take_arena_array<int16_t>(*platform_, minutiaSlots_);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the arrays already taken must go
    // back here.
    releaseArrays();
    throw;
  }
  limpa();
}

OvGrafoCorrespondencias::~OvGrafoCorrespondencias() { releaseArrays(); }

// Gives the arrays back in the reverse order of the constructor and with the same lengths, so
// capacities_ and minutiaSlots_ must not change while they are held.
void OvGrafoCorrespondencias::releaseArrays() {
  return_arena_array(*platform_, referenceMinutiaNode_, minutiaSlots_);
  return_arena_array(*platform_, probeMinutiaNode_, minutiaSlots_);
  return_arena_array(*platform_, queue_, capacities_.maxNodes);
  return_arena_array(*platform_, cells_, capacities_.maxCells);
  return_arena_array(*platform_, nodes_, capacities_.maxNodes);
  referenceMinutiaNode_ = probeMinutiaNode_ = nullptr;
  queue_ = nullptr;
  cells_ = nullptr;
  nodes_ = nullptr;
}

void OvGrafoCorrespondencias::limpa() {
  // Only the entries the last build set need clearing.
  for (int i = 0; i < nodeCount_; ++i)
    nodeIndex_[nodes_[i].probeMinutia * minutiaSlots_ + nodes_[i].referenceMinutia] = -1;
  // Reset only after the loop above, which needs the old nodes to find the index entries to clear.
  nodeCount_ = cellCount_ = componentCount_ = 0;
  largestComponent_ = -1;
  std::fill(probeMinutiaNode_, probeMinutiaNode_ + minutiaSlots_, -1);
  std::fill(referenceMinutiaNode_, referenceMinutiaNode_ + minutiaSlots_, -1);
}

// Adds to whatever the graph already holds. An edge that is refused is skipped and the rest are
// still tried, since a later edge between existing nodes needs no node space.
void OvGrafoCorrespondencias::constroi(const OvTemplate& probe, const OvTemplate& reference,
                                       const ListaParesSegmentos& list) {
  const TemplateEdge* probeEdges = probe.edges();
  const TemplateEdge* referenceEdges = reference.edges();
  for (int k = 0; k < list.count(); ++k) {
    const ParSegmentos& pair = list[k];
    const PairEnds e =
        pair_ends(pair, probeEdges[pair.probeSegment], referenceEdges[pair.referenceSegment]);
    adicionaAresta(e.probeA, e.referenceA, e.probeB, e.referenceB);
  }
}

// The caller has checked the space and that the pair has no node yet. Nodes sharing a minutia are
// chained from newest to oldest: a link of -2 means no other node uses that minutia, -1 marks the
// oldest of several, and 0 or more is the next older node. If nodes 0, 1 and 2 share probe minutia
// 5, their probe links end as -1, 0 and 1, and probeMinutiaNode_[5] is 2.
int OvGrafoCorrespondencias::newNode(int p, int r) {
  const int index = nodeCount_++;
  NoCorrespondencia& n = nodes_[index];
  n.component = -1;
  n.degree = n.support = 0;
  n.probeMinutia = static_cast<int16_t>(p);
  n.referenceMinutia = static_cast<int16_t>(r);
  n.firstCell = n.lastCell = -1;
  n.state = n.removed = 0;
  auto chain = [&](int16_t* newest, int minutia, int16_t NoCorrespondencia::*link) {
    const int previous = newest[minutia];
    if (previous >= 0) {
      if (nodes_[previous].*link == -2) nodes_[previous].*link = -1;
      n.*link = static_cast<int16_t>(previous);
    } else {
      n.*link = -2;
    }
    newest[minutia] = static_cast<int16_t>(index);
  };
  chain(probeMinutiaNode_, p, &NoCorrespondencia::probeLink);
  chain(referenceMinutiaNode_, r, &NoCorrespondencia::referenceLink);
  nodeIndex_[p * minutiaSlots_ + r] = static_cast<int16_t>(index);
  return index;
}

void OvGrafoCorrespondencias::appendCell(int from, int to) {
  const int c = cellCount_++;
  cells_[c] = {static_cast<int16_t>(to), -1};
  NoCorrespondencia& n = nodes_[from];
  if (n.lastCell < 0)
    n.firstCell = static_cast<int16_t>(c);
  else
    cells_[n.lastCell].next = static_cast<int16_t>(c);
  n.lastCell = static_cast<int16_t>(c);
  ++n.degree;
}

// Returns false, with the graph unchanged, for an index out of range, an edge from a node to
// itself or a lack of space. Repeats are not looked for: the same edge given again takes two more
// cells and raises both degrees again.
bool OvGrafoCorrespondencias::adicionaAresta(int p1, int r1, int p2, int r2) {
  auto inRange = [&](int m) { return m >= 0 && m < minutiaSlots_; };
  if (!inRange(p1) || !inRange(r1) || !inRange(p2) || !inRange(r2)) return false;
  if (p1 == p2 && r1 == r2) return false;
  int first = findNode(p1, r1);
  int second = findNode(p2, r2);
  const int needed = (first < 0) + (second < 0);
  // Space for both nodes and both cells is checked before anything is created, so a refusal leaves
  // no node without its edge. With maxNodes 10 and 9 nodes present, an edge with one new end fits
  // and one with two new ends does not.
  if (nodeCount_ + needed > capacities_.maxNodes || cellCount_ + 2 > capacities_.maxCells)
    return false;
  if (first < 0) first = newNode(p1, r1);
  if (second < 0) second = newNode(p2, r2);
  appendCell(first, second);
  appendCell(second, first);
  return true;
}

// A node's support is the number of its neighbours whose two minutiae appear in no other node. It
// must run once all edges are in, because a link stays -2 only until a second node uses the
// minutia.
void OvGrafoCorrespondencias::contaApoio() {
  for (int i = 0; i < nodeCount_; ++i) {
    int support = 0;
    for (int c = nodes_[i].firstCell; c >= 0; c = cells_[c].next) {
      const NoCorrespondencia& m = nodes_[cells_[c].node];
      if (m.probeLink == -2 && m.referenceLink == -2) ++support;
    }
    nodes_[i].support = static_cast<int16_t>(support);
  }
}

// Removes exactly one of the two: the one with less support, then the one with the lower degree.
// With support 3 against 3 and degree 4 against 5, the node of degree 4 goes.
void OvGrafoCorrespondencias::settle(int visited, int earlier) {
  NoCorrespondencia& v = nodes_[visited];
  NoCorrespondencia& e = nodes_[earlier];
  bool keepVisited;
  if (v.support != e.support)
    keepVisited = v.support > e.support;
  else
    keepVisited = v.degree > e.degree;  // a full tie removes the later node
  (keepVisited ? e : v).removed = 1;
}

// Links lead to lower indices, so going downwards a node is compared with an older one that has
// not had its own turn. Both nodes are still present at each comparison and one is removed, so the
// result is also the number of nodes removed. Removed nodes keep their cells and links, which is
// why later steps test the flag.
int OvGrafoCorrespondencias::resolveConflitos() {
  int comparisons = 0;
  for (int i = nodeCount_ - 1; i >= 0; --i) {
    const NoCorrespondencia& n = nodes_[i];
    if (n.removed) continue;
    if (n.probeLink >= 0 && !nodes_[n.probeLink].removed) {
      settle(i, n.probeLink);
      ++comparisons;
    }
    // n refers to the node settle may just have removed, so the flag is read again; a node that
    // lost over its probe minutia must not knock out a rival over its reference minutia.
    if (!n.removed && n.referenceLink >= 0 && !nodes_[n.referenceLink].removed) {
      settle(i, n.referenceLink);
      ++comparisons;
    }
  }
  return comparisons;
}

// Breadth-first search over the nodes still present, with state 0 for unseen, 1 for queued and 2
// for taken. It relies on the states and counters as newNode and limpa leave them, so it runs once
// per build.
void OvGrafoCorrespondencias::separaGrafos() {
  for (int start = 0; start < nodeCount_; ++start) {
    NoCorrespondencia& s = nodes_[start];
    if (s.state != 0 || s.removed) continue;
    // At most kMaxComponents - 1 components; later nodes stay unassigned.
    if (componentCount_ >= kMaxComponents - 1) break;
    const int id = componentCount_;
    int head = 0, tail = 0, cellsSeen = 0;
    queue_[tail++] = start;
    s.state = 1;
    while (head < tail) {
      NoCorrespondencia& n = nodes_[queue_[head++]];
      n.state = 2;
      n.component = static_cast<int16_t>(id);
      for (int c = n.firstCell; c >= 0; c = cells_[c].next) {
        NoCorrespondencia& m = nodes_[cells_[c].node];
        if (m.removed) continue;
        ++cellsSeen;
        if (m.state == 0) {
          // Marked when queued, not when taken; otherwise a node with two queued neighbours would
          // enter twice, and tail, which becomes the node count, would be too high.
          m.state = 1;
          queue_[tail++] = cells_[c].node;
        }
      }
    }
    ComponenteGrafo& component = components_[id];
    // limpa does not touch the components, so this drops the coordinate sums and the valid flag of
    // an earlier build.
    component = {};
    component.id = static_cast<int16_t>(id);
    component.nodeCount = static_cast<int16_t>(tail);
    component.cellCount = static_cast<int16_t>(cellsSeen);
    // Strictly greater, so the first of equally large components stays the largest.
    if (largestComponent_ < 0 || tail > components_[largestComponent_].nodeCount)
      largestComponent_ = id;
    ++componentCount_;
  }
  if (largestComponent_ >= 0) components_[largestComponent_].valid = 1;
}

// Turns the reference centroid by `degrees` about the centre of the largest picture size and
// returns the shift still missing to the probe centroid. With the centre at (100, 100), 90 degrees
// takes (120, 100) to (100, 80); a probe centroid of (105, 83) leaves (5, 3).
OvGrafoCorrespondencias::Residual OvGrafoCorrespondencias::residual(const ComponenteGrafo& k,
                                                                    int degrees) const {
  const double cx = limits_.maxWidth / 2;
  const double cy = limits_.maxHeight / 2;
  const double c = platform_->cosseno(static_cast<int16_t>(degrees));
  const double s = platform_->seno(static_cast<int16_t>(degrees));
  const double x = cx + c * (k.referenceX - cx) + s * (k.referenceY - cy);
  const double y = cy + c * (k.referenceY - cy) - s * (k.referenceX - cx);
  return {static_cast<int16_t>(roundHalfTowardZero(k.probeX - x)),
          static_cast<int16_t>(roundHalfTowardZero(k.probeY - y))};
}

void OvGrafoCorrespondencias::fundeGrafos(const TemplateMinutia* probe,
                                          const TemplateMinutia* reference) {
  // Without a second component there is nothing to compare, and the centroids are not computed.
  if (componentCount_ <= 1) return;
  for (int i = 0; i < nodeCount_; ++i) {
    const NoCorrespondencia& n = nodes_[i];
    if (n.removed || n.component < 0) continue;
    ComponenteGrafo& c = components_[n.component];
    c.probeX += probe[n.probeMinutia].x;
    c.probeY += probe[n.probeMinutia].y;
    c.referenceX += reference[n.referenceMinutia].x;
    c.referenceY += reference[n.referenceMinutia].y;
  }
  for (int k = 0; k < componentCount_; ++k) {
    ComponenteGrafo& c = components_[k];
    // nodeCount is at least 1, since each component holds its start node, and it equals the number
    // of nodes summed above.
    c.probeX /= c.nodeCount;
    c.probeY /= c.nodeCount;
    c.referenceX /= c.nodeCount;
    c.referenceY /= c.nodeCount;
  }
  const ComponenteGrafo& largest = components_[largestComponent_];
  for (int k = 0; k < componentCount_; ++k) {
    if (k == largestComponent_) continue;
    ComponenteGrafo& c = components_[k];
    // The rotation that carries the reference vector between the two
    // centroids onto the probe one, in the matcher's sense (counter-clockwise
    // in the picture); directionDegrees measures the other way round.
    const int probeDirection = directionDegrees(c.probeX, c.probeY, largest.probeX, largest.probeY);
    const int referenceDirection =
        directionDegrees(c.referenceX, c.referenceY, largest.referenceX, largest.referenceY);
    // Brings the difference into 0..359: reference 10 and probe 350 give -340, hence 20.
    const int d = positive_modulo(referenceDirection - probeDirection, 360);
    const Residual a = residual(largest, d);
    const Residual b = residual(c, d);
    const int64_t dx = a.x - b.x, dy = a.y - b.y;
    // Under one rotation, parts of the same alignment need nearly the same shift. Shifts (12, -3)
    // and (9, 1) differ by 3 and -4, so the squared distance 25 must lie below the limit. The
    // 64-bit type matters because differences of 16-bit values can have squares beyond 32 bits.
    if (dx * dx + dy * dy < capacities_.mergeRadiusSquared) c.valid = 1;
  }
}

void OvGrafoCorrespondencias::totais(int& matchedMinutiae, int& matchedSegments) const {
  int nodes = 0, cells = 0;
  for (int k = 0; k < componentCount_; ++k) {
    if (!components_[k].valid) continue;
    nodes += components_[k].nodeCount;
    cells += components_[k].cellCount;
  }
  matchedMinutiae = nodes;
  // An edge was counted from both its ends: a triangle has 6 cells and 3 segments.
  matchedSegments = cells / 2;
}

void OvGrafoCorrespondencias::writeSegments(int i, ResultadoComparacao& block,
                                            const OvTemplate& probe, const OvTemplate& reference,
                                            ExportedPairs& written) const {
  const NoCorrespondencia& n = nodes_[i];
  for (int c = n.firstCell; c >= 0; c = cells_[c].next) {
    const int j = cells_[c].node;
    // An edge stands in the lists of both its nodes, so it is written only from the one with the
    // higher index.
    if (j >= i || nodes_[j].removed) continue;
    if (written.segments >= ResultadoComparacao::kSegmentPairs) return;
    block.probeSegments()[written.segments] = probe.findEdge(n.probeMinutia, nodes_[j].probeMinutia);
    block.referenceSegments()[written.segments] =
        reference.findEdge(n.referenceMinutia, nodes_[j].referenceMinutia);
    ++written.segments;
  }
}

ExportedPairs OvGrafoCorrespondencias::exportaResultado(ResultadoComparacao& block,
                                                        const OvTemplate& probe,
                                                        const OvTemplate& reference) const {
  ExportedPairs written;
  auto inValidComponent = [&](const NoCorrespondencia& n) {
    return n.component >= 0 && components_[n.component].valid;
  };
  // Matched pairs first, so that the first N and E entries are what the
  // display draws; then the rest of the present nodes.
  for (int pass = 0; pass < 2; ++pass) {
    const bool validPass = pass == 0;
    for (int i = 0; i < nodeCount_; ++i) {
      const NoCorrespondencia& n = nodes_[i];
      // The second pass also takes nodes that separaGrafos left without a component. Connected
      // nodes fall in the same pass, so matched segments come first as well.
      if (n.removed || inValidComponent(n) != validPass) continue;
      // A full minutia list only stops further minutia pairs; segments are still written until
      // their own list is full.
      if (written.minutiae < ResultadoComparacao::kMinutiaPairs) {
        block.probeMinutiae()[written.minutiae] = n.probeMinutia;
        block.referenceMinutiae()[written.minutiae] = n.referenceMinutia;
        ++written.minutiae;
      }
      writeSegments(i, block, probe, reference, written);
    }
  }
  return written;
}
