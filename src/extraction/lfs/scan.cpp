// Minutia detection: pixel-pair patterns along both scan orientations, the
// direction of each candidate and the duplicate test.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "extraction/lfs/minutiae_stages.h"

namespace lfs {
namespace {

enum class Scan { Horizontal, Vertical };

// A pair of pixels across the scan: bit 0 set when the first pixel is ridge,
// bit 1 when the second is.
constexpr int kBothValley = 0;
constexpr int kFirstRidge = 1;
constexpr int kSecondRidge = 2;
constexpr int kBothRidge = 3;

struct Run {
  int code;
  int start;
  int end;
};

class CandidateDetector {
 public:
  CandidateDetector(std::vector<Candidate>& out, BinaryView& image, const ImageMaps& maps,
                    const LFSPARMS& p)
      : out_(out), image_(image), maps_(maps), p_(p) {}

  // Both scans walk rows of a buffer: the image itself for the horizontal
  // scan, its transpose for the vertical one.
  void scan(Scan scan) {
    const int w = image_.width, h = image_.height;
    const std::uint8_t* lines = image_.pixels;
    if (scan == Scan::Vertical) {
      transposed_.resize(static_cast<size_t>(w) * h);
      constexpr int kTile = 32;  // transposed in tiles that stay in cache
      for (int y0 = 0; y0 < h; y0 += kTile)
        for (int x0 = 0; x0 < w; x0 += kTile)
          for (int y = y0; y < std::min(h, y0 + kTile); ++y)
            for (int x = x0; x < std::min(w, x0 + kTile); ++x)
              transposed_[static_cast<size_t>(x) * h + y] = image_.pixels[static_cast<size_t>(y) * w + x];
      lines = transposed_.data();
    }
    const int count = scan == Scan::Horizontal ? h : w;
    const int length = scan == Scan::Horizontal ? w : h;
    for (int line = 0; line + 1 < count; ++line) {
      const std::uint8_t* first = lines + static_cast<size_t>(line) * length;
      const std::uint8_t* second = first + length;
      int before = -1;  // code of the run before the current one, -1 at the start
      Run current{pairCode(first[0], second[0]), 0, 0};
      for (int i = 1; i < length; ++i) {
        // Pairs equal to the one before them continue its run: eight pairs
        // at a time, the next pair that differs is found from the bytes.
        for (; i + kStep <= length; i += kStep) {
          const std::uint64_t changed = (word(first + i) ^ word(first + i - 1)) |
                                        (word(second + i) ^ word(second + i - 1));
          if (changed != 0) {
            i += __builtin_ctzll(changed) / 8;
            break;
          }
        }
        if (i == length) break;
        const int code = pairCode(first[i], second[i]);
        if (code == current.code) continue;
        current.end = i - 1;
        // Only a run with ridge in exactly one line can be a pattern's middle.
        if (before >= 0 && (current.code == kFirstRidge || current.code == kSecondRidge))
          match(scan, line, before, current, code);
        before = current.code;
        current = {code, i, i};
      }
    }
  }

