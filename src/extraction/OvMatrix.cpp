/*
 * Implements byte and 32-bit integer matrices for image work: morphology, region labelling,
 * neighbour lookups, drawing, contrast changes and small-kernel correlation. Cells lie row after
 * row in one vector, and negative sizes become 0. Templates at the top serve both matrix types, so
 * neighbour, centroid and text output rules are the same for each. Filters that read surrounding
 * cells work from a copy or write into a second matrix, because a cell already changed would
 * otherwise feed into its neighbours. Integer arguments meant as byte values are reduced to their
 * low 8 bits, while several arithmetic operations clamp to 0..255 instead.
 */
#include "extraction/OvMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// (dx, dy) of each direction code, y downwards.
constexpr int kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
// The codes run counter-clockwise from the right: 0 right, 2 up, 4 left, 6 down. Even codes are
// therefore the side neighbours and odd ones the diagonals, which the four-neighbour count depends
// on.
constexpr int kStepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// The largest label a scan hands out plus one; the tables hold 10,000.
constexpr int kLabelTableSize = 10000;
constexpr int kLabelLimit = kLabelTableSize - 1;

int non_negative(int n) { return std::max(n, 0); }

// Only the sides a step moves towards are tested; a position outside the
// matrix has no neighbour at all.
template <typename Matrix>
int neighbour_inside(const Matrix& m, int code, PackedPos pos) {
  const int x = packed_x(pos), y = packed_y(pos);
  if (code < 0 || code > 7 || !m.contains(x, y)) return 0;
  return m.contains(x + kStepX[code], y + kStepY[code]) ? 1 : 0;
}

template <typename Matrix>
int neighbour_value(const Matrix& m, int code, PackedPos pos) {
  // A missing neighbour reads as 0, so the value alone does not tell it from a zero cell;
  // neighbour_inside does.
  if (!neighbour_inside(m, code, pos)) return 0;
  return m.at(packed_x(pos) + kStepX[code], packed_y(pos) + kStepY[code]);
}

template <typename Matrix, typename Value>
bool centroid_of(const Matrix& m, Value value, float* x, float* y) {
  long long sumX = 0, sumY = 0, count = 0;
  for (int r = 0; r < m.height(); ++r)
    for (int c = 0; c < m.width(); ++c)
      if (m.at(c, r) == value) {
        sumX += c;
        sumY += r;
        ++count;
      }
  // Without a matching cell there is nothing to divide by; -1, -1 lies outside every matrix and
  // marks the failure.
  if (count == 0) {
    *x = *y = -1.0f;
    return false;
  }
  *x = static_cast<float>(sumX) / static_cast<float>(count);
  *y = static_cast<float>(sumY) / static_cast<float>(count);
  return true;
}

template <typename Matrix>
bool write_text(const Matrix& m, const std::string& fileName, const char* cellFormat) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName.c_str(), "w"), std::fclose);
  if (!file) return false;
  for (int y = 0; y < m.height(); ++y) {
    for (int x = 0; x < m.width(); ++x) std::fprintf(file.get(), cellFormat, static_cast<int>(m.at(x, y)));
    std::fputc('\n', file.get());
  }
  return std::ferror(file.get()) == 0;
}

// Wraps instead of clamping: -1 becomes 255 and 300 becomes 44.
uint8_t low_byte(long long v) { return static_cast<uint8_t>(static_cast<unsigned long long>(v) & 0xFFu); }

// The low 8 bits of trunc(v); values beyond any image are pinned first so the
// conversion stays defined.
uint8_t low_byte_of_float(double v) {
  // NaN would pass through the clamp and make the integer conversion undefined, so non-finite
  // values give 0.
  if (!std::isfinite(v)) return 0;
  return low_byte(static_cast<long long>(std::clamp(v, -1e15, 1e15)));
}

}  // namespace

