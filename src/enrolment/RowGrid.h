#pragma once
// Copies and text dumps shared by the image and matrix records, which all
// address their values through a table of row pointers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace enrol::detail {

// Records hold at most this many values, so that every count and index
// fits an int.
constexpr size_t kMaxGridValues = 0x7FFFFFFF;

inline bool grid_size_allowed(int width, int height) {
  return width >= 0 && height >= 0 && static_cast<size_t>(width) * static_cast<size_t>(height) <= kMaxGridValues;
}

// Allocates width x height values (uninitialised) and their row table for a
// record, which takes both only when both were allocated; throws
// std::bad_alloc. The size must be allowed.
template <typename Value>
void allocate_grid(int width, int height, Value*& values, Value**& rows) {
  std::unique_ptr<Value[]> data(new Value[static_cast<size_t>(width) * static_cast<size_t>(height)]);
  std::unique_ptr<Value*[]> table(new Value*[static_cast<size_t>(height)]);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) table[y] = data.get() + y * static_cast<size_t>(width);
  values = data.release();
  rows = table.release();
}

// A width x height grid of values reached through its row table.
template <typename Value>
struct RowGrid {
  Value* const* rows;
  int width;
  int height;
};

// destination(x + i, y + j) = source(i, j) wherever both exist.
template <typename Value>
void paste_clipped(RowGrid<Value> destination, RowGrid<const Value> source, int x, int y) {
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t right = std::min<int64_t>(destination.width, int64_t{x} + source.width);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t bottom = std::min<int64_t>(destination.height, int64_t{y} + source.height);
  for (int64_t row = top; row < bottom; ++row) {
    const Value* from = source.rows[row - y] + (left - x);
    std::copy(from, from + (right - left), destination.rows[row] + left);
  }
}

// Columns x0 .. x1 - 1 of rows y0 .. y1 - 1 into `out`, which has that size.
template <typename Value>
void copy_window(RowGrid<const Value> source, int x0, int x1, int y0, int y1, RowGrid<Value> out) {
  for (int y = y0; y < y1; ++y) std::copy(source.rows[y] + x0, source.rows[y] + x1, out.rows[y - y0]);
}

inline bool window_inside(int width, int height, int x0, int x1, int y0, int y1) {
  return x0 >= 0 && x0 <= x1 && x1 <= width && y0 >= 0 && y0 <= y1 && y1 <= height;
}

// Writes each value with `format` and a newline after each row, to a file
// opened with mode "w". 1 when all was written.
template <typename Value>
int write_text(RowGrid<const Value> grid, const std::string& fileName, const char* format) {
  FILE* file = std::fopen(fileName.c_str(), "w");
  if (file == nullptr) return 0;
  bool written = true;
  for (int y = 0; y < grid.height && written; ++y) {
    for (int x = 0; x < grid.width && written; ++x) written = std::fprintf(file, format, grid.rows[y][x]) > 0;
    written = written && std::fputc('\n', file) != EOF;
  }
  return std::fclose(file) == 0 && written ? 1 : 0;
}

}  // namespace enrol::detail
