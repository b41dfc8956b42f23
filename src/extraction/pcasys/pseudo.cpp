// Pseudo-ridge tracer: follows the smoothed fine orientation field from every
// start cell in both directions and looks for a concave-upward lobe (the
// bottom of a bowl, as seen on the screen), which whorls have below their
// centre and loops and arches have not.
#include <cmath>
#include <cstdlib>

#include "extraction/lfs/lfs.h"
#include "extraction/pcasys/pcasys_stages.h"
#include "templates/GeometryMath.h"

namespace pcasys {

namespace {

double wrap360(double a) {
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}

// One step of a traced pseudo-ridge: the turn made (degrees, positive
// counter-clockwise on the screen) and the heading after it.
struct Step {
  double turn;
  double heading;
};

struct Field {
  int rows, cols;
  std::vector<double> q;   // orientation 0..180
  std::vector<uint8_t> good;
  std::vector<double> du, dv;  // step along the orientation: columns, rows
  size_t index(int r, int c) const { return static_cast<size_t>(r) * cols + c; }
};

// 0 or 1 per cell: the foreground map's cell under each fine cell.
bool foreground_under(const ForegroundMap& fg, int r, int c) { return fg.at(c + 1, r + 1) != 0; }

Field prepare(const ForegroundMap& foreground, const VectorField& fine, const PcasysParams::Pseudo& p) {
  ForegroundMap fg = foreground;
  for (int r = 0; r < fg.rows; ++r) {
    for (int c = 0; c < fg.cols; ++c) {
      if (r < 2 || r >= fg.rows - 2 || c < 2 || c >= fg.cols - 2) fg.at(c, r) = 0;
    }
  }
  const int rows = fine.rows, cols = fine.cols;
  std::vector<double> x(fine.x.begin(), fine.x.end()), y(fine.y.begin(), fine.y.end());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const size_t i = fine.index(r, c);
      if (c == 0 || c == cols - 1 || r == rows - 1 || !foreground_under(fg, r, c) ||
          x[i] * x[i] + y[i] * y[i] < p.slthresh0)
        x[i] = y[i] = 0;
    }
  }
  const double own = p.smooth_cwt, each = (1 - p.smooth_cwt) / 4;
  std::vector<double> sx(x.size()), sy(y.size());  // every cell rewritten on each pass
  for (int pass = 0; pass < p.nsmooth; ++pass) {
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const size_t i = fine.index(r, c);
        double ax = own * x[i], ay = own * y[i];
        const int near[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
        for (const auto& n : near) {
          if (n[0] < 0 || n[1] < 0 || n[0] >= rows || n[1] >= cols) continue;
          ax += each * x[fine.index(n[0], n[1])];
          ay += each * y[fine.index(n[0], n[1])];
        }
        sx[i] = ax;
        sy[i] = ay;
      }
    }
    x.swap(sx);
    y.swap(sy);
  }
  Field f{rows, cols, {}, {}, {}, {}};
  const size_t n = static_cast<size_t>(rows) * cols;
  f.q.assign(n, 0);
  f.good.assign(n, 0);
  f.du.assign(n, 0);
  f.dv.assign(n, 0);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const size_t i = f.index(r, c);
      double q = std::atan2(y[i], x[i]) / 2 * kDegreesPerRadian;
      if (q < 0) q += 180;
      if (q >= 180) q -= 180;
      f.q[i] = q;
      f.good[i] = x[i] * x[i] + y[i] * y[i] >= p.slthresh1 && foreground_under(fg, r, c);
      // Rows grow downward, so "counter-clockwise on the screen" is -sin.
      f.du[i] = p.stepsize * std::cos(q / kDegreesPerRadian);
      f.dv[i] = p.stepsize * -std::sin(q / kDegreesPerRadian);
    }
  }
  return f;
}

