#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "matching/PicoTransformacao.h"

// Joint votes for (rotation, tx, ty): rotation bins of 2 degrees, translation
// bins of 10 pixels, 128 per axis (frames up to 640 pixels). Bins saturate at
// 255. Only the accumulator variant of the matcher uses it.
class AcumuladorTransformacao {
 public:
  static constexpr int kRotationBins = 180;
  static constexpr int kTranslationBins = 128;

  AcumuladorTransformacao(int width, int height);

  // Clears the bins and keeps the bounds.
  void limpa();
  void adiciona(int rotation, int tx, int ty);
  void remove(int rotation, int tx, int ty);
  int valor(int rotation, int tx, int ty) const;
  int contagem() const { return count_; }

  // The peak of the window made of the 3 x 3 translation windows of two
  // neighbouring rotation bins plus the upper centre once more.
  void procuraPico(PicoTransformacao& peak, int& rawBin, int& weightedSum) const;

 private:
  bool binOf(int rotation, int tx, int ty, int& r, int& x, int& y) const;
  int at(int r, int x, int y) const {
    return bins_[(static_cast<size_t>(r) * kTranslationBins + x) * kTranslationBins + y];
  }
  int window(int r, int x, int y) const;

  std::vector<uint8_t> bins_;
  int16_t minimum_[3] = {kRotationBins, kTranslationBins, kTranslationBins};
  int16_t maximum_[3] = {-1, -1, -1};
  int width_;
  int height_;
  int32_t count_ = 0;
};