 private:
  // kStep pixels from p, the first in the lowest byte.
  static constexpr int kStep = 8;
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are read eight to a word");
  static std::uint64_t word(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  static int pairCode(std::uint8_t first, std::uint8_t second) {
    return (first == kRidgePixel ? kFirstRidge : 0) | (second == kRidgePixel ? kSecondRidge : 0);
  }

  // The ten patterns: a run of identical pairs between two flanking pairs.
  void match(Scan scan, int line, int before, const Run& middle, int after) {
    const bool flanksValley = before == kBothValley && after == kBothValley;
    auto ridgeIn = [](int code, int bit) { return (code & bit) != 0; };
    int type, inSecond, id;
    if (flanksValley && (middle.code == kFirstRidge || middle.code == kSecondRidge)) {
      // A ridge present in one line of the pair only: a ridge ending.
      type = RIDGE_ENDING;
      inSecond = middle.code == kSecondRidge;
      id = inSecond;
    } else if ((middle.code == kFirstRidge || middle.code == kSecondRidge) &&
               ridgeIn(before, middle.code == kFirstRidge ? kSecondRidge : kFirstRidge) &&
               ridgeIn(after, middle.code == kFirstRidge ? kSecondRidge : kFirstRidge)) {
      // A valley present in one line only, between ridge on both sides of it
      // in that line: a valley ending, that is a bifurcation.
      type = BIFURCATION;
      inSecond = middle.code == kFirstRidge;  // the valley lies in the second line
      id = 2 + inSecond * 4 + (before == kBothRidge ? 2 : 0) + (after == kBothRidge ? 1 : 0);
    } else {
      return;
    }
    const int mid = (middle.start + middle.end) / 2;
    Candidate c{};
    const int featureLine = line + inSecond, edgeLine = line + 1 - inSecond;
    if (scan == Scan::Horizontal) {
      c.x = mid, c.y = featureLine, c.ex = mid, c.ey = edgeLine;
    } else {
      c.x = featureLine, c.y = mid, c.ex = edgeLine, c.ey = mid;
    }
    c.type = type;
    c.appearing = inSecond;
    c.featureId = id;
    consider(scan, c);
  }

  void consider(Scan scan, Candidate& c) {
    const int nd = p_.num_directions;
    const int d = block_direction_at(maps_, p_.blocksize, c.x, c.y);
    if (d < 0) return;
    const bool highCurve = block_high_curve_at(maps_, p_.blocksize, c.x, c.y);
    // A scan running along the ridges meets their sides, not their ends.
    const bool nearVertical = d <= nd / 4 || d >= 3 * nd / 4;
    const bool nearHorizontal = d >= nd / 4 && d <= 3 * nd / 4;
    if (!highCurve && scan == Scan::Horizontal && !nearVertical) return;
    if (!highCurve && scan == Scan::Vertical && !nearHorizontal) return;
    if (highCurve) {
      if (!curvedDirection(c)) return;
    } else {
      // The flow at the feature itself, not at the centre of its block.
      c.direction = straightDirection(scan, flow_direction_at(maps_, p_.blocksize, c.x, c.y, nd),
                                      c.appearing != 0);
      if (!bodyAhead(c)) return;
    }
    if (isDuplicate(c)) return;
    cellOf(c.x, c.y).push_back(static_cast<int>(out_.size()));
    out_.push_back(c);
  }

  // Candidates by cells of kCell pixels, so that the duplicate test only
  // looks at near ones however many there are.
  static constexpr int kCell = 16;
  std::vector<int>& cellOf(int x, int y) {
    if (cells_.empty()) {
      cellsWide_ = image_.width / kCell + 1;
      cells_.resize(static_cast<size_t>(cellsWide_) * (image_.height / kCell + 1));
    }
    return cells_[static_cast<size_t>(y / kCell) * cellsWide_ + x / kCell];
  }

  // The sense of the block axis that points from the feature into its body:
  // below (right of) the pair for an appearing feature, above (left of) it
  // for a disappearing one.
  int straightDirection(Scan scan, int d, bool appearing) const {
    const int nd = p_.num_directions;
    if (scan == Scan::Horizontal) {
      const bool axisPointsUp = d <= nd / 2;  // d itself points up-right (or right)
      return (axisPointsUp == appearing) ? d + nd : d;
    }
    return appearing ? d : d + nd;  // d itself always points right-wards
  }

  // False when the contour's body lies behind the direction the scan gave:
  // the pair met the side of a line or a speck, not its end. A contour that
  // cannot be traced both ways leaves the candidate to the removal steps.
  bool bodyAhead(const Candidate& c) {
    const int half = p_.high_curve_half_contour;
    std::vector<ContourPoint>& cw = cw_;
    std::vector<ContourPoint>& ccw = ccw_;
    if (trace_contour(cw, image_, c.x, c.y, c.ex, c.ey, half, Turn::Clockwise) != ContourEnd::Open ||
        trace_contour(ccw, image_, c.x, c.y, c.ex, c.ey, half, Turn::CounterClockwise) != ContourEnd::Open)
      return true;
    double dx, dy;
    direction_to_vector(c.direction, p_.num_directions, dx, dy);
    const double mx = 0.5 * (cw.back().x + ccw.back().x) - c.x, my = 0.5 * (cw.back().y + ccw.back().y) - c.y;
    return mx * dx + my * dy >= 0.0;
  }

  // Where ridges bend sharply the block axis is unreliable: the minutia
  // moves to the sharpest turn of its contour and points from there to the
  // middle of the contour's two ends, which lies inside the body. False when
  // the candidate is dropped.
  bool curvedDirection(Candidate& c) {
    const int half = p_.high_curve_half_contour;
    std::vector<ContourPoint>& cw = cw_;
    std::vector<ContourPoint>& ccw = ccw_;
    const ContourEnd endCw = trace_contour(cw, image_, c.x, c.y, c.ex, c.ey, half, Turn::Clockwise);
    if (endCw == ContourEnd::Loop) return dropLoop(c, cw);
    const ContourEnd endCcw =
        trace_contour(ccw, image_, c.x, c.y, c.ex, c.ey, half, Turn::CounterClockwise);
    if (endCcw == ContourEnd::Loop) return dropLoop(c, ccw);
    if (endCw != ContourEnd::Open || endCcw != ContourEnd::Open || cw.empty() || ccw.empty()) return false;
    // The feature's tip is where the contour turns most sharply; a contour
    // without a sharp turn runs along a ridge's side.
    std::vector<ContourPoint> points(ccw.rbegin(), ccw.rend());
    points.push_back({c.x, c.y, c.ex, c.ey});
    points.insert(points.end(), cw.begin(), cw.end());
    const int arm = std::max(1, half / 3);  // the turn is measured over a third of the half contour
    int tip = -1;
    double sharpest = p_.max_high_curve_theta;
    for (int k = arm; k + arm < static_cast<int>(points.size()); ++k) {
      const double ax = points[k - arm].x - points[k].x, ay = points[k - arm].y - points[k].y;
      const double bx = points[k + arm].x - points[k].x, by = points[k + arm].y - points[k].y;
      const double turn = std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
      if (turn <= sharpest) sharpest = turn, tip = k;
    }
    if (tip < 0) return false;
    c.x = points[tip].x, c.y = points[tip].y, c.ex = points[tip].ex, c.ey = points[tip].ey;
    const double mx = 0.5 * (cw.back().x + ccw.back().x) - c.x;
    const double my = 0.5 * (cw.back().y + ccw.back().y) - c.y;
    if (mx == 0.0 && my == 0.0) return false;
    c.direction = vector_to_direction(mx, my, p_.num_directions);
    return true;
  }

  // A short closed contour is a speck or a hole: it holds no minutia and is
  // filled so that later stages do not meet it again.
  bool dropLoop(const Candidate& c, const std::vector<ContourPoint>& loop) {
    if (static_cast<int>(loop.size()) <= p_.min_loop_len) fill_loop_region(image_, c.x, c.y, loop);
    return false;
  }

  // The same feature found again, by the other scan or a neighbouring pair:
  // same type, close, similar direction and on the same contour.
  bool isDuplicate(const Candidate& c) {
    const int delta = p_.max_minutia_delta;
    const int x0 = std::max(0, c.x - delta), x1 = std::min(image_.width - 1, c.x + delta);
    const int y0 = std::max(0, c.y - delta), y1 = std::min(image_.height - 1, c.y + delta);
    for (int cy = y0 / kCell; cy <= y1 / kCell; ++cy)
      for (int cx = x0 / kCell; cx <= x1 / kCell; ++cx)
        for (int index : cellOf(cx * kCell, cy * kCell)) {
          const Candidate& e = out_[index];
          if (e.type != c.type || std::abs(e.x - c.x) > delta || std::abs(e.y - c.y) > delta) continue;
          if (direction_distance(e.direction, c.direction, p_.num_directions) > p_.num_directions / 4)
            continue;
          if (onSameContour(e, c, delta * 2)) return true;
        }
    return false;
  }

  bool onSameContour(const Candidate& from, const Candidate& to, int steps) {
    if (std::abs(from.x - to.x) <= 1 && std::abs(from.y - to.y) <= 1) return true;
    std::vector<ContourPoint>& points = cw_;
    for (Turn turn : {Turn::Clockwise, Turn::CounterClockwise}) {
      trace_contour(points, image_, from.x, from.y, from.ex, from.ey, steps, turn);
      for (const ContourPoint& q : points)
        if (std::abs(q.x - to.x) <= 1 && std::abs(q.y - to.y) <= 1) return true;
    }
    return false;
  }

  std::vector<Candidate>& out_;
  BinaryView& image_;
  const ImageMaps& maps_;
  const LFSPARMS& p_;
  std::vector<std::uint8_t> transposed_;
  std::vector<ContourPoint> cw_, ccw_;  // scratch contours, reused per candidate
  std::vector<std::vector<int>> cells_;
  int cellsWide_ = 0;
};

}  // namespace

void detect_minutiae_V2(std::vector<Candidate>& minutiae, BinaryView& image, const ImageMaps& maps,
                        const LFSPARMS& params) {
  minutiae.clear();
  if (image.width < 2 || image.height < 2) return;
  CandidateDetector detector(minutiae, image, maps, params);
  detector.scan(Scan::Horizontal);
  detector.scan(Scan::Vertical);
}

}  // namespace lfs