int round_away(double v) { return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// Traces from (r0, c0) in one sense into *steps; the first entry is the
// start heading with no turn. A step is recorded when it enters a new cell.
void trace(const Field& f, int r0, int c0, int sense, const PcasysParams::Pseudo& p, std::vector<Step>* steps) {
  steps->clear();
  size_t cell = f.index(r0, c0);
  double q = f.q[cell];
  double heading = wrap360(q + (sense < 0 ? 180 : 0));
  steps->push_back({0, heading});
  double col = c0 + 0.5 * sense * f.du[cell], row = r0 + 0.5 * sense * f.dv[cell];
  for (int n = 0; n < p.maxsteps_eachdir; ++n) {
    const int c = round_away(col), r = round_away(row);
    if (r < 0 || c < 0 || r >= f.rows || c >= f.cols) break;
    const size_t next = f.index(r, c);
    if (!f.good[next]) break;
    if (next != cell) {
      double turn = f.q[next] - q;
      if (turn > 90 || turn < -90) {
        // The orientation crossed the 0/180 seam: the same travel now runs
        // against the cell's step.
        turn += turn > 90 ? -180 : 180;
        sense = -sense;
      }
      if (std::fabs(turn) > p.maxturn) break;
      heading = wrap360(heading + turn);
      steps->push_back({turn, heading});
      cell = next;
      q = f.q[next];
    }
    col += sense * f.du[cell];
    row += sense * f.dv[cell];
  }
}

bool rightward(double h) { return h < 90 || h > 270; }
bool leftward(double h) { return h >= 90 && h <= 270; }

// The lobe of turns [begin, end) of one sense: a concave-upward lobe has a
// vertex heading near 0 degrees when it turns counter-clockwise, near 180
// when it turns clockwise, and turns enough on both sides of the vertex.
bool is_conup(const std::vector<Step>& path, size_t begin, size_t end, const PcasysParams::Pseudo& p) {
  if (end - begin < 3) return false;
  const bool ccw = path[begin].turn >= 0;
  size_t vertex = end;
  for (size_t i = begin; i < end; ++i) {
    const bool points = ccw ? rightward(path[i].heading) : leftward(path[i].heading);
    if (points && (vertex == end || std::fabs(path[i].turn) > std::fabs(path[vertex].turn))) vertex = i;
  }
  if (vertex == end) return false;
  const double vertexHeading = wrap360(path[vertex].heading - path[vertex].turn / 2);
  const double target = ccw ? 0.0 : 180.0;
  const double off = std::fabs(std::remainder(vertexHeading - target, 360.0));
  if (off > p.max_tilt) return false;
  double before = 0, after = 0;
  for (size_t i = begin; i < vertex; ++i) before += path[i].turn;
  for (size_t i = vertex + 1; i < end; ++i) after += path[i].turn;
  const double sign = ccw ? 1 : -1;
  return sign * before >= p.min_side_turn && sign * after >= p.min_side_turn;
}

bool has_conup(const std::vector<Step>& path, const PcasysParams::Pseudo& p) {
  size_t begin = 0;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && (path[i].turn >= 0) == (path[begin].turn >= 0)) continue;
    if (is_conup(path, begin, i, p)) return true;
    begin = i;
  }
  return false;
}

}  // namespace

int pseudo(const ForegroundMap& foreground, const VectorField& fine, const PcasysParams::Pseudo& p) {
  if (fine.rows != kFineRows || fine.cols != kFineCols || foreground.rows != kForegroundRows ||
      foreground.cols != kForegroundCols || p.initi_s < 0 || p.initi_s > p.initi_e ||
      p.initi_e >= kFineRows || p.initj_s < 0 || p.initj_s > p.initj_e || p.initj_e >= kFineCols) {
    fatalerr("pseudo", "start window outside the orientation array", "rows 0..57, columns 0..61");
    return -1;
  }
  const Field f = prepare(foreground, fine, p);
  // Reused for every start cell.
  std::vector<Step> forward, backward, path;
  for (int r = p.initi_s; r <= p.initi_e; ++r) {
    for (int c = p.initj_s; c <= p.initj_e; ++c) {
      if (!f.good[f.index(r, c)]) continue;
      trace(f, r, c, 1, p, &forward);
      trace(f, r, c, -1, p, &backward);
      // The forward trace walked back to the start, then the backward trace:
      // a reversed step turns the other way and heads the other way, and
      // its turn leads to the heading the forward trace had before it.
      path.clear();
      for (size_t i = forward.size() - 1; i >= 1; --i)
        path.push_back({-forward[i].turn, wrap360(forward[i - 1].heading + 180)});
      path.insert(path.end(), backward.begin() + 1, backward.end());
      if (has_conup(path, p)) return 1;
    }
  }
  return 0;
}

}  // namespace pcasys
