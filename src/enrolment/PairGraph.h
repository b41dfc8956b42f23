#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace enrol {

// Chain links of a node: the next older node on the same minutia, or one of
// these marks.
constexpr int32_t kChainEnd = -1;  // end of a chain, or the node lost its minutia
constexpr int32_t kChainSole = -2;  // alone on its minutia, or won it

// A correspondence of a first-record minutia with a second-record minutia.
struct PairNode {
  int32_t group = -1;
  int32_t degree = 0;   // adjacency entries (edges from both pairs of a link pair)
  int32_t support = 0;
  int32_t first = 0;
  int32_t second = 0;
  int32_t nextByFirst = kChainSole;
  int32_t nextBySecond = kChainSole;
  int32_t adjacencyHead = -1;
  uint8_t visited = 0;  // 0 not reached, 1 queued, 2 done
  uint8_t excluded = 0;
};

struct PairEdge {
  int32_t node = 0;
  int32_t next = -1;
};

struct PairGroup {
  int32_t id = 0;
  int32_t size = 0;
  int32_t entryCount = 0;  // adjacency entries between members (each edge twice)
  uint8_t largest = 0;
};

// The graph of minutia correspondences behind a match result. Nodes are made
// in the order the link pairs name them; each link pair joins its two
// correspondences. Conflicts over a minutia are settled by degree, then
// support, the newer node winning full ties; the kept nodes then fall into
// connected groups.
class PairGraph {
 public:
  // Room for the nodes and entries of `pairRoom` link pairs over records of
  // the given minutia counts.
  PairGraph(int pairRoom, int firstMinutiae, int secondMinutiae);

  // The node of the correspondence, made (at the head of both its minutiae's
  // chains) when there is none.
  int nodeFor(int first, int second);
  // Looks the correspondence up: true and its node, or false and the index
  // the next node made would get.
  bool nodeSlot(int first, int second, int& index) const;
  // An entry to each node at the end of the other's adjacency; both degrees
  // grow, also when the two were joined before.
  void join(int x, int y);

  // For every join with unequal degrees, the lower node gains the higher's degree.
  void addSupport();
  // Adds to each node the number of its neighbours that hold both their
  // minutiae alone or as winners.
  void countSoleNeighbours();
  // Walks every minutia's chain, newest first: one winner per minutia; a node
  // is excluded unless it won (or held alone) both its minutiae.
  void resolveConflicts();
  // Floods the kept nodes into groups; the first strictly largest wins.
  void formGroups();

  const std::vector<PairNode>& nodes() const { return nodes_; }
  const std::vector<PairEdge>& entries() const { return entries_; }
  const std::vector<PairGroup>& groups() const { return groups_; }
  int largestGroup() const { return largest_; }
  // Excludes every node outside the largest group.
  void keepLargestGroup();

 private:
  void settle(int32_t PairNode::*next, int node);

  std::vector<PairNode> nodes_;
  std::vector<PairEdge> entries_;
  std::vector<int32_t> entryTails_;  // last adjacency entry per node
  std::vector<int32_t> headsFirst_;
  std::vector<int32_t> headsSecond_;
  std::vector<std::pair<int32_t, int32_t>> joins_;
  std::vector<int32_t> queue_;
  std::vector<PairGroup> groups_;
  int largest_ = -1;
};

}  // namespace enrol
