#pragma once
#include <cstdint>

#include "matching/PicoTransformacao.h"

// Votes of segment pairs for a rotation, one bin per whole degree from -179 to
// 180. Bins 360..365 are scratch copies of bins 0..5 so that the peak window
// runs on across the wrap.
class HistogramaRotacao {
 public:
  static constexpr int kBins = 366;
  static constexpr int kMaxPeaks = 60;

  HistogramaRotacao() = default;

  void limpa();
  void adiciona(int rotation);
  void remove(int rotation);
  void copia(HistogramaRotacao& destination) const;

  // The n-th peak (n = 0 the strongest) under the window 1,1,2,3,2,1,1; each
  // later pass skips bins within 5 degrees of an earlier pass's peak.
  // weightedSum is -1 when no bin qualifies. Overwrites the bounds with bin
  // indices, so it runs once per fill.
  void procuraPico(PicoTransformacao& peak, int& rawBin, int& weightedSum, int n);

  int contagem() const { return count_; }
  int valor(int rotation) const { return bins_[binOf(rotation)]; }
  int somaJanela(int rotation) const;

  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }

  // -179..180, the range of rotations the bins hold.
  static int wrap(int rotation);

 private:
  static int binOf(int rotation) { return wrap(rotation) + 179; }
  int windowSum(int bin) const;

  uint16_t bins_[kBins] = {};
  int16_t minimum_ = 181;
  int16_t maximum_ = -180;
  int16_t count_ = 0;
};
