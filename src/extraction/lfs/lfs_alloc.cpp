// The minutiae list handed to callers: malloc'd records so that
// free_minutiae can release what any holder of the list kept.
#include <cstdlib>
#include <cstring>

#include "extraction/lfs/minutiae_stages.h"

namespace lfs {

MINUTIAE* alloc_minutiae(int alloc) {
  if (alloc < 1) alloc = 1;
  auto* m = static_cast<MINUTIAE*>(std::malloc(sizeof(MINUTIAE)));
  if (m == nullptr) return nullptr;
  m->list = static_cast<MINUTIA**>(std::malloc(sizeof(MINUTIA*) * alloc));
  if (m->list == nullptr) {
    std::free(m);
    return nullptr;
  }
  m->alloc = alloc;
  m->num = 0;
  return m;
}

int append_minutia(MINUTIAE* minutiae, const MINUTIA& record) {
  if (minutiae->num == minutiae->alloc) {
    if (minutiae->alloc > kMaxMinutiae / 2) return kErrOutOfMemory;
    const int grown = minutiae->alloc * 2;
    auto* list = static_cast<MINUTIA**>(std::realloc(minutiae->list, sizeof(MINUTIA*) * grown));
    if (list == nullptr) return kErrOutOfMemory;
    minutiae->list = list;
    minutiae->alloc = grown;
  }
  auto* copy = static_cast<MINUTIA*>(std::malloc(sizeof(MINUTIA)));
  if (copy == nullptr) return kErrOutOfMemory;
  std::memcpy(copy, &record, sizeof(MINUTIA));
  minutiae->list[minutiae->num++] = copy;
  return 0;
}

}  // namespace lfs

void free_minutiae(MINUTIAE* minutiae) {
  if (minutiae == nullptr) return;
  for (int i = 0; i < minutiae->num; ++i) {
    MINUTIA* m = minutiae->list[i];
    if (m == nullptr) continue;
    std::free(m->nbrs);
    std::free(m->ridge_counts);
    std::free(m);
  }
  std::free(minutiae->list);
  std::free(minutiae);
}
