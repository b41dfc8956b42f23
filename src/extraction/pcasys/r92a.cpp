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

constexpr double kDegrees = 180.0 / kPi;

// Squared length a square's vector needs for its angle to count in the core
// search: noise and background give short vectors with random angles, and
// their junctions would otherwise pass for cores.
constexpr double kCoreCellStrength = 0.09;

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
    angle[i] = std::atan2(y, x) / 2 * kDegrees;  // (-90, 90]
  }
  auto at = [&](int r, int c) { return static_cast<size_t>(r) * cols + c; };

  // Poincare cores on junctions of strong squares clear of the outer ring,
  // walked counter-clockwise on the screen: down, right, up, left.
  CorePoint best;
  bool found = false;
  for (int r = 1; r + 2 < rows; ++r) {
    for (int c = 1; c + 2 < cols; ++c) {
      const size_t ring[4] = {at(r, c), at(r + 1, c), at(r + 1, c + 1), at(r, c + 1)};
      bool all = true;
      for (size_t i : ring) all = all && strong[i];
      if (!all) continue;
      double turn = 0;
      for (int k = 0; k < 4; ++k) turn += wrap90(angle[ring[(k + 1) % 4]] - angle[ring[k]]);
      if (turn < 90) continue;
      const CorePoint here{16 * c + 32, 16 * r + 32};
      if (!found || here.y < best.y ||
          (here.y == best.y && std::abs(here.x - 256) < std::abs(best.x - 256))) {
        best = here;
        found = true;
      }
    }
  }

  // Without a core, the top of the sharpest arch between strong squares: rising flow followed by
  // falling flow, q(r, c) > 0 >= q(r, c + 1).
  if (!found) {
    double sharpest = 0;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c + 1 < cols; ++c) {
        const size_t a = at(r, c), b = at(r, c + 1);
        if (!strong[a] || !strong[b] || !(angle[a] > 0 && angle[b] <= 0)) continue;
        const double sharpness = angle[a] - angle[b];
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
