/*
 * Collects minutia correspondences as graph nodes and thins them to one consistent, connected
 * group. Nodes refer to each other by index: through a chain per first-record and per
 * second-record minutia, and through adjacency lists held in one shared entry vector. The order of
 * calls matters: nodeFor and join fill the graph, then addSupport, resolveConflicts, formGroups
 * and keepLargestGroup each use what earlier steps left in the nodes.
 */
#include "enrolment/PairGraph.h"

namespace enrol {

PairGraph::PairGraph(int pairRoom, int firstMinutiae, int secondMinutiae)
    : headsFirst_(static_cast<size_t>(firstMinutiae), -1), headsSecond_(static_cast<size_t>(secondMinutiae), -1) {
  // A link pair names at most two new nodes and adds two entries, so 50 pairs reserve 100 of each
  // and 50 joins. A negative pairRoom counts as 0.
  const size_t room = 2 * static_cast<size_t>(pairRoom > 0 ? pairRoom : 0);
  nodes_.reserve(room);
  entryTails_.reserve(room);
  entries_.reserve(room);
  joins_.reserve(room / 2);
}

bool PairGraph::nodeSlot(int first, int second, int& index) const {
  // Both chain marks are negative, so either ends the walk. The minutia numbers are not checked
  // and must lie below the counts given to the constructor.
  for (int32_t node = headsFirst_[first]; node >= 0; node = nodes_[node].nextByFirst) {
    if (nodes_[node].second == second) {
      index = node;
      return true;
    }
  }
  index = static_cast<int>(nodes_.size());
  return false;
}

int PairGraph::nodeFor(int first, int second) {
  int index = 0;
  if (nodeSlot(first, second, index)) return index;
  PairNode node;
  node.first = first;
  node.second = second;
  // The new node heads both chains; a head that was alone becomes a chain end.
  auto push_head = [this, index](int32_t& head, int32_t PairNode::*next, PairNode& fresh) {
    if (head >= 0) {
      fresh.*next = head;
      if (nodes_[head].*next == kChainSole) nodes_[head].*next = kChainEnd;
    }
    head = index;
  };
  push_head(headsFirst_[first], &PairNode::nextByFirst, node);
  push_head(headsSecond_[second], &PairNode::nextBySecond, node);
  nodes_.push_back(node);
  // Kept parallel to nodes_: every node needs its tail slot before join touches it.
  entryTails_.push_back(-1);
  return index;
}

void PairGraph::join(int x, int y) {
  auto append = [this](int from, int to) {
    const int32_t entry = static_cast<int32_t>(entries_.size());
    entries_.push_back({to, -1});
    // The remembered tail allows appending without a walk and keeps neighbours in the order they
    // were joined.
    if (entryTails_[from] < 0) {
      nodes_[from].adjacencyHead = entry;
    } else {
      entries_[entryTails_[from]].next = entry;
    }
    entryTails_[from] = entry;
    ++nodes_[from].degree;
  };
  append(x, y);
  append(y, x);
  joins_.emplace_back(x, y);
}

void PairGraph::addSupport() {
  for (const auto& [x, y] : joins_) {
    // Degrees don't change in this loop, so the order of joins has no effect. Degrees 3 and 1 give
    // the second node 3 more support; equal degrees give neither any.
    if (nodes_[x].degree > nodes_[y].degree) nodes_[y].support += nodes_[x].degree;
    if (nodes_[y].degree > nodes_[x].degree) nodes_[x].support += nodes_[y].degree;
  }
}

void PairGraph::countSoleNeighbours() {
  for (PairNode& node : nodes_) {
    for (int32_t e = node.adjacencyHead; e >= 0; e = entries_[e].next) {
      const PairNode& neighbour = nodes_[entries_[e].node];
      // The result depends on when this runs: before resolveConflicts the mark means alone on the
      // minutia, afterwards it also means winner.
      if (neighbour.nextByFirst == kChainSole && neighbour.nextBySecond == kChainSole) ++node.support;
    }
  }
}

void PairGraph::settle(int32_t PairNode::*next, int node) {
  if (nodes_[node].*next < 0) return;
  int winner = node;
  for (int32_t challenger = nodes_[node].*next; challenger >= 0;) {
    // Saved first, because losing overwrites the challenger's link.
    const int32_t following = nodes_[challenger].*next;
    const PairNode& w = nodes_[winner];
    const PairNode& c = nodes_[challenger];
    // Support counts only between equal degrees: degree 3 beats degree 2 whatever their support.
    const bool challengerLoses = c.degree < w.degree || (c.degree == w.degree && w.support >= c.support);
    if (challengerLoses) {
      nodes_[challenger].*next = kChainEnd;
    } else {
      nodes_[winner].*next = kChainEnd;
      winner = challenger;
    }
    challenger = following;
  }
  nodes_[winner].*next = kChainSole;
}

void PairGraph::resolveConflicts() {
  // Chain heads are the newest nodes of their minutiae, so each chain is
  // walked once, from its head; later nodes of it no longer point on.
  for (int node = static_cast<int>(nodes_.size()) - 1; node >= 0; --node) {
    settle(&PairNode::nextByFirst, node);
    settle(&PairNode::nextBySecond, node);
  }
  for (PairNode& node : nodes_)
    node.excluded = node.nextByFirst == kChainSole && node.nextBySecond == kChainSole ? 0 : 1;
}

void PairGraph::formGroups() {
  for (size_t start = 0; start < nodes_.size(); ++start) {
    if (nodes_[start].visited != 0 || nodes_[start].excluded) continue;
    PairGroup group;
    group.id = static_cast<int32_t>(groups_.size());
    queue_.clear();
    queue_.push_back(static_cast<int32_t>(start));
    // Marked when queued, not when handled, so a node reached from two neighbours enters the queue
    // once.
    nodes_[start].visited = 1;
    for (size_t head = 0; head < queue_.size(); ++head) {
      PairNode& u = nodes_[queue_[head]];
      u.visited = 2;
      u.group = group.id;
      ++group.size;
      for (int32_t e = u.adjacencyHead; e >= 0; e = entries_[e].next) {
        PairNode& v = nodes_[entries_[e].node];
        if (v.excluded) continue;
        // Counted before the visited test, so each edge inside the group adds one entry from
        // either end.
        ++group.entryCount;
        if (v.visited == 0) {
          v.visited = 1;
          queue_.push_back(entries_[e].node);
        }
      }
    }
    groups_.push_back(group);
    // Strictly larger, so of two groups of equal size the one formed first stays.
    if (largest_ < 0 || group.size > groups_[largest_].size) {
      if (largest_ >= 0) groups_[largest_].largest = 0;
      largest_ = group.id;
      groups_[largest_].largest = 1;
    }
  }
}

void PairGraph::keepLargestGroup() {
  for (PairNode& node : nodes_)
    if (node.group != largest_) node.excluded = 1;
}

}  // namespace enrol
