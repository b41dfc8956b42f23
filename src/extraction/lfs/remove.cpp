// False-minutia removal: the steps run in a fixed order, each on what the
// previous ones left. Pair steps compare minutiae within a small distance;
// the list is kept sorted by x so that a pair search stops early.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "extraction/lfs/minutiae_stages.h"

namespace lfs {
namespace {

// Minutia directions at least this far apart (of 2 * num_directions) count
// as roughly opposite: 120 degrees.
int opposite_min(const LFSPARMS& p) { return (2 * p.num_directions) / 3; }

void drop_marked(std::vector<Candidate>& m, const std::vector<char>& removed) {
  size_t kept = 0;
  for (size_t i = 0; i < m.size(); ++i)
    if (!removed[i]) m[kept++] = m[i];
  m.resize(kept);
}

void sort_by_x(std::vector<Candidate>& m) {
  std::sort(m.begin(), m.end(), [](const Candidate& a, const Candidate& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
}

bool near_pixel(const ContourPoint& q, int x, int y) {
  return std::abs(q.x - x) <= 1 && std::abs(q.y - y) <= 1;
}

bool contour_reaches(const std::vector<ContourPoint>& points, const Candidate& b) {
  for (const ContourPoint& q : points)
    if (near_pixel(q, b.x, b.y) || (q.x == b.ex && q.y == b.ey)) return true;
  return false;
}

// Runs `test` on every pair closer than `dist` on both axes, in x order;
// a pair for which it returns true is removed.
template <class PairTest>
void remove_pairs(std::vector<Candidate>& m, int dist, PairTest test) {
  sort_by_x(m);
  std::vector<char> removed(m.size(), 0);
  for (size_t i = 0; i < m.size(); ++i) {
    if (removed[i]) continue;
    for (size_t j = i + 1; j < m.size() && m[j].x - m[i].x <= dist; ++j) {
      if (removed[j] || std::abs(m[j].y - m[i].y) > dist) continue;
      const double dx = m[j].x - m[i].x, dy = m[j].y - m[i].y;
      if (dx * dx + dy * dy > static_cast<double>(dist) * dist) continue;
      if (test(m[i], m[j])) {
        removed[i] = removed[j] = 1;
        break;
      }
    }
  }
  drop_marked(m, removed);
}

// Contour points both ways around a minutia: `before` (counter-clockwise,
// nearest first) and `after` (clockwise).
struct TwoSidedContour {
  std::vector<ContourPoint> before, after;
  ContourEnd endBefore, endAfter;
  bool open() const { return endBefore == ContourEnd::Open && endAfter == ContourEnd::Open; }
};

TwoSidedContour trace_both(const BinaryView& image, const Candidate& c, int steps) {
  TwoSidedContour t;
  t.endAfter = trace_contour(t.after, image, c.x, c.y, c.ex, c.ey, steps, Turn::Clockwise);
  t.endBefore = trace_contour(t.before, image, c.x, c.y, c.ex, c.ey, steps, Turn::CounterClockwise);
  return t;
}

double distance(const ContourPoint& a, const ContourPoint& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

void remove_islands_and_lakes(std::vector<Candidate>& m, BinaryView& image, const LFSPARMS& p) {
  std::vector<ContourPoint> loop;
  remove_pairs(m, p.max_rmtest_dist, [&](const Candidate& a, const Candidate& b) {
    if (a.type != b.type || direction_distance(a.direction, b.direction, p.num_directions) < opposite_min(p))
      return false;
    // Both ends of a short ridge piece (island) or of a small enclosed
    // valley (lake): the boundary from one passes the other and closes.
    if (trace_contour(loop, image, a.x, a.y, a.ex, a.ey, 2 * p.max_half_loop, Turn::Clockwise) !=
            ContourEnd::Loop ||
        !contour_reaches(loop, b))
      return false;
    fill_loop_region(image, a.x, a.y, loop);
    return true;
  });
}

void remove_holes(std::vector<Candidate>& m, BinaryView& image, const LFSPARMS& p) {
  std::vector<char> removed(m.size(), 0);
  std::vector<ContourPoint> loop;
  for (size_t i = 0; i < m.size(); ++i) {
    const Candidate& c = m[i];
    if (trace_contour(loop, image, c.x, c.y, c.ex, c.ey, p.small_loop_len, Turn::Clockwise) !=
        ContourEnd::Loop)
      continue;
    removed[i] = 1;
    fill_loop_region(image, c.x, c.y, loop);
  }
  drop_marked(m, removed);
}

void remove_pointing_invblock(std::vector<Candidate>& m, const BinaryView& image, const ImageMaps& maps,
                              const LFSPARMS& p) {
  std::vector<char> removed(m.size(), 0);
  for (size_t i = 0; i < m.size(); ++i) {
    double dx, dy;
    direction_to_vector(m[i].direction, p.num_directions, dx, dy);
    // Out of the body, where the ridge (or valley) would have continued.
    const int x = static_cast<int>(std::lround(m[i].x - dx * p.trans_dir_pix));
    const int y = static_cast<int>(std::lround(m[i].y - dy * p.trans_dir_pix));
    if (!image.inside(x, y) || block_direction_at(maps, p.blocksize, x, y) < 0) removed[i] = 1;
  }
  drop_marked(m, removed);
}

void remove_near_invblock(std::vector<Candidate>& m, const BinaryView& image, const ImageMaps& maps,
                          const LFSPARMS& p) {
  static constexpr int kAround[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  const int margin = p.inv_block_margin, bs = p.blocksize;
  std::vector<char> removed(m.size(), 0);
  for (size_t i = 0; i < m.size(); ++i) {
    const int bx = m[i].x / bs, by = m[i].y / bs;
    for (const auto& o : kAround) {
      const int x = m[i].x + o[0] * margin, y = m[i].y + o[1] * margin;
      if (!image.inside(x, y)) {  // the image edge counts as open background
        removed[i] = 1;
        break;
      }
      const int nbx = x / bs, nby = y / bs;
      if ((nbx == bx && nby == by) || maps.dir(nbx, nby) >= 0) continue;
      // An invalid block inside the print is a gap that interpolation missed.
      if (valid_block_neighbours(maps, nbx, nby) < p.rm_valid_nbr_min) {
        removed[i] = 1;
        break;
      }
    }
  }
  drop_marked(m, removed);
}

namespace {

// Ridges that run out at the print's outline leave rows of false endings.
// Next to the print the background is often textured, so its blocks keep a
// direction and the invalid-block steps miss them.
// The region ahead of a ridge ending, where its ridge would have continued:
// 3..24 px along its line (about two and a half ridge periods) and 2..10 px
// to either side of it (about one period).
constexpr int kAheadNear = 3, kAheadFar = 24, kAsideNear = 2, kAsideFar = 10;
// A side of that region with a smaller share of ridge pixels is open.
constexpr double kOpenSideRidgeShare = 0.2;
// Another ending of the same row: nearer than this (px), off the line of the
// first by at least kRowMinAside (not a gap in one ridge), and parallel to it
// within 1/32 of the circle. Two make a row; one is often a real pair.
constexpr double kRowRadius = 22.0, kRowMinAside = 4.0;
constexpr int kRowNeighboursMin = 2;

// Ridge share of the sparser side of the region ahead of an ending.
double ridge_share_ahead(const BinaryView& image, const Candidate& c, double dx, double dy) {
  int ridge[2] = {0, 0};
  for (int s = kAheadNear; s <= kAheadFar; ++s)
    for (int t = kAsideNear; t <= kAsideFar; ++t)
      for (int side = 0; side < 2; ++side) {
        const int across = side ? t : -t;
        const int x = static_cast<int>(std::lround(c.x - dx * s - dy * across));
        const int y = static_cast<int>(std::lround(c.y - dy * s + dx * across));
        if (image.inside(x, y) && image.at(x, y) == kRidgePixel) ++ridge[side];
      }
  const int perSide = (kAheadFar - kAheadNear + 1) * (kAsideFar - kAsideNear + 1);
  return static_cast<double>(std::min(ridge[0], ridge[1])) / perSide;
}

}  // namespace

void remove_outline_endings(std::vector<Candidate>& m, const BinaryView& image, const LFSPARMS& p) {
  const int rowDirectionTolerance = std::max(1, (2 * p.num_directions) / 32);
  std::vector<char> removed(m.size(), 0);
  for (size_t i = 0; i < m.size(); ++i) {
    const Candidate& c = m[i];
    if (c.type != RIDGE_ENDING) continue;
    double dx, dy;
    direction_to_vector(c.direction, p.num_directions, dx, dy);
    if (ridge_share_ahead(image, c, dx, dy) >= kOpenSideRidgeShare) continue;
    // One open side is common at real endings too, where a neighbouring
    // ridge also ends or turns away; at the outline (or the image edge) a
    // whole row of parallel ridges stops.
    int rowNeighbours = 0;
    for (size_t j = 0; j < m.size() && rowNeighbours < kRowNeighboursMin; ++j) {
      const Candidate& o = m[j];
      if (j == i || o.type != RIDGE_ENDING ||
          direction_distance(o.direction, c.direction, p.num_directions) > rowDirectionTolerance)
        continue;
      const double along = (o.x - c.x) * dx + (o.y - c.y) * dy;
      const double aside = (o.x - c.x) * dy - (o.y - c.y) * dx;
      if (std::abs(aside) >= kRowMinAside && std::hypot(along, aside) <= kRowRadius) ++rowNeighbours;
    }
    if (rowNeighbours >= kRowNeighboursMin) removed[i] = 1;
  }
  drop_marked(m, removed);
}

void remove_or_adjust_side_minutiae(std::vector<Candidate>& m, const BinaryView& image, const LFSPARMS& p) {
  std::vector<char> removed(m.size(), 0);
  for (size_t i = 0; i < m.size(); ++i) {
    Candidate& c = m[i];
    const TwoSidedContour t = trace_both(image, c, p.side_half_contour);
    if (!t.open()) {
      removed[i] = 1;
      continue;
    }
    // The contour in order, rotated so that the minutia points along +axis:
    // a true tip is the one point furthest against its direction.
    std::vector<ContourPoint> points(t.before.rbegin(), t.before.rend());
    const int self = static_cast<int>(points.size());
    points.push_back({c.x, c.y, c.ex, c.ey});
    points.insert(points.end(), t.after.begin(), t.after.end());
    double dx, dy;
    direction_to_vector(c.direction, p.num_directions, dx, dy);
    std::vector<double> along(points.size());
    for (size_t k = 0; k < points.size(); ++k) along[k] = (points[k].x - c.x) * dx + (points[k].y - c.y) * dy;
    const double low = *std::min_element(along.begin(), along.end());
    int first = -1, last = -1, best = -1;
    for (int k = 0; k < static_cast<int>(along.size()); ++k) {
      if (along[k] > low + 1e-9) continue;
      if (first < 0) first = k;
      last = k;
      if (best < 0 || std::abs(k - self) < std::abs(best - self)) best = k;
    }
    // The lowest points must form one stretch away from both ends;
    // otherwise the contour runs along a ridge's side.
    bool oneStretch = true;
    for (int k = first; k <= last; ++k)
      if (along[k] > low + 1.0) oneStretch = false;
    if (first == 0 || last == static_cast<int>(along.size()) - 1 || !oneStretch) {
      removed[i] = 1;
      continue;
    }
    c.x = points[best].x, c.y = points[best].y, c.ex = points[best].ex, c.ey = points[best].ey;
  }
  drop_marked(m, removed);
}

void remove_hooks(std::vector<Candidate>& m, const BinaryView& image, const LFSPARMS& p) {
  remove_pairs(m, p.max_rmtest_dist, [&](const Candidate& a, const Candidate& b) {
    if (a.type == b.type || direction_distance(a.direction, b.direction, p.num_directions) < opposite_min(p))
      return false;
    // A short spur: its ending and its fork share one boundary.
    const TwoSidedContour t = trace_both(image, a, p.max_hook_len);
    return contour_reaches(t.after, b) || contour_reaches(t.before, b);
  });
}

// Across a gap in a dry or faint ridge, the two ends lie at most this far
// to either side of the line through one of them along its direction (px).
constexpr double kMaxBreakOffset = 4.0;

void remove_overlaps(std::vector<Candidate>& m, const BinaryView& image, const LFSPARMS& p) {
  const int full = 2 * p.num_directions;
  remove_pairs(m, p.max_overlap_dist, [&](const Candidate& a, const Candidate& b) {
    if (a.type != b.type || direction_distance(a.direction, b.direction, p.num_directions) < 3 * full / 8)
      return false;
    // One ridge (or valley) broken in two: each end faces the other across
    // the gap, and the line between them crosses nothing else.
    if (b.x == a.x && b.y == a.y) return true;
    // The other end lies ahead of this one's open side, on its ridge's line:
    // ends of neighbouring ridges are a ridge period (about 9 px) apart.
    double ux, uy;
    direction_to_vector(a.direction, p.num_directions, ux, uy);
    const double ahead = -((b.x - a.x) * ux + (b.y - a.y) * uy);
    const double aside = std::abs((b.x - a.x) * uy - (b.y - a.y) * ux);
    if (ahead <= 0 || aside > kMaxBreakOffset) return false;
    int *xs = nullptr, *ys = nullptr, n = 0;
    if (line_points(&xs, &ys, &n, a.x, a.y, b.x, b.y) != 0) return false;
    int transitions = 0;
    for (int k = 1; k < n; ++k)
      if (image.at(xs[k], ys[k]) != image.at(xs[k - 1], ys[k - 1])) ++transitions;
    std::free(xs);
    std::free(ys);
    return transitions <= p.maxtrans;
  });
}

void remove_malformations(std::vector<Candidate>& m, const BinaryView& image, const ImageMaps& maps,
                          const LFSPARMS& p) {
  const int s1 = p.malformation_steps_1, s2 = p.malformation_steps_2;
  std::vector<char> removed(m.size(), 0);
  for (size_t i = 0; i < m.size(); ++i) {
    const TwoSidedContour t = trace_both(image, m[i], s2);
    if (!t.open() || static_cast<int>(t.after.size()) < s2 || static_cast<int>(t.before.size()) < s2) {
      removed[i] = 1;
      continue;
    }
    // A real ending or fork keeps its width behind it; a fan or blob widens.
    const double a = std::max(1.0, distance(t.after[s1 - 1], t.before[s1 - 1]));
    const double b = distance(t.after[s2 - 1], t.before[s2 - 1]);
    if (b > p.max_malformation_dist) removed[i] = 1;
    // Clean forks and tapered ends also widen twofold within 20 steps, so
    // the growth test only applies where the flow is poor or bends sharply.
    const size_t block = static_cast<size_t>(m[i].y / p.blocksize) * maps.mw + m[i].x / p.blocksize;
    const bool troubled = (!maps.low_flow.empty() && maps.low_flow[block]) ||
                          (!maps.high_curve.empty() && maps.high_curve[block]);
    if (troubled && b / a >= p.min_malformation_ratio) removed[i] = 1;
  }
  drop_marked(m, removed);
}

namespace {

// Walks from (x, y) along (dx, dy) while on ridge; the last ridge pixel and
// the first pixel past it. False when no edge lies within `steps`.
bool find_ridge_edge(const BinaryView& image, int x, int y, double dx, double dy, int steps, Candidate& edge) {
  int px = x, py = y;
  for (int s = 1; s <= steps; ++s) {
    const int qx = static_cast<int>(std::lround(x + dx * s)), qy = static_cast<int>(std::lround(y + dy * s));
    if (!image.inside(qx, qy)) return false;
    if (image.at(qx, qy) != kRidgePixel) {
      edge.x = px, edge.y = py, edge.ex = qx, edge.ey = qy;
      return true;
    }
    px = qx, py = qy;
  }
  return false;
}

// The contour ends from an edge pixel after `forward` steps in the sense that
// advances along (dx, dy) and `backward` steps in the other sense.
bool trace_along(const BinaryView& image, const Candidate& edge, double dx, double dy, int forward,
                 int backward, ContourPoint& fwd, ContourPoint& bwd) {
  std::vector<ContourPoint> cw, ccw;
  trace_contour(cw, image, edge.x, edge.y, edge.ex, edge.ey, std::max(forward, backward), Turn::Clockwise);
  trace_contour(ccw, image, edge.x, edge.y, edge.ex, edge.ey, std::max(forward, backward),
                Turn::CounterClockwise);
  if (static_cast<int>(cw.size()) < std::max(forward, backward) ||
      static_cast<int>(ccw.size()) < std::max(forward, backward))
    return false;
  const double cwAhead = (cw[forward - 1].x - edge.x) * dx + (cw[forward - 1].y - edge.y) * dy;
  const double ccwAhead = (ccw[forward - 1].x - edge.x) * dx + (ccw[forward - 1].y - edge.y) * dy;
  const std::vector<ContourPoint>& ahead = cwAhead >= ccwAhead ? cw : ccw;
  const std::vector<ContourPoint>& behind = cwAhead >= ccwAhead ? ccw : cw;
  fwd = ahead[forward - 1];
  bwd = behind[backward - 1];
  return true;
}

double squared(const ContourPoint& a, const ContourPoint& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

void remove_pores(std::vector<Candidate>& m, const BinaryView& image, const ImageMaps& maps,
                  const LFSPARMS& p) {
  std::vector<char> removed(m.size(), 0);
  for (size_t i = 0; i < m.size(); ++i) {
    const Candidate& c = m[i];
    const bool lowFlow = !maps.low_flow.empty() && c.x / p.blocksize < maps.mw &&
                         maps.low_flow[static_cast<size_t>(c.y / p.blocksize) * maps.mw + c.x / p.blocksize];
    if (c.type != BIFURCATION && !lowFlow) continue;
    double dx, dy;
    direction_to_vector(c.direction, p.num_directions, dx, dy);
    // For a fork, behind it lies its stem; a pore sits inside one ridge.
    const int sx = static_cast<int>(std::lround(c.x - dx * p.pores_trans_r));
    const int sy = static_cast<int>(std::lround(c.y - dy * p.pores_trans_r));
    if (!image.inside(sx, sy) || image.at(sx, sy) != kRidgePixel) continue;
    Candidate left{}, right{};
    if (!find_ridge_edge(image, sx, sy, -dy, dx, p.pores_perp_steps, left) ||
        !find_ridge_edge(image, sx, sy, dy, -dx, p.pores_perp_steps, right))
      continue;
    ContourPoint lf, lb, rf, rb;
    if (!trace_along(image, left, dx, dy, p.pores_steps_fwd, p.pores_steps_bwd, lf, lb) ||
        !trace_along(image, right, dx, dy, p.pores_steps_fwd, p.pores_steps_bwd, rf, rb))
      continue;
    // Around a fork the two edges part ahead; around a pore they close in
    // again beyond it (or meet).
    const double ahead = squared(lf, rf), behind = squared(lb, rb);
    if (behind < p.pores_min_dist2) continue;
    if (ahead < p.pores_min_dist2 || std::sqrt(behind / ahead) >= p.pores_max_ratio) removed[i] = 1;
  }
  drop_marked(m, removed);
}

namespace {

// A ridge that fades out at the print's outline leaves an ending whose line,
// where the ridge would have continued, runs clear of ridge pixels into the
// background. Within kRunOutReach px (three to four ridge periods); the
// corridor is 2 * kRunOutHalfWidth + 1 px wide and starts past the ending's
// own tip. A real ending has its neighbours close in ahead of it, or lies
// deeper inside the print.
constexpr int kRunOutReach = 32, kRunOutFirstStep = 3, kRunOutHalfWidth = 1;

bool runs_out_into_background(const BinaryView& image, const ImageMaps& maps, const LFSPARMS& p,
                              const Candidate& c) {
  double dx, dy;
  direction_to_vector(c.direction, p.num_directions, dx, dy);
  for (int s = 1; s <= kRunOutReach; ++s) {
    if (s >= kRunOutFirstStep)
      for (int t = -kRunOutHalfWidth; t <= kRunOutHalfWidth; ++t) {
        const int x = static_cast<int>(std::lround(c.x - dx * s - dy * t));
        const int y = static_cast<int>(std::lround(c.y - dy * s + dx * t));
        if (image.inside(x, y) && image.at(x, y) == kRidgePixel) return false;
      }
    const int x = static_cast<int>(std::lround(c.x - dx * s)), y = static_cast<int>(std::lround(c.y - dy * s));
    // A ridge that leaves the image goes on beyond it.
    if (!image.inside(x, y)) return false;
    const int bx = x / p.blocksize, by = y / p.blocksize;
    // An invalid block inside the print is a gap, not background.
    if (maps.dir(bx, by) < 0) return valid_block_neighbours(maps, bx, by) < p.rm_valid_nbr_min;
  }
  return false;
}

}  // namespace

void remove_endings_running_out(std::vector<Candidate>& m, const BinaryView& image, const ImageMaps& maps,
                                const LFSPARMS& p) {
  std::vector<char> removed(m.size(), 0);
  for (size_t i = 0; i < m.size(); ++i)
    removed[i] = m[i].type == RIDGE_ENDING && runs_out_into_background(image, maps, p, m[i]);
  drop_marked(m, removed);
}

void remove_false_minutia_V2(std::vector<Candidate>& minutiae, BinaryView& image, const ImageMaps& maps,
                             const LFSPARMS& params) {
  remove_islands_and_lakes(minutiae, image, params);
  remove_holes(minutiae, image, params);
  remove_pointing_invblock(minutiae, image, maps, params);
  remove_near_invblock(minutiae, image, maps, params);
  remove_or_adjust_side_minutiae(minutiae, image, params);
  remove_outline_endings(minutiae, image, params);
  remove_hooks(minutiae, image, params);
  remove_overlaps(minutiae, image, params);
  remove_malformations(minutiae, image, maps, params);
  remove_pores(minutiae, image, maps, params);
  remove_endings_running_out(minutiae, image, maps, params);
  std::sort(minutiae.begin(), minutiae.end(), [](const Candidate& a, const Candidate& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
}

}  // namespace lfs
