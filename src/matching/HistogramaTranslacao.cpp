/*
 * Counts translations in a flat grid of bins and finds the strongest 3 x 3 neighbourhood. Rows
 * follow tx and columns follow ty. Each vote passes through binOf, and an accepted one widens the
 * bounds within which procuraPico looks. Removing votes leaves the bounds wide, and only reset
 * closes them again.
 */
#include "matching/HistogramaTranslacao.h"

#include <algorithm>
#include <cstring>

// A width of 320 and a height of 240 give 64 rows and 48 columns. A negative size becomes 0 and
// leaves a grid that refuses each vote. The sizes rely on width_ and height_ being declared, and
// so initialised, before them.
HistogramaTranslacao::HistogramaTranslacao(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      rows_(2 * width_ / 10),
      columns_(2 * height_ / 10),
      bins_(static_cast<size_t>(rows_) * columns_, 0) {
  reset();
}

void HistogramaTranslacao::limpa() {
  std::fill(bins_.begin(), bins_.end(), 0);
  count_ = 0;
}

void HistogramaTranslacao::reset() {
  limpa();
  // Inside-out bounds, which the first accepted vote replaces on both axes.
  minimumRow_ = static_cast<int16_t>(rows_);
  maximumRow_ = -1;
  minimumColumn_ = static_cast<int16_t>(columns_);
  maximumColumn_ = -1;
}

bool HistogramaTranslacao::binOf(int tx, int ty, int& row, int& column) const {
  const int x = tx + width_;
  const int y = ty + height_;
  // Must come before the division, which rounds towards zero and would put -1 in bin 0.
  if (x < 0 || y < 0) return false;
  row = x / 10;
  column = y / 10;
  return row < rows_ && column < columns_;
}

void HistogramaTranslacao::adiciona(int tx, int ty) {
  int row, column;
  if (!binOf(tx, ty, row, column)) return;
  uint8_t& bin = bins_[static_cast<size_t>(row) * columns_ + column];
  // A full bin stays at 255, while the bounds and count_ still take in the vote.
  if (bin != 255) ++bin;
  if (row > maximumRow_) maximumRow_ = static_cast<int16_t>(row);
  if (row < minimumRow_) minimumRow_ = static_cast<int16_t>(row);
  if (column > maximumColumn_) maximumColumn_ = static_cast<int16_t>(column);
  if (column < minimumColumn_) minimumColumn_ = static_cast<int16_t>(column);
  count_ = static_cast<int16_t>(count_ + 1);
}

void HistogramaTranslacao::remove(int tx, int ty) {
  int row, column;
  if (!binOf(tx, ty, row, column)) return;
  uint8_t& bin = bins_[static_cast<size_t>(row) * columns_ + column];
  if (bin != 0) --bin;
  count_ = static_cast<int16_t>(count_ - 1);
}

int HistogramaTranslacao::valor(int tx, int ty) const {
  int row, column;
  return binOf(tx, ty, row, column) ? cell(row, column) : 0;
}

int HistogramaTranslacao::somaJanela(int row, int column) const {
  // Takes bin indices, unlike valor, which takes pixels. Border bins lack some neighbours and give
  // 0.
  if (row < 1 || column < 1 || row >= rows_ - 1 || column >= columns_ - 1) return 0;
  int sum = 2 * cell(row, column);
  for (int i = row - 1; i <= row + 1; ++i)
    for (int j = column - 1; j <= column + 1; ++j) sum += cell(i, j);
  return sum;
}

void HistogramaTranslacao::procuraPico(int16_t& tx, int16_t& ty, int& rawBin,
                                       int& weightedSum) const {
  weightedSum = -1;
  int bestRow = 0, bestColumn = 0;
  // Bounds only ever name used bins, so the window stays inside the grid.
  for (int i = minimumRow_ + 1; i < maximumRow_; ++i) {
    const uint8_t* above = &bins_[static_cast<size_t>(i - 1) * columns_];
    const uint8_t* here = above + columns_;
    const uint8_t* below = here + columns_;
    for (int j = minimumColumn_ + 1; j < maximumColumn_; ++j) {
      // The same weighting as somaJanela: the centre counts three times in all, so the sum is at
      // most 11 x 255 = 2805.
      const int s = 2 * here[j] + above[j - 1] + above[j] + above[j + 1] + here[j - 1] + here[j] +
                    here[j + 1] + below[j - 1] + below[j] + below[j + 1];
      if (s > weightedSum) {
        weightedSum = s;
        rawBin = here[j];
        bestRow = i;
        bestColumn = j;
      }
    }
  }
  // With a width of 320, a vote at tx 25 falls in row 34, which reports 340 - 320 = 20. If no bin
  // was searched, this gives -width_ and -height_ and rawBin is untouched, so callers must look at
  // weightedSum first.
  tx = static_cast<int16_t>(10 * bestRow - width_);
  ty = static_cast<int16_t>(10 * bestColumn - height_);
}
