#pragma once
#include <vector>

// The k nearest candidates met so far, farthest first, so the first entry is
// the one to drop when a nearer candidate arrives. Among equal distances the
// candidate met first stays.
class NearestList {
 public:
  struct Entry {
    int key;    // squared distance
    int index;  // minutia index
  };

  explicit NearestList(int capacity) : capacity_(capacity) { entries_.reserve(capacity > 0 ? capacity : 0); }

  void insert(int index, int key);
  void clear() { entries_.clear(); }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  int capacity_;
  std::vector<Entry> entries_;
};