PackedPos matrix_neighbour_step(int code, PackedPos from) {
  // An invalid code yields (0, 0), which is also a real position, so the result cannot serve as an
  // error signal. The step itself is not checked against any matrix.
  if (code < 0 || code > 7) return pack_pos(0, 0);
  return pack_pos(packed_x(from) + kStepX[code], packed_y(from) + kStepY[code]);
}

// ---------------------------------------------------------------- OvMatrix

OvMatrix::OvMatrix(int width, int height, int value)
    : width_(non_negative(width)),
      height_(non_negative(height)),
      cells_(static_cast<size_t>(width_) * height_, low_byte(value)) {}

// Walks the element for every cell. An element of even size reaches one cell
// past its last row or column; those places select nothing.
template <typename Pick>
void OvMatrix::morph(const OvMatrix& element, int start, bool reflect, Pick pick) {
  const int hw = element.width() / 2, hh = element.height() / 2;
  const int sign = reflect ? -1 : 1;
  OvMatrix out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // The start value must be neutral for pick, 0 for a maximum and 255 for a minimum. It is
      // also the result where the element selects no cell of the matrix.
      int v = start;
      for (int k = -hh; k <= hh; ++k) {
        for (int c = -hw; c <= hw; ++c) {
          if (!element.contains(hw + c, hh + k) || element.at(hw + c, hh + k) == 0) continue;
          // Reflecting the offsets makes dilation spread each bright cell in the element's own
          // shape rather than its mirror image.
          const int sx = x + sign * c, sy = y + sign * k;
          if (contains(sx, sy)) v = pick(v, at(sx, sy));
        }
      }
      out.at(x, y) = static_cast<uint8_t>(v);
    }
  }
  // Swapped in only after the whole scan, so every pick reads the original cells.
  cells_.swap(out.cells_);
}

namespace {

bool is_full_odd_rectangle(const OvMatrix& element) {
  if (element.width() % 2 == 0 || element.height() % 2 == 0) return false;
  return std::all_of(element.data(), element.data() + static_cast<size_t>(element.width()) * element.height(),
                     [](uint8_t v) { return v != 0; });
}

// The maximum or minimum over the clipped window of hw columns and hh rows
// either side, as two passes of one dimension each: a full odd element
// selects the same cells reflected or not. Each pass runs offset by offset
// over whole rows, which the compiler turns into vector operations.
template <typename Pick>
void rectangle_filter(OvMatrix& m, int hw, int hh, Pick pick) {
  const int w = m.width(), h = m.height();
  std::vector<uint8_t> line(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    uint8_t* row = m.row(y);
    // Picks gather in line while row keeps the original values; picking in place would carry a
    // maximum further than hw cells. With hw = 1 and a maximum, 1 5 2 0 becomes 5 5 5 2.
    std::copy(row, row + w, line.begin());
    for (int c = 1; c <= std::min(hw, w - 1); ++c) {
      for (int x = 0; x + c < w; ++x) line[x] = pick(line[x], row[x + c]);
      for (int x = c; x < w; ++x) line[x] = pick(line[x], row[x - c]);
    }
    std::copy(line.begin(), line.end(), row);
  }
  // The second pass reads the finished horizontal result from a copy, because rows of m already
  // filtered vertically would pass their values on to later rows.
  const OvMatrix copy = m;
  for (int y = 0; y < h; ++y) {
    uint8_t* out = m.row(y);
    for (int k = std::max(0, y - hh); k <= std::min(h - 1, y + hh); ++k) {
      const uint8_t* in = copy.row(k);
      for (int x = 0; x < w; ++x) out[x] = pick(out[x], in[x]);
    }
  }
}

}  // namespace

