#include "enrolment/Segmentation.h"

#include <algorithm>
#include <cmath>

#include "enrolment/Lowess.h"
#include "templates/GeometryMath.h"

namespace enrol {
namespace {

constexpr int kBlockSide = 8;
constexpr int kMinBlockMarks = 17;   // marks a block needs to hold ridges
constexpr int kLongestRiseSearch = 19;  // a rise is looked for at f .. f + 19
constexpr double kOutlineSpan = 0.1;

// Marks the dark runs of one row of `width` pixels.
void mark_row(const uint8_t* p, int width, int threshold, uint8_t* marks) {
  const int last = width - 4;  // the last x with x + 3 inside the row
  int x = 0;
  while (x <= last) {
    if (p[x] - p[x + 3] < threshold) {
      ++x;
      continue;
    }
    const int f = x;
    int r = f;
    bool rise = false;
    for (; r <= last && r <= f + kLongestRiseSearch; ++r) {
      if (p[r + 3] - p[r] >= threshold) {
        rise = true;
        break;
      }
    }
    const bool rowEnded = !rise && r <= f + kLongestRiseSearch;
    if (!rise && !rowEnded) r = f + kLongestRiseSearch;
    const int c = rowEnded ? width - 1 : r + 3;
    const int length = c - (f + 3);
    if (length > 1 && length < 15) std::fill(marks + f + 3, marks + c + 1, uint8_t{1});
    if (rowEnded) break;
    x = std::max(r, f + 1);  // a threshold of 0 or below would find its rise at the fall itself
  }
}

bool is_border(const ByteImage& image, int x, int y) {
  if (image.rows[y][x] == 0) return false;
  if (x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1) return true;
  return img_has_neighbour_value(image, 0, pos_pack(x, y)) != 0;
}

int16_t& mark_at(ShortImage& marks, PackedPos pos) { return marks.rows[pos_row(pos)][pos_column(pos)]; }

// The kept region alone, as 1 on 0: the largest labelled region, the first
// on equal sizes; label 2 when there are fewer than two.
ByteImagePtr largest_region(const ByteImage& map) {
  ShortImagePtr labels(img16_new(map.width, map.height));
  const int regions = img_label_regions_into(map, kMaskRegionLabels, *labels);
  const size_t count = img16_pixel_count(*labels);
  int kept = 2;
  if (regions >= 2) {
    std::vector<int> sizes(static_cast<size_t>(regions) + 2, 0);
    for (size_t i = 0; i < count; ++i) ++sizes[labels->pixels[i]];
    kept = static_cast<int>(std::max_element(sizes.begin() + 2, sizes.end()) - sizes.begin());
  }
  ByteImagePtr region(img_new(map.width, map.height));
  for (size_t i = 0; i < count; ++i) region->pixels[i] = labels->pixels[i] == kept ? 1 : 0;
  return region;
}

}  // namespace

ByteImage* seg_transition_map(const ByteImage& image, int threshold) {
  ByteImage* marks = img_new(image.width, image.height);
  img_fill(*marks, 0);
  for (int y = 0; y < image.height; ++y) mark_row(image.rows[y], image.width, threshold, marks->rows[y]);
  return marks;
}

ByteImage* seg_transition_block_map(const ByteImage& image, int threshold) {
  const ByteImagePtr rowMarks(seg_transition_map(image, threshold));
  const ByteImagePtr transposed(img_transpose(image));
  const ByteImagePtr columnMarks(seg_transition_map(*transposed, threshold));  // transposed
  const int blocksAcross = (image.width + kBlockSide - 1) / kBlockSide;
  const int blocksDown = (image.height + kBlockSide - 1) / kBlockSide;
  std::vector<int> sums(static_cast<size_t>(blocksAcross) * blocksDown, 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      sums[static_cast<size_t>(y / kBlockSide) * blocksAcross + x / kBlockSide] +=
          rowMarks->rows[y][x] + columnMarks->rows[x][y];
    }
  }
  ByteImage* blocks = img_new(blocksAcross, blocksDown);
  for (size_t i = 0; i < sums.size(); ++i) blocks->pixels[i] = sums[i] >= kMinBlockMarks ? 1 : 0;
  ByteImagePtr neighbours(img_new(3, 3));
  img_fill(*neighbours, 1);
  img_dilate(*blocks, *neighbours);
  return blocks;
}

ByteImage* seg_fingerprint_mask(const ByteImage& image, int threshold) {
  const ByteImagePtr blocks(seg_transition_block_map(image, threshold));
  const ByteImagePtr scaled(img_resize_nearest(*blocks, image.width, image.height));
  return seg_region_mask(*scaled);
}

