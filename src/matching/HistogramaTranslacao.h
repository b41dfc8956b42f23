#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Votes of segment pairs for a translation, in bins of 10 x 10 pixels covering
// -W..W-1 by -H..H-1. Bins saturate at 255. The search bounds enclose every
// bin used since construction or the last reset.
class HistogramaTranslacao {
 public:
  HistogramaTranslacao(int width, int height);

  // Clears the bins and keeps the search bounds.
  void limpa();
  // Clears the bins and the search bounds, so that a comparison does not
  // depend on the ones before it.
  void reset();
  // Translations outside the covered range are not counted.
  void adiciona(int tx, int ty);
  void remove(int tx, int ty);

  // The bin strictly inside the bounds with the largest 3 x centre + eight
  // neighbours, the first in row-major order on ties. tx, ty are the lower
  // edges of that bin. weightedSum is -1 when the range is empty.
  void procuraPico(int16_t& tx, int16_t& ty, int& rawBin, int& weightedSum) const;

  int contagem() const { return count_; }
  int valor(int tx, int ty) const;
  int somaJanela(int row, int column) const;

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int minimumRow() const { return minimumRow_; }
  int maximumRow() const { return maximumRow_; }
  int minimumColumn() const { return minimumColumn_; }
  int maximumColumn() const { return maximumColumn_; }

 private:
  bool binOf(int tx, int ty, int& row, int& column) const;
  int cell(int row, int column) const { return bins_[static_cast<size_t>(row) * columns_ + column]; }

  int width_;
  int height_;
  int rows_;
  int columns_;
  std::vector<uint8_t> bins_;
  int16_t minimumRow_;
  int16_t maximumRow_;
  int16_t minimumColumn_;
  int16_t maximumColumn_;
  int16_t count_ = 0;
};
