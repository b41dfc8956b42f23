/*
 * Keeps the list sorted farthest first by swapping each new entry along to its place.
 */
#include "templates/NearestList.h"

#include <cstddef>
#include <utility>

void NearestList::insert(int index, int key) {
  if (capacity_ <= 0) return;
  if (static_cast<int>(entries_.size()) < capacity_) {
    entries_.push_back({key, index});
    for (size_t i = entries_.size() - 1; i > 0 && entries_[i].key > entries_[i - 1].key; --i)
      std::swap(entries_[i], entries_[i - 1]);
    return;
  }
  // In a full list with keys 9, 5, 2, key 9 is refused and key 6 replaces the 9.
  if (key >= entries_.front().key) return;
  entries_.front() = {key, index};
  for (size_t i = 0; i + 1 < entries_.size() && entries_[i + 1].key > entries_[i].key; ++i)
    std::swap(entries_[i], entries_[i + 1]);
}