// A full odd element takes the two-pass route, which gives what morph would at a cost that grows
// with the element's width plus height instead of their product. Any other shape needs the general
// walk.
void OvMatrix::dilate(const OvMatrix& element) {
  const auto larger = [](int a, int b) { return a > b ? a : b; };
  if (is_full_odd_rectangle(element) && !cells_.empty())
    rectangle_filter(*this, element.width() / 2, element.height() / 2,
                     [](uint8_t a, uint8_t b) { return a > b ? a : b; });
  else
    morph(element, 0, true, larger);
}

// Places outside the matrix are ignored rather than read as 0, so a region touching the edge is
// not eaten away from that side.
void OvMatrix::erode(const OvMatrix& element) {
  const auto smaller = [](int a, int b) { return a < b ? a : b; };
  if (is_full_odd_rectangle(element) && !cells_.empty())
    rectangle_filter(*this, element.width() / 2, element.height() / 2,
                     [](uint8_t a, uint8_t b) { return a < b ? a : b; });
  else
    morph(element, 255, false, smaller);
}

// Two-pass labelling of non-zero cells joined through their sides; diagonal contact does not
// connect, and differing non-zero values do not separate. The first pass hands out provisional
// labels and records which ones meet, and the second replaces them with consecutive numbers from
// 2. Returns the number of regions.
int label_components(const OvMatrix& input, OvIntMatrix& labels) {
  const int w = input.width(), h = input.height();
  labels = OvIntMatrix(w, h);
  std::vector<int> parent(kLabelTableSize, 0);  // 0: a root
  auto root = [&](int label) {
    while (parent[label] != 0) label = parent[label];
    return label;
  };
  // Label 0 is the background and a parent of 0 marks a root, so 0 cannot be a label; 1 is left
  // unused.
  int next = 2;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // When the table is used up, the remaining cells keep label 0, even those touching a
      // labelled region.
      if (input.at(x, y) == 0 || next >= kLabelLimit) continue;  // label 0
      const bool up = y > 0 && input.at(x, y - 1) != 0;
      const bool left = x > 0 && input.at(x - 1, y) != 0;
      int32_t& label = labels.at(x, y);
      if (!up && !left) {
        label = next++;
      } else if (up != left) {
        label = up ? labels.at(x, y - 1) : labels.at(x - 1, y);
      } else {
        const int a = labels.at(x, y - 1), b = labels.at(x - 1, y);
        if (a != b) {
          const int ra = root(a), rb = root(b);
          // The larger root always hangs under the smaller, so parent chains strictly decrease and
          // end. Linking roots rather than the two labels keeps earlier merges intact.
          if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
        }
        label = std::min(a, b);
      }
    }
  }
  // Roots are numbered 2, 3, .. in increasing order; every label then takes
  // its root's number.
  std::vector<int> number(kLabelTableSize, 0);
  int regions = 0;
  for (int label = 2; label < next; ++label)
    if (parent[label] == 0) number[label] = 2 + regions++;
  // A root maps to its own number, so this pass never alters a value another label still needs. If
  // 3 was merged into 2 and 4 stands alone, labels 2, 3 and 4 become 2, 2 and 3.
  for (int label = next - 1; label >= 2; --label) number[label] = number[root(label)];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) labels.at(x, y) = number[labels.at(x, y)];
  return regions;
}

// Labels are computed in 32 bits and only their low byte is stored: the 255th region has label 256
// and is written as 0. The returned count is not reduced.
int OvMatrix::labelComponents() {
  OvIntMatrix labels(0, 0);
  const int regions = label_components(*this, labels);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (at(x, y) != 0) at(x, y) = low_byte(labels.at(x, y));
  return regions;
}

bool OvMatrix::centroidOf(int value, float* x, float* y) const {
  return centroid_of(*this, low_byte(value), x, y);
}

// Sums the square ring at distance r: r = 0 is the cell itself, 1 its 8 neighbours and 2 the 16
// cells around those. The whole 5 x 5 window must fit whatever r is, otherwise the sum is 0.
int OvMatrix::ringSum(int x, int y, int r) const {
  if (!contains(x - 2, y - 2) || !contains(x + 2, y + 2)) return 0;
  int sum = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (std::max(std::abs(dx), std::abs(dy)) == r) sum += at(x + dx, y + dy);
  return sum;
}

