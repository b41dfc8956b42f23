/*
 * Counts votes for a rotation and a translation together in one flat array of three axes, then
 * finds the strongest place in it. Adding, removing and reading a vote share binOf, which turns
 * degrees and pixels into bin indices or refuses them. Adding also widens the bounds that
 * procuraPico searches; neither remove nor limpa narrows them, so they may enclose empty bins.
 */
#include "matching/AcumuladorTransformacao.h"

#include <algorithm>
#include <cstdlib>

// One byte per bin makes 180 x 128 x 128 = 2,949,120 bytes, all rewritten by each limpa.
AcumuladorTransformacao::AcumuladorTransformacao(int width, int height)
    : bins_(static_cast<size_t>(kRotationBins) * kTranslationBins * kTranslationBins, 0),
      width_(width),
      height_(height) {}

void AcumuladorTransformacao::limpa() {
  std::fill(bins_.begin(), bins_.end(), 0);
  count_ = 0;
}

bool AcumuladorTransformacao::binOf(int rotation, int tx, int ty, int& r, int& x, int& y) const {
  if (rotation < -180 || rotation > 180) return false;
  // 180 shares bin 0 with -180, the same rotation. 45 gives 225 / 2 = bin 112.
  r = rotation == 180 ? 0 : (rotation + 180) / 2;
  const int sx = tx + width_;
  const int sy = ty + height_;
  // Tested before dividing, because -5 / 10 is 0 in C++ and would pass for bin 0.
  if (sx < 0 || sy < 0) return false;
  x = sx / 10;
  y = sy / 10;
  return x < kTranslationBins && y < kTranslationBins;
}

void AcumuladorTransformacao::adiciona(int rotation, int tx, int ty) {
  int r, x, y;
  if (!binOf(rotation, tx, ty, r, x, y)) return;
  uint8_t& bin = bins_[(static_cast<size_t>(r) * kTranslationBins + x) * kTranslationBins + y];
  if (bin != 255) ++bin;
  const int index[3] = {r, x, y};
  for (int axis = 0; axis < 3; ++axis) {
    minimum_[axis] = static_cast<int16_t>(std::min<int>(minimum_[axis], index[axis]));
    maximum_[axis] = static_cast<int16_t>(std::max<int>(maximum_[axis], index[axis]));
  }
  ++count_;
}

void AcumuladorTransformacao::remove(int rotation, int tx, int ty) {
  int r, x, y;
  if (std::abs(tx) > width_ || std::abs(ty) > height_) return;
  if (!binOf(rotation, tx, ty, r, x, y)) return;
  uint8_t& bin = bins_[(static_cast<size_t>(r) * kTranslationBins + x) * kTranslationBins + y];
  if (bin != 0) --bin;
  --count_;
}

int AcumuladorTransformacao::valor(int rotation, int tx, int ty) const {
  int r, x, y;
  return binOf(rotation, tx, ty, r, x, y) ? at(r, x, y) : 0;
}

// Does no range check: procuraPico keeps x and y strictly inside the bounds, so each neighbour
// exists.
int AcumuladorTransformacao::window(int r, int x, int y) const {
  int sum = 0;
  for (int i = x - 1; i <= x + 1; ++i)
    for (int j = y - 1; j <= y + 1; ++j) sum += at(r, i, j);
  return sum;
}

void AcumuladorTransformacao::procuraPico(PicoTransformacao& peak, int& rawBin,
                                          int& weightedSum) const {
  weightedSum = -1;
  // The window reaches rotation bin i + 1, so the last bin cannot start one.
  const int lastRotation = std::min<int>(maximum_[0], kRotationBins - 2);
  for (int i = minimum_[0]; i <= lastRotation; ++i) {
    for (int x = minimum_[1] + 1; x < maximum_[1]; ++x) {
      for (int y = minimum_[2] + 1; y < maximum_[2]; ++y) {
        // Three votes in one bin score 3 + 3 = 6 when it is the upper centre, but 3 when it is the
        // lower one.
        const int s = window(i, x, y) + window(i + 1, x, y) + at(i + 1, x, y);
        if (s > weightedSum) {
          weightedSum = s;
          rawBin = at(i + 1, x, y);
          // Reports the lower edge of the upper bin: bin 112 gives 224 - 180 = 44. If no bin is
          // searched, peak and rawBin keep the caller's values and weightedSum stays -1.
          peak.rotation = static_cast<int16_t>(2 * (i + 1) - 180);
          peak.tx = static_cast<int16_t>(10 * x - width_);
          peak.ty = static_cast<int16_t>(10 * y - height_);
        }
      }
    }
  }
}