ByteImage* seg_region_mask(const ByteImage& map) {
  ByteImagePtr mask(img_new(map.width, map.height));
  img_fill(*mask, 0);
  const std::vector<PackedPos> contour = seg_follow_contour(*largest_region(map), 1);
  if (contour.empty()) return mask.release();

  // The outline as a closed loop: its last kOutlineWrap points, all points,
  // its first kOutlineWrap points; rows and columns smoothed over the index.
  const int n = static_cast<int>(contour.size());
  const int total = n + 2 * kOutlineWrap;
  std::vector<double> t(total), rows(total), columns(total);
  for (int s = 0; s < total; ++s) {
    const PackedPos p = contour[static_cast<size_t>((s - kOutlineWrap + n) % n)];
    t[s] = s + 1;
    rows[s] = pos_row(p);
    columns[s] = pos_column(p);
  }
  std::vector<double> smoothRows(total), smoothColumns(total), weights(total), residuals(total);
  lowess_smooth(t.data(), rows.data(), total, kOutlineSpan, 0, 0.0, smoothRows.data(), weights.data(), residuals.data());
  lowess_smooth(t.data(), columns.data(), total, kOutlineSpan, 0, 0.0, smoothColumns.data(), weights.data(),
                residuals.data());
  seg_draw_outline(*mask, std::vector<double>(smoothRows.begin() + kOutlineWrap, smoothRows.end() - kOutlineWrap),
                   std::vector<double>(smoothColumns.begin() + kOutlineWrap, smoothColumns.end() - kOutlineWrap));
  seg_fill_rows(*mask);
  return mask.release();
}

std::vector<PackedPos> seg_follow_contour(const ByteImage& labelled, int label) {
  const int w = labelled.width, h = labelled.height;
  ShortImagePtr marks(img16_new(w, h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) marks->rows[y][x] = is_border(labelled, x, y) ? 1 : 0;
  }
  std::vector<PackedPos> chain;
  for (int y = 1; y < h - 1; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      const PackedPos start = pos_pack(x, y);
      if (marks->rows[y][x] != 1 || !img_has_neighbour_value(labelled, label, start)) continue;
      chain.assign(1, start);
      mark_at(*marks, start) = -1;
      PackedPos current = start;
      DirectionCode direction = 3;
      while (chain.size() < static_cast<size_t>(kMaxContourPoints)) {
        const int step = seg_next_contour_step(*marks, labelled, current, start, label, direction);
        if (step < 0) break;
        mark_at(*marks, current) = -1;
        current = pos_step(step, current);
        chain.push_back(current);
        direction = (step + 2) % kDirectionCount;
      }
      if (chain.size() > static_cast<size_t>(kMinContourPoints)) return chain;
    }
  }
  return {};
}

int seg_next_contour_step(const ShortImage& borderMarks, const ByteImage& labelled, PackedPos pos, PackedPos start,
                          int label, DirectionCode direction) {
  if (borderMarks.width != labelled.width || borderMarks.height != labelled.height) return -1;
  for (int turn = 0; turn < kDirectionCount; ++turn) {
    const DirectionCode code = (((direction - turn) % kDirectionCount) + kDirectionCount) % kDirectionCount;
    if (!img16_neighbour_inside(borderMarks, code, pos)) continue;
    const PackedPos next = pos_step(code, pos);
    if (next == start) return -2;
    if (borderMarks.rows[pos_row(next)][pos_column(next)] > 0 && img_has_neighbour_value(labelled, label, next)) {
      return code;
    }
  }
  return -1;
}

void seg_draw_outline(ByteImage& mask, const std::vector<double>& rows, const std::vector<double>& columns) {
  const size_t count = std::min(rows.size(), columns.size());
  for (size_t i = 0; i < count; ++i) {
    if (!std::isfinite(rows[i]) || !std::isfinite(columns[i])) continue;
    // Clamped first so that rounding never sees a value out of int range.
    const int row = std::clamp(roundHalfTowardZero(std::clamp(rows[i], -1.0, mask.height + 1.0)), 0, mask.height);
    const int column =
        std::clamp(roundHalfTowardZero(std::clamp(columns[i], -1.0, mask.width + 1.0)), 0, mask.width);
    if (row < mask.height && column < mask.width) mask.rows[row][column] = 1;
  }
}

void seg_fill_rows(ByteImage& mask) {
  for (int y = 0; y < mask.height; ++y) {
    uint8_t* row = mask.rows[y];
    uint8_t* const end = row + mask.width;
    uint8_t* first = std::find(row, end, 1);
    if (first == end) continue;
    uint8_t* last = end - 1;
    while (*last != 1) --last;
    std::fill(first, last + 1, uint8_t{1});
  }
}

}  // namespace enrol