// The buffer must hold at least width times height bytes, rows packed without padding.
void OvMatrix::copyFrom(const uint8_t* buffer) { std::copy(buffer, buffer + cells_.size(), cells_.begin()); }

void OvMatrix::copyTo(uint8_t* buffer) const { std::copy(cells_.begin(), cells_.end(), buffer); }

void OvMatrix::flipVertical() {
  // Stopping at half the height swaps each pair once; the middle row of an odd height stays in
  // place.
  for (int y = 0; y < height_ / 2; ++y) std::swap_ranges(row(y), row(y) + width_, row(height_ - 1 - y));
}

void OvMatrix::invert() {
  for (uint8_t& v : cells_) v = static_cast<uint8_t>(255 - v);
}

void OvMatrix::replaceValue(int oldValue, int newValue) {
  std::replace(cells_.begin(), cells_.end(), low_byte(oldValue), low_byte(newValue));
}

bool OvMatrix::writeText(const std::string& fileName) const { return write_text(*this, fileName, "%3d "); }

bool OvMatrix::writeRaw(const std::string& fileName) const {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName.c_str(), "wb"), std::fclose);
  return file && std::fwrite(cells_.data(), 1, cells_.size(), file.get()) == cells_.size();
}

uint8_t OvMatrix::maxValue() const {
  return cells_.empty() ? 0 : *std::max_element(cells_.begin(), cells_.end());
}

uint8_t OvMatrix::minValue() const {
  return cells_.empty() ? 0 : *std::min_element(cells_.begin(), cells_.end());
}

int OvMatrix::countValue(int value) const {
  return static_cast<int>(std::count(cells_.begin(), cells_.end(), low_byte(value)));
}

void OvMatrix::stretchContrast() {
  const int lo = minValue(), hi = maxValue();
  // A flat image has no range to stretch, and the division below would be by zero. Otherwise, with
  // a range of 50..150, the value 100 becomes 50 * 255 / 100 = 127.
  if (hi == lo) return;
  for (uint8_t& v : cells_) v = static_cast<uint8_t>((v - lo) * 255 / (hi - lo));
}

float OvMatrix::mean() const {
  if (cells_.empty()) return 0.0f;
  float sum = 0.0f;
  for (uint8_t v : cells_) sum += v;
  return sum / static_cast<float>(cells_.size());
}

float OvMatrix::stdDev() const {
  if (cells_.empty()) return 0.0f;
  const float m = mean();
  float sum = 0.0f;
  for (uint8_t v : cells_) sum += (v - m) * (v - m);
  return std::sqrt(sum / static_cast<float>(cells_.size()));
}

void OvMatrix::threshold(int t) {
  for (uint8_t& v : cells_) v = v > t ? 255 : 0;
}

OvMatrix OvMatrix::crop(int x0, int x1, int y0, int y1) const {
  x0 = std::clamp(x0, 0, width_);
  y0 = std::clamp(y0, 0, height_);
  // Clamping the end against the clamped start turns a reversed or outside range into an empty
  // matrix.
  x1 = std::clamp(x1, x0, width_);
  y1 = std::clamp(y1, y0, height_);
  OvMatrix out(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y) std::copy(row(y) + x0, row(y) + x1, out.row(y - y0));
  return out;
}

OvMatrix OvMatrix::boxMean(int r) const {
  r = non_negative(r);
  OvMatrix out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // The window is clipped at the edges and n counts what remains, so a corner with r = 1
      // averages 4 cells in a matrix of at least 2 x 2. The cell itself always counts, which keeps
      // n above 0.
      int sum = 0, n = 0;
      for (int k = std::max(0, y - r); k <= std::min(height_ - 1, y + r); ++k)
        for (int c = std::max(0, x - r); c <= std::min(width_ - 1, x + r); ++c, ++n) sum += at(c, k);
      out.at(x, y) = static_cast<uint8_t>(sum / n);
    }
  }
  return out;
}

