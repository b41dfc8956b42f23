#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "matching/ParSegmentos.h"
#include "matching/PicoTransformacao.h"

// A fixed-capacity list of segment pairs. Filters remove by moving the last
// pair into the hole, so the order after a removal is part of the behaviour.
class ListaParesSegmentos {
 public:
  explicit ListaParesSegmentos(int capacity);

  // Appends a pair with no translation; refuses it when full or when it names
  // the same probe and reference segments as the last pair held.
  bool insere(int probeSegment, int referenceSegment, bool inverted, int rotation);
  bool insereCompleto(const ParSegmentos& pair);
  void copia(ListaParesSegmentos& destination) const;
  void copiaFaixa(int from, int to, ListaParesSegmentos& destination) const;

  // Mode 0: by probe then reference segment; 1: by reference segment;
  // 2: by rotation.
  void ordena(int mode);

  // Replaces pair i by the last pair (the order filters rely on).
  void removeReplacingWithLast(int i);
  // Walks the list once in order, removing each pair for which drop(pair)
  // holds as removeReplacingWithLast does (the pair moved into the hole is
  // the next one asked about); drop may edit a pair it keeps. Returns the
  // number removed.
  template <typename Drop>
  int removeWhere(Drop drop) {
    int removed = 0;
    for (int i = 0; i < count_;) {
      if (drop(items_[i])) {
        removeReplacingWithLast(i);
        ++removed;
      } else {
        ++i;
      }
    }
    return removed;
  }
  void removePar(int probeSegment, int referenceSegment);
  // Removes pair i and shifts the rest down.
  void removeIndice(int i);
  void limpa() { count_ = 0; }

  // Rotation windows: each rotation r collects the pairs within the rotation
  // tolerance of r; proximaJanela hands out the strongest window of each run
  // of windowWidth rotations that holds at least windowMinimum pairs.
  void setRotationWindows(int windowMinimum, int windowWidth, int rotationTolerance);
  void ordenaPorRotacao();
  bool proximaJanela(PicoTransformacao& peak, ListaParesSegmentos& destination);

  bool cheia() const { return count_ == capacity_; }
  int count() const { return count_; }
  int capacity() const { return capacity_; }
  ParSegmentos& operator[](int i) { return items_[i]; }
  const ParSegmentos& operator[](int i) const { return items_[i]; }

 private:
  struct RotationWindows {
    int32_t start[360];
    int32_t end[360];
    int32_t counts[380];
  };

  std::vector<ParSegmentos> items_;
  int count_ = 0;
  int capacity_ = 0;
  int cursor_ = 0;
  int windowMinimum_ = 0;
  int windowWidth_ = 8;
  int rotationTolerance_ = 0;
  std::unique_ptr<RotationWindows> windows_;
};
