// Segmentation: finds the print's blocks by a dark-enough test, cleans that
// map, estimates the print's tilt from its left, top and right edges, finds
// its top and cuts out an upright 512 x 480 rectangle hanging from the top.
#include <algorithm>
#include <cmath>

#include "extraction/lfs/lfs.h"
#include "extraction/pcasys/pcasys_stages.h"

namespace pcasys {

void SegmenterScratch::release() { *this = SegmenterScratch(); }

namespace {

constexpr int kBlock = 8;

int round_to_int(double v) { return static_cast<int>(std::floor(v + 0.5)); }

struct BlockMap {
  int cols;
  int rows;
  uint8_t* cells;
  uint8_t at(int c, int r) const { return cells[static_cast<size_t>(r) * cols + c]; }
  uint8_t& at(int c, int r) { return cells[static_cast<size_t>(r) * cols + c]; }
  bool inside(int c, int r) const { return c >= 0 && r >= 0 && c < cols && r < rows; }
};

int count_print(const BlockMap& m) {
  return static_cast<int>(std::count(m.cells, m.cells + static_cast<size_t>(m.cols) * m.rows, 1));
}

int transitions(const BlockMap& m) {
  int n = 0;
  for (int r = 0; r < m.rows; ++r) {
    for (int c = 0; c < m.cols; ++c) {
      if (c + 1 < m.cols && m.at(c, r) != m.at(c + 1, r)) ++n;
      if (r + 1 < m.rows && m.at(c, r) != m.at(c, r + 1)) ++n;
    }
  }
  return n;
}

// 4-neighbour erosion; cells outside the map count as background.
void erode(BlockMap& m, std::vector<uint8_t>& work) {
  work.assign(m.cells, m.cells + static_cast<size_t>(m.cols) * m.rows);
  const BlockMap before{m.cols, m.rows, work.data()};
  auto set = [&](int c, int r) { return before.inside(c, r) && before.at(c, r); };
  for (int r = 0; r < m.rows; ++r) {
    for (int c = 0; c < m.cols; ++c) {
      m.at(c, r) = set(c, r) && set(c - 1, r) && set(c + 1, r) && set(c, r - 1) && set(c, r + 1);
    }
  }
}

// Keeps the largest 4-connected component; a tie keeps the first found in
// row-major order.
void keep_largest_blob(BlockMap& m, SegmenterScratch& s) {
  const size_t n = static_cast<size_t>(m.cols) * m.rows;
  s.component.assign(n, -1);
  s.queue.resize(n);
  int best = -1, bestSize = 0, label = 0;
  for (size_t start = 0; start < n; ++start) {
    if (!m.cells[start] || s.component[start] >= 0) continue;
    size_t head = 0, tail = 0;
    s.queue[tail++] = static_cast<int>(start);
    s.component[start] = label;
    while (head < tail) {
      const int i = s.queue[head++];
      const int c = i % m.cols, r = i / m.cols;
      const int next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
      for (const auto& q : next) {
        if (!m.inside(q[0], q[1])) continue;
        const size_t j = static_cast<size_t>(q[1]) * m.cols + q[0];
        if (m.cells[j] && s.component[j] < 0) {
          s.component[j] = label;
          s.queue[tail++] = static_cast<int>(j);
        }
      }
    }
    if (static_cast<int>(tail) > bestSize) {
      bestSize = static_cast<int>(tail);
      best = label;
    }
    ++label;
  }
  for (size_t i = 0; i < n; ++i) m.cells[i] = s.component[i] == best ? 1 : 0;
}

// Sets every cell between the first and the last print cell of each row,
// then of each column.
void fill_spans(BlockMap& m) {
  for (int r = 0; r < m.rows; ++r) {
    int first = -1, last = -1;
    for (int c = 0; c < m.cols; ++c) {
      if (m.at(c, r)) {
        if (first < 0) first = c;
        last = c;
      }
    }
    for (int c = first; first >= 0 && c <= last; ++c) m.at(c, r) = 1;
  }
  for (int c = 0; c < m.cols; ++c) {
    int first = -1, last = -1;
    for (int r = 0; r < m.rows; ++r) {
      if (m.at(c, r)) {
        if (first < 0) first = r;
        last = r;
      }
    }
    for (int r = first; first >= 0 && r <= last; ++r) m.at(c, r) = 1;
  }
}

// Erosion, largest blob and filling; false when erosion empties the map.
bool clean(BlockMap& m, const PcasysParams::Sgmnt& p, SegmenterScratch& s) {
  for (int i = 0; i < p.nerode; ++i) erode(m, s.candidate);
  if (count_print(m) == 0) return false;
  if (p.rsblobs) keep_largest_blob(m, s);
  if (p.fill) fill_spans(m);
  return true;
}

// Edge points walked out from a middle line: `cell(line)` gives the edge
// cell's position across the walk on that line, or -1 when the line has no
// print cell. The walk stops at such a line or where the edge jumps by more
// than one cell. Returns the least-squares slope of position over line, or
// NaN when the edge is too short or the fit degenerate.
template <typename EdgeCell>
double edge_slope(int lines, EdgeCell cell, int minPoints, SegmenterScratch& s) {
  s.edgeX.clear();
  s.edgeY.clear();
  const int middle = lines / 2;
  const int start = cell(middle);
  if (start < 0) return std::nan("");
  s.edgeX.push_back(middle);
  s.edgeY.push_back(start);
  for (int step : {-1, 1}) {
    int previous = start;
    for (int line = middle + step; line >= 0 && line < lines; line += step) {
      const int at = cell(line);
      if (at < 0 || std::abs(at - previous) > 1) break;
      s.edgeX.push_back(line);
      s.edgeY.push_back(at);
      previous = at;
    }
  }
  const int n = static_cast<int>(s.edgeX.size());
  if (n < minPoints) return std::nan("");
  double mx = 0, my = 0;
  for (int i = 0; i < n; ++i) {
    mx += s.edgeX[i];
    my += s.edgeY[i];
  }
  mx /= n;
  my /= n;
  double sxx = 0, sxy = 0;
  for (int i = 0; i < n; ++i) {
    sxx += (s.edgeX[i] - mx) * (s.edgeX[i] - mx);
    sxy += (s.edgeX[i] - mx) * (s.edgeY[i] - my);
  }
  if (sxx == 0) return std::nan("");
  return sxy / sxx;
}

// The print's tilt in radians (positive counter-clockwise on the screen), 0
// when the three edges do not agree.
double tilt(const BlockMap& m, const PcasysParams::Sgmnt& p, SegmenterScratch& s) {
  auto leftmost = [&](int r) {
    for (int c = 0; c < m.cols; ++c)
      if (m.at(c, r)) return c;
    return -1;
  };
  auto rightmost = [&](int r) {
    for (int c = m.cols - 1; c >= 0; --c)
      if (m.at(c, r)) return c;
    return -1;
  };
  auto topmost = [&](int c) {
    for (int r = 0; r < m.rows; ++r)
      if (m.at(c, r)) return r;
    return -1;
  };
  const double slopes[3] = {edge_slope(m.rows, leftmost, p.min_n, s),
                            -edge_slope(m.cols, topmost, p.min_n, s),
                            edge_slope(m.rows, rightmost, p.min_n, s)};
  double mean = 0;
  for (double v : slopes) {
    if (std::isnan(v)) return 0.0;
    mean += v / 3;
  }
  for (double v : slopes)
    if (std::fabs(v - mean) > p.slope_thresh) return 0.0;
  // x = a y + b with a < 0 when the top leans right, a clockwise turn.
  return std::atan(mean);
}

}  // namespace

bool sgmnt(const Raster8& raster, const PcasysParams::Sgmnt& p, SegmenterScratch& s,
           Raster8* segmented, ForegroundMap* foreground) {
  const int w = raster.width, h = raster.height;
  if (w < kRasterWidth || h < kRasterHeight || w > p.origras_wmax || h > p.origras_hmax) {
    fatalerr("sgmnt", "raster size out of range", "must be 512 x 480 to origras_wmax x origras_hmax");
    return false;
  }
  const int cols = w / kBlock, rows = h / kBlock;
  const size_t n = static_cast<size_t>(cols) * rows;
  s.blockMin.assign(n, 255);
  int hi = 0;
  for (int y = 0; y < rows * kBlock; ++y) {
    const uint8_t* line = &raster.pixels[static_cast<size_t>(y) * w];
    uint8_t* mins = &s.blockMin[static_cast<size_t>(y / kBlock) * cols];
    for (int x = 0; x < cols * kBlock; ++x) {
      mins[x / kBlock] = std::min(mins[x / kBlock], line[x]);
      hi = std::max(hi, static_cast<int>(line[x]));
    }
  }
  const int lo = *std::min_element(s.blockMin.begin(), s.blockMin.end());

  // The candidate of fewest transitions among those of a plausible size; the
  // strictest candidate stands in for the foreground when none qualifies.
  s.chosen.assign(n, 0);
  s.candidate.resize(n);
  int bestTransitions = -1;
  for (int i = 0; i < p.fac_n; ++i) {
    const double fac = p.fac_min + i * p.fac_del;
    const int t = static_cast<int>(lo + fac * (hi - lo) + 0.5);
    for (size_t b = 0; b < n; ++b) s.candidate[b] = s.blockMin[b] <= t ? 1 : 0;
    BlockMap m{cols, rows, s.candidate.data()};
    const int count = count_print(m);
    if (i == 0) s.chosen = s.candidate;
    if (count < p.min_fg || count > p.max_fg) continue;
    const int tr = transitions(m);
    if (bestTransitions < 0 || tr < bestTransitions) {
      bestTransitions = tr;
      s.chosen = s.candidate;
    }
  }
  BlockMap map{cols, rows, s.chosen.data()};
  const bool cleaned = clean(map, p, s);
  if (!cleaned) std::fill(s.chosen.begin(), s.chosen.end(), 0);

  double t = 0;
  int xc = w / 2, yc = h / 2;
  if (bestTransitions >= 0 && cleaned) {
    double sumC = 0, sumR = 0;
    int count = 0;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        if (!map.at(c, r)) continue;
        sumC += c;
        sumR += r;
        ++count;
      }
    }
    const int xcen = static_cast<int>(sumC / count + 0.5), ycen = static_cast<int>(sumR / count + 0.5);
    t = tilt(map, p, s);
    const double c = std::cos(t), sn = std::sin(t);
    xc = kBlock * xcen;
    yc = kBlock * ycen;
    for (int k = -ycen; k <= rows - 1 - ycen; ++k) {
      int hits = 0;
      bool whole = true;
      for (int x = -kForegroundCols / 2; x < kForegroundCols / 2 && whole; ++x) {
        const int sc = round_to_int(c * x + sn * k + xcen), sr = round_to_int(-sn * x + c * k + ycen);
        if (!map.inside(sc, sr)) whole = false;
        else hits += map.at(sc, sr);
      }
      if (whole && hits >= p.hist_thresh) {
        xc = round_to_int(kBlock * (sn * (k + kForegroundRows / 2) + xcen));
        yc = round_to_int(kBlock * (c * (k + kForegroundRows / 2) + ycen));
        break;
      }
    }
  }

  const double c = std::cos(t), sn = std::sin(t);
  *segmented = Raster8(kRasterWidth, kRasterHeight, 255);
  for (int y = 0; y < kRasterHeight; ++y) {
    const double dy = y - kRasterHeight / 2;
    for (int x = 0; x < kRasterWidth; ++x) {
      const double dx = x - kRasterWidth / 2;
      const int sx = round_to_int(xc + c * dx + sn * dy), sy = round_to_int(yc - sn * dx + c * dy);
      if (sx >= 0 && sy >= 0 && sx < w && sy < h) segmented->at(x, y) = raster.at(sx, sy);
    }
  }
  *foreground = ForegroundMap(kForegroundCols, kForegroundRows);
  const int fc = xc / kBlock, fr = yc / kBlock;
  for (int y = 0; y < kForegroundRows; ++y) {
    const double oy = y - kForegroundRows / 2;
    for (int x = 0; x < kForegroundCols; ++x) {
      const double ox = x - kForegroundCols / 2;
      const int sc = round_to_int(fc + c * ox + sn * oy), sr = round_to_int(fr - sn * ox + c * oy);
      if (map.inside(sc, sr)) foreground->at(x, y) = map.at(sc, sr);
    }
  }
  return true;
}

}  // namespace pcasys