void OvMatrix::setBorder(int value) {
  // Without this guard the last row's index would be -1.
  if (cells_.empty()) return;
  const uint8_t v = low_byte(value);
  std::fill(row(0), row(0) + width_, v);
  std::fill(row(height_ - 1), row(height_ - 1) + width_, v);
  for (int y = 0; y < height_; ++y) at(0, y) = at(width_ - 1, y) = v;
}

void OvMatrix::setWhereNonZero(const OvMatrix& other) {
  for (int y = 0; y < std::min(height_, other.height_); ++y)
    for (int x = 0; x < std::min(width_, other.width_); ++x)
      if (other.at(x, y) != 0) at(x, y) = 255;
}

// The centre is (b, b), taken from the width for both axes, so the disc is centred only in a
// square matrix of odd size. Cells closer than b + 1 are set: in a 7 x 7 matrix the limit is 4,
// and only the four corners, at 4.24, become 0.
void OvMatrix::makeDisk(int value) {
  const int b = (width_ - 1) / 2;
  const uint8_t v = low_byte(value);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const float distance = std::sqrt(static_cast<float>((x - b) * (x - b) + (y - b) * (y - b)));
      at(x, y) = static_cast<float>(b + 1) > distance ? v : 0;
    }
}

OvMatrix OvMatrix::subtractClamped(const OvMatrix& other) const {
  OvMatrix out = *this;
  for (int y = 0; y < std::min(height_, other.height_); ++y)
    for (int x = 0; x < std::min(width_, other.width_); ++x)
      out.at(x, y) = static_cast<uint8_t>(std::max(at(x, y) - other.at(x, y), 0));
  return out;
}

void OvMatrix::copyWhere(const OvMatrix& source, const OvMatrix& mask) {
  const int h = std::min({height_, source.height_, mask.height_});
  const int w = std::min({width_, source.width_, mask.width_});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (mask.at(x, y) == 255) at(x, y) = source.at(x, y);
}

void OvMatrix::addSaturated(const OvMatrix& other) {
  for (int y = 0; y < std::min(height_, other.height_); ++y)
    for (int x = 0; x < std::min(width_, other.width_); ++x)
      at(x, y) = static_cast<uint8_t>(std::min(at(x, y) + other.at(x, y), 255));
}

void OvMatrix::boostAbove(int gain, int t) {
  // Keeps the divisor 200 - t positive.
  if (t >= 200) return;
  for (uint8_t& v : cells_)
    if (v > t) {
      // The excess over t is scaled by gain / (200 - t) and added. With gain 100 and t = 100, 150
      // becomes 200, while 200 would reach 300 and is clamped to 255. The 64-bit product cannot
      // overflow.
      const long long boosted = v + static_cast<long long>(v - t) * gain / (200 - t);
      v = static_cast<uint8_t>(std::clamp<long long>(boosted, 0, 255));
    }
}

int OvMatrix::neighbourInside(int code, PackedPos pos) const { return neighbour_inside(*this, code, pos); }

int OvMatrix::neighbourValue(int code, PackedPos pos) const { return neighbour_value(*this, code, pos); }

int OvMatrix::hasNeighbourValue(int value, PackedPos pos) const {
  // Places outside the matrix read as 0, so a search for 0 also succeeds at any border cell.
  for (int code = 0; code < 8; ++code)
    if (neighbourValue(code, pos) == value) return 1;
  return 0;
}

int OvMatrix::countNeighbours4(int value, PackedPos pos) const {
  int count = 0;
  for (int code = 0; code < 8; code += 2) count += neighbourValue(code, pos) == value ? 1 : 0;
  return count;
}

