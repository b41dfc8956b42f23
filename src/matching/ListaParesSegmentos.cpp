/*
 * Holds segment pairs in an array sized once, of which the first count_ entries are live, and
 * deals them out in groups of similar rotation. For the groups, set the windows, fill the list,
 * call ordenaPorRotacao, then call proximaJanela until it returns false. The windows are stored as
 * indices into the sorted list, so adding, removing or reordering pairs calls for another
 * ordenaPorRotacao first.
 */
#include "matching/ListaParesSegmentos.h"

#include <algorithm>

#include "templates/GeometryMath.h"

// A negative capacity becomes 0, and such a list refuses each insertion.
ListaParesSegmentos::ListaParesSegmentos(int capacity)
    : items_(static_cast<size_t>(std::max(0, capacity))), capacity_(std::max(0, capacity)) {}

bool ListaParesSegmentos::insere(int probeSegment, int referenceSegment, bool inverted,
                                 int rotation) {
  if (count_ >= capacity_) return false;
  if (count_ > 0) {
    const ParSegmentos& last = items_[count_ - 1];
    // Looks at the last pair only: (3,7), (4,7), (3,7) are all accepted. A repeat is refused even
    // when its rotation differs.
    if (last.probeSegment == probeSegment && last.referenceSegment == referenceSegment)
      return false;
  }
  ParSegmentos& pair = items_[count_++];
  pair.probeSegment = static_cast<int16_t>(probeSegment);
  pair.referenceSegment = static_cast<int16_t>(referenceSegment);
  pair.inverted = inverted ? 1 : 0;
  pair.rotation = static_cast<int16_t>(rotation);
  pair.tx = 0;
  pair.ty = 0;
  return true;
}

// Keeps the pair's translation and, unlike insere, accepts a repeat of the last pair.
bool ListaParesSegmentos::insereCompleto(const ParSegmentos& pair) {
  if (count_ >= capacity_) return false;
  items_[count_++] = pair;
  return true;
}

void ListaParesSegmentos::copia(ListaParesSegmentos& destination) const {
  // A smaller destination receives only the first pairs that fit.
  const int n = std::min(count_, destination.capacity_);
  std::copy(items_.begin(), items_.begin() + n, destination.items_.begin());
  destination.count_ = n;
}

void ListaParesSegmentos::copiaFaixa(int from, int to, ListaParesSegmentos& destination) const {
  // The destination must be another list, since its count is zeroed before count_ is read.
  destination.count_ = 0;
  from = std::clamp(from, 0, count_);
  to = std::clamp(to, 0, count_);
  auto take = [&](int first, int last) {
    for (int i = first; i < last; ++i) destination.insereCompleto(items_[i]);
  };
  if (to >= from) {
    take(from, to);
  } else {
    // A start beyond the end wraps: with 10 pairs, 8 to 2 takes pairs 8, 9, 0 and 1. Equal ends
    // take none.
    take(from, count_);
    take(0, to);
  }
}

void ListaParesSegmentos::ordena(int mode) {
  auto first = items_.begin();
  auto last = first + count_;
  switch (mode) {
    case 0:
      std::sort(first, last, [](const ParSegmentos& a, const ParSegmentos& b) {
        if (a.probeSegment != b.probeSegment) return a.probeSegment < b.probeSegment;
        return a.referenceSegment < b.referenceSegment;
      });
      break;
    case 1:
      // Stable, unlike mode 0, so pairs with the same reference segment keep their earlier order.
      std::stable_sort(first, last, [](const ParSegmentos& a, const ParSegmentos& b) {
        return a.referenceSegment < b.referenceSegment;
      });
      break;
    default:
      std::stable_sort(first, last, [](const ParSegmentos& a, const ParSegmentos& b) {
        return a.rotation < b.rotation;
      });
      break;
  }
}

// Does not check i, which must name a live pair.
void ListaParesSegmentos::removeReplacingWithLast(int i) {
  items_[i] = items_[count_ - 1];
  --count_;
}

void ListaParesSegmentos::removePar(int probeSegment, int referenceSegment) {
  for (int i = 0; i < count_; ++i) {
    if (items_[i].probeSegment == probeSegment && items_[i].referenceSegment == referenceSegment) {
      removeReplacingWithLast(i);
      return;
    }
  }
}

void ListaParesSegmentos::removeIndice(int i) {
  if (i < 0 || i >= count_) return;
  // Keeps the order of the remaining pairs, at the cost of moving each one behind i.
  std::copy(items_.begin() + i + 1, items_.begin() + count_, items_.begin() + i);
  --count_;
}

void ListaParesSegmentos::setRotationWindows(int windowMinimum, int windowWidth,
                                             int rotationTolerance) {
  windowMinimum_ = windowMinimum;
  windowWidth_ = windowWidth;
  // At 179 a window spans 359 degrees. At 180 it would span 361, and its end would wrap to one
  // degree past its start.
  rotationTolerance_ = std::clamp(rotationTolerance, 0, 179);
}

void ListaParesSegmentos::ordenaPorRotacao() {
  if (count_ == 0) return;
  if (!windows_) windows_ = std::make_unique<RotationWindows>();
  ordena(2);
  // firstAtLeast[r + 180]: index of the first pair whose rotation is >= r.
  int firstAtLeast[361];
  int i = 0;
  for (int r = -180; r <= 180; ++r) {
    while (i < count_ && items_[i].rotation < r) ++i;
    // The list is sorted, so i only moves forward and one walk fills the whole table.
    firstAtLeast[r + 180] = i;
  }
  auto indexAt = [&](int r) { return firstAtLeast[positive_modulo(r + 180, 360)]; };
  for (int r = -180; r < 180; ++r) {
    const int start = indexAt(r - rotationTolerance_);
    // The end is exclusive, hence the + 1. With a tolerance of 5, rotation -178 starts at 177 and
    // stops before -172.
    const int end = indexAt(r + rotationTolerance_ + 1);
    windows_->start[r + 180] = start;
    windows_->end[r + 180] = end;
    // For a wrapped window, 40 pairs with start 37 and end 4 give 40 - 37 + 4 = 7.
    windows_->counts[r + 180] = end >= start ? end - start : count_ - start + end;
  }
  cursor_ = 0;
}

bool ListaParesSegmentos::proximaJanela(PicoTransformacao& peak, ListaParesSegmentos& destination) {
  // windows_ stays null until ordenaPorRotacao has run on a list with pairs.
  if (count_ == 0 || !windows_) return false;
  while (cursor_ < 360 && windows_->counts[cursor_] < windowMinimum_) ++cursor_;
  if (cursor_ >= 360) return false;
  // With a width of 8, a run from index 100 ends at 107. Runs stop at 359 and do not wrap.
  const int last = std::min(359, cursor_ + windowWidth_ - 1);
  int best = cursor_;
  for (int r = cursor_ + 1; r <= last; ++r)
    if (windows_->counts[r] > windows_->counts[best]) best = r;
  // Window indices start at -180 degrees, so index 190 is rotation 10.
  peak.rotation = static_cast<int16_t>(best - 180);
  copiaFaixa(windows_->start[best], windows_->end[best], destination);
  // Skips the whole run, wherever its best window lay. Windows of neighbouring runs can still
  // share pairs, because each reaches out by the tolerance.
  cursor_ = last + 1;
  return true;
}
