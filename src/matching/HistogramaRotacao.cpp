/*
 * Tallies rotations by whole degree and picks peaks with a weighted window of seven bins that runs
 * across the wrap. While votes come in, the bounds are degrees; procuraPico turns them into bin
 * indices, so limpa has to come before the next fill. The scratch copies are refreshed only by
 * that search.
 */
#include "matching/HistogramaRotacao.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "templates/GeometryMath.h"

int HistogramaRotacao::wrap(int rotation) {
  if (rotation > -180 && rotation <= 180) return rotation;  // what the matcher's tables hold
  // -180 and 540 both count as 180, 181 as -179.
  return positive_modulo(rotation + 179, 360) - 179;
}

void HistogramaRotacao::limpa() {
  std::memset(bins_, 0, sizeof bins_);
  // Inside-out bounds: the first vote, whatever its rotation, replaces both.
  minimum_ = 181;
  maximum_ = -180;
  count_ = 0;
}

void HistogramaRotacao::adiciona(int rotation) {
  const int r = wrap(rotation);
  ++bins_[r + 179];
  count_ = static_cast<int16_t>(count_ + 1);
  if (r < minimum_) minimum_ = static_cast<int16_t>(r);
  if (r > maximum_) maximum_ = static_cast<int16_t>(r);
}

void HistogramaRotacao::remove(int rotation) {
  uint16_t& bin = bins_[binOf(rotation)];
  if (bin != 0) --bin;
  count_ = static_cast<int16_t>(count_ - 1);
}

// The bounds go along as they stand, so a copy taken before a search can be searched while this
// histogram keeps its bounds in degrees.
void HistogramaRotacao::copia(HistogramaRotacao& destination) const {
  std::memcpy(destination.bins_, bins_, sizeof bins_);
  destination.count_ = count_;
  destination.minimum_ = minimum_;
  destination.maximum_ = maximum_;
}

// j must be 3..362, so that the reads stay within bins 0..365.
int HistogramaRotacao::windowSum(int j) const {
  return bins_[j - 3] + bins_[j - 2] + 2 * bins_[j - 1] + 3 * bins_[j] + 2 * bins_[j + 1] +
         bins_[j + 2] + bins_[j + 3];
}

int HistogramaRotacao::somaJanela(int rotation) const {
  // Reads the bins around the wrap directly, without relying on the copies.
  const int centre = binOf(rotation);
  static constexpr int kWeights[7] = {1, 1, 2, 3, 2, 1, 1};
  int sum = 0;
  for (int k = -3; k <= 3; ++k) sum += kWeights[k + 3] * bins_[positive_modulo(centre + k, 360)];
  return sum;
}

void HistogramaRotacao::procuraPico(PicoTransformacao& peak, int& rawBin, int& weightedSum, int n) {
  int lo = std::max(0, minimum_ + 179);
  int hi = std::min(359, maximum_ + 179);
  // The window would reach below bin 0. The search therefore covers centres 3..362, where 360..362
  // stand for bins 0..2, and still meets each rotation once.
  if (lo < 3) {
    lo = 3;
    hi = 362;
  }
  minimum_ = static_cast<int16_t>(lo);
  maximum_ = static_cast<int16_t>(hi);
  // Must precede the passes: even a centre at 359 reads bins 360..362.
  std::memcpy(bins_ + 360, bins_, 6 * sizeof bins_[0]);

  n = std::clamp(n, 0, kMaxPeaks - 1);
  int earlierPeaks[kMaxPeaks];
  int rotation = peak.rotation;
  weightedSum = -1;
  for (int pass = 0; pass <= n; ++pass) {
    weightedSum = -1;
    for (int j = lo; j <= hi; ++j) {
      const int s = windowSum(j);
      if (s <= weightedSum) continue;
      // Turns a copy back into its rotation: 360 becomes -179, as bin 0 does.
      const int candidate = j > 359 ? j - 539 : j - 179;
      bool excluded = false;
      for (int k = 0; k < pass && !excluded; ++k)
        excluded = std::abs(circular_difference(candidate, earlierPeaks[k])) < 6;
      if (excluded) continue;
      weightedSum = s;
      rawBin = bins_[j];
      rotation = candidate;
    }
    earlierPeaks[pass] = rotation;
  }
  peak.rotation = static_cast<int16_t>(rotation);
}