OvMatrix OvMatrix::blockReduce(int s, int mode) const {
  if (s <= 0) return OvMatrix(0, 0);
  // Only whole blocks count: with s = 8, a width of 20 gives 2 columns and the last 4 pixels are
  // ignored.
  OvMatrix out(width_ / s, height_ / s);
  for (int by = 0; by < out.height_; ++by)
    for (int bx = 0; bx < out.width_; ++bx) {
      const OvMatrix block = crop(bx * s, bx * s + s, by * s, by * s + s);
      // Mode 1 takes the maximum, mode 0 the minimum, and every other mode the mean with its
      // fraction dropped.
      out.at(bx, by) = mode == 1   ? block.maxValue()
                       : mode == 0 ? block.minValue()
                                   : static_cast<uint8_t>(block.mean());
    }
  return out;
}

void OvMatrix::drawLine(int x0, int y0, int x1, int y1, int value) {
  const uint8_t v = low_byte(value);
  const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
  // Walk the major axis from its smaller end.
  if (steep ? y0 > y1 : x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int major = steep ? y1 - y0 : x1 - x0;
  const int minorDelta = steep ? x1 - x0 : y1 - y0;
  const int minor = std::abs(minorDelta), minorStep = minorDelta < 0 ? -1 : 1;
  // Integer line stepping: the sign of error decides whether the minor coordinate moves along with
  // the major one. From (0, 0) to (4, 2) it starts at 0 and visits (0, 0), (1, 1), (2, 1), (3, 2)
  // and (4, 2).
  int error = 2 * minor - major;
  int m = steep ? x0 : y0;
  for (int j = steep ? y0 : x0; j <= (steep ? y1 : x1); ++j) {
    const int x = steep ? m : j, y = steep ? j : m;
    // Clipping is done cell by cell, so end points may lie outside and the visible part keeps its
    // course.
    if (contains(x, y)) at(x, y) = v;
    if (error >= 0) {
      m += minorStep;
      error += 2 * minor - 2 * major;
    } else {
      error += 2 * minor;
    }
  }
}

OvMatrix OvMatrix::gradient() const {
  const OvMatrix element(3, 3, 1);
  OvMatrix dilated = *this, eroded = *this;
  dilated.dilate(element);
  eroded.erode(element);
  // The difference is the value range within each clipped 3 x 3 window, so flat areas become 0 and
  // edges bright.
  return matrix_abs_diff(dilated, eroded);
}

void OvMatrix::normalize(float m0, float v0) {
  const float m = mean();
  const float s = stdDev();
  const float v = s * s;
  // The negated comparisons also reject NaN. A flat image has variance 0 and stays unchanged,
  // since it would be a divisor.
  if (!(v > 0.0f) || !(v0 >= 0.0f)) return;
  for (uint8_t& c : cells_) {
    // The distance from the mean is rescaled to the wanted variance. With mean 100, variance 400,
    // m0 = 128 and v0 = 100, the value 120 gives r = 10 and becomes 138, and 80 becomes 118.
    const float r = std::sqrt((c - m) * (c - m) * v0 / v);
    // Results outside 0..255 wrap to their low byte rather than saturate: 300 is stored as 44.
    c = low_byte_of_float(std::trunc(c > m ? m0 + r : m0 - r));
  }
}

OvMatrix matrix_both_equal(const OvMatrix& a, const OvMatrix& b, int value) {
  const uint8_t v = low_byte(value);
  // The result has a's size, and cells beyond b stay 0.
  OvMatrix out(a.width(), a.height());
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      out.at(x, y) = a.at(x, y) == v && b.at(x, y) == v ? 255 : 0;
  return out;
}

OvMatrix matrix_abs_diff(const OvMatrix& a, const OvMatrix& b) {
  // Cells of a that b does not cover keep a's value, not a difference.
  OvMatrix out = a;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      out.at(x, y) = static_cast<uint8_t>(std::abs(a.at(x, y) - b.at(x, y)));
  return out;
}

// ------------------------------------------------------------- OvIntMatrix

OvIntMatrix::OvIntMatrix(int width, int height, int32_t value)
    : width_(non_negative(width)),
      height_(non_negative(height)),
      cells_(static_cast<size_t>(width_) * height_, value) {}

void OvIntMatrix::fill(int32_t value) { std::fill(cells_.begin(), cells_.end(), value); }

bool OvIntMatrix::writeText(const std::string& fileName) const { return write_text(*this, fileName, "%4d "); }

int OvIntMatrix::neighbourInside(int code, PackedPos pos) const { return neighbour_inside(*this, code, pos); }

int OvIntMatrix::neighbourValue(int code, PackedPos pos) const { return neighbour_value(*this, code, pos); }

bool OvIntMatrix::centroidOf(int32_t value, float* x, float* y) const { return centroid_of(*this, value, x, y); }

// Sums run in 64 bits, so that no kernel overflows before the limit applies.
void OvIntMatrix::correlate(const OvIntMatrix& kernel) {
  const int hw = kernel.width() / 2, hh = kernel.height() / 2;
  OvIntMatrix out(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      long long sum = 0;
      for (int k = -hh; k <= hh; ++k)
        for (int c = -hw; c <= hw; ++c)
          if (kernel.contains(hw + c, hh + k) && contains(x + c, y + k))
            sum += static_cast<long long>(at(x + c, y + k)) * kernel.at(hw + c, hh + k);
      // Negative responses become 0, so a kernel reports an edge in one orientation only;
      // gradientMagnitude4 turns the kernel to catch the others.
      out.at(x, y) = static_cast<int32_t>(std::clamp<long long>(sum, 0, 255));
    }
  cells_.swap(out.cells_);
}

void OvIntMatrix::rotateSquare90() {
  if (width_ != height_) return;
  const OvIntMatrix old = *this;
  // A quarter turn counter-clockwise: the right column, read downwards, becomes the top row.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) at(x, y) = old.at(width_ - 1 - y, x);
}

void OvIntMatrix::gradientMagnitude4(OvIntMatrix& kernel) {
  std::vector<long long> squares(cells_.size(), 0);
  for (int turn = 0; turn < 4; ++turn) {
    OvIntMatrix part = *this;
    part.correlate(kernel);
    for (size_t i = 0; i < squares.size(); ++i) squares[i] += static_cast<long long>(part.cells_[i]) * part.cells_[i];
    // The fourth turn brings the caller's kernel back to its starting position. A kernel that is
    // not square does not turn, so its one response is then counted four times.
    kernel.rotateSquare90();
  }
  for (size_t i = 0; i < squares.size(); ++i)
    cells_[i] = std::min(255, static_cast<int>(std::sqrt(static_cast<double>(squares[i]))));
}

void OvIntMatrix::gradientMagnitude2(OvIntMatrix& kernel, int v) {
  // v divides the sum of squares; zero or a negative value leaves the matrix unchanged.
  if (v <= 0) return;
  OvIntMatrix a = *this, b = *this;
  a.correlate(kernel);
  kernel.rotateSquare90();
  b.correlate(kernel);
  // One turn came before, so three more complete the circle and restore the caller's kernel.
  for (int turn = 0; turn < 3; ++turn) kernel.rotateSquare90();
  for (size_t i = 0; i < cells_.size(); ++i) {
    // Both responses are at most 255 after correlate, so the sum stays within 130,050 and fits an
    // int.
    const int sum = a.cells_[i] * a.cells_[i] + b.cells_[i] * b.cells_[i];
    // v scales the energy before the root: responses 60 and 80 with v = 4 give the root of 2500,
    // which is 50.
    const float magnitude = std::sqrt(static_cast<float>(sum) / static_cast<float>(v));
    cells_[i] = std::min(255, static_cast<int>(magnitude));
  }
}
