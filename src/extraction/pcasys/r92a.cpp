// The registration point. The published classifier runs Wegstein's R92
// rule scan here; this library uses a method of its own that lands on the
// same kind of feature: the topmost loop-type singularity of the square
// averages (a Poincare index of +1/2, found on 2 x 2 junctions of squares),
// else the sharpest arch apex, else the raster centre. The training tool
// uses the same function, so prototypes and images share the method.
#include <cmath>
#include <cstdlib>

#include "extraction/pcasys/pcasys_stages.h"
#include "templates/GeometryMath.h"

namespace pcasys {

namespace {

// Squared length a square's vector needs for its angle to count in the core
// search: noise and background give short vectors with random angles, and
// their junctions would otherwise pass for cores.
constexpr double kCoreCellStrength = 0.09;

// The steepest flow, in degrees from level, an arch's apex may have.
constexpr double kArchSlope = 70;

// An angle difference wrapped into (-90, 90].
double wrap90(double d) {
  while (d > 90) d -= 180;
  while (d <= -90) d += 180;
  return d;
}

}  // namespace

CorePoint r92a(const VectorField& average, const PcasysParams::R92a& p) {
  const int rows = average.rows, cols = average.cols;
  std::vector<double> angle(static_cast<size_t>(rows) * cols, 0.0);
  std::vector<uint8_t> defined(angle.size(), 0), strong(angle.size(), 0);
  for (size_t i = 0; i < angle.size(); ++i) {
    const double x = average.x[i], y = average.y[i];
    if (x * x + y * y < p.discard_thresh) continue;
    defined[i] = 1;
    strong[i] = x * x + y * y >= kCoreCellStrength;
    angle[i] = std::atan2(y, x) / 2 * kDegreesPerRadian;  // (-90, 90]
  }
  auto at = [&](int r, int c) { return static_cast<size_t>(r) * cols + c; };

  // Poincare cores: junctions of squares clear of the outer ring about which
  // the flow turns by about +180 degrees, walked counter-clockwise on the
  // screen (down, right, up, left), both along the junction's own four
  // squares, which need only an angle (at a real core the ridges bend
  // within them, so that their averages are short), and along the ring of
  // the 12 squares about them, which must all be strong: a pair of noise
  // singularities (a core beside a delta) cancels on that ring.
  auto turn_along = [&](const size_t* ring, int n, const std::vector<uint8_t>& usable) {
    double turn = 0;
    for (int k = 0; k < n; ++k) {
      if (!usable[ring[k]]) return 0.0;
      turn += wrap90(angle[ring[(k + 1) % n]] - angle[ring[k]]);
    }
    return turn;
  };
  CorePoint best;
  bool found = false;
  for (int r = 1; r + 2 < rows; ++r) {
    for (int c = 1; c + 2 < cols; ++c) {
      const size_t inner[4] = {at(r, c), at(r + 1, c), at(r + 1, c + 1), at(r, c + 1)};
      if (turn_along(inner, 4, defined) < 90) continue;
      size_t ring[12];
      int n = 0;
      for (int i = r - 1; i <= r + 2; ++i) ring[n++] = at(i, c - 1);
      for (int j = c; j <= c + 2; ++j) ring[n++] = at(r + 2, j);
      for (int i = r + 1; i >= r - 1; --i) ring[n++] = at(i, c + 2);
      for (int j = c + 1; j >= c; --j) ring[n++] = at(r - 1, j);
      if (turn_along(ring, 12, strong) < 90) continue;
      const CorePoint here{16 * c + 32, 16 * r + 32};
      if (!found || here.y < best.y ||
          (here.y == best.y && std::abs(here.x - 256) < std::abs(best.x - 256))) {
        best = here;
        found = true;
      }
    }
  }

  // Without a core, the top of the sharpest arch: rising flow followed by
  // falling flow, q(r, c) > 0 >= q(r, c + 1), falling on over the squares
  // either side, all four strong and within kArchSlope of level (steeper
  // flow is the side of a loop or the edge of an image, not an arch).
  if (!found) {
    double sharpest = 0;
    for (int r = 0; r < rows; ++r) {
      for (int c = 1; c + 2 < cols; ++c) {
        const size_t run[4] = {at(r, c - 1), at(r, c), at(r, c + 1), at(r, c + 2)};
        bool plausible = angle[run[1]] > 0 && angle[run[2]] <= 0;
        for (int k = 0; k < 4 && plausible; ++k)
          plausible = strong[run[k]] && std::fabs(angle[run[k]]) <= kArchSlope &&
                      (k == 0 || angle[run[k]] <= angle[run[k - 1]]);
        if (!plausible) continue;
        const double sharpness = angle[run[1]] - angle[run[2]];
        if (sharpness > sharpest) {
          sharpest = sharpness;
          best = CorePoint{16 * c + 32, 16 * r + 24};
        }
      }
    }
  }
  if (best.x > 496) best.x = 256;
  if (best.y > 464) best.y = 240;
  return best;
}

}  // namespace pcasys
