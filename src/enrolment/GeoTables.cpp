/*
 * Measures distances and directions of displacements, reading small ones from tables and computing
 * larger ones. The tables are filled by the same functions the lookups fall back on, so both paths
 * agree. The lookups do not test whether a block is filled, so its distance and angle tables must
 * be built first.
 */
#include "enrolment/GeoTables.h"

#include <cmath>
#include <cstdlib>

#include "templates/MinutiaeGraphBuilder.h"
#include "templates/GeometryMath.h"
#include "templates/OvTemplate.h"

namespace enrol {

namespace {

// Whole degrees 0..90 of atan(rise / run) for run > 0, rounded half up.
int quadrant_angle(int run, int rise) {
  return static_cast<int>(std::trunc(std::atan(static_cast<double>(rise) / run) * kDegreesPerRadian + 0.5));
}

}  // namespace

std::unique_ptr<GeoTables> geo_build_trig_table() {
  auto tables = std::make_unique<GeoTables>();
  for (int d = 0; d < 360; ++d) {
    tables->sine[d] = std::sin(d * kPi / 180);
    tables->cosine[d] = std::cos(d * kPi / 180);
  }
  return tables;
}

const GeoTables& geo_shared_trig_table() {
  // The language runs this initialiser once even when several threads arrive together; the others
  // wait for it.
  static const std::unique_ptr<GeoTables> tables = geo_build_trig_table();
  return *tables;
}

void geo_build_distance_table(GeoTables& tables) {
  for (int i = 0; i < kGeoTableSide; ++i)
    for (int j = 0; j < kGeoTableSide; ++j)
      tables.distance[i][j] = static_cast<uint8_t>(geo_isqrt_hypot(i, j));
}

void geo_build_angle_table(GeoTables& tables) {
  for (int j = 0; j < kGeoTableSide; ++j) tables.angle[0][j] = 90;
  for (int i = 1; i < kGeoTableSide; ++i)
    for (int j = 0; j < kGeoTableSide; ++j) tables.angle[i][j] = static_cast<uint8_t>(quadrant_angle(i, j));
  // The flag covers the other two tables only when they were filled before this call, as
  // geo_build_all_tables does.
  tables.built = true;
}

std::unique_ptr<GeoTables> geo_build_all_tables() {
  std::unique_ptr<GeoTables> tables = geo_build_trig_table();
  geo_build_distance_table(*tables);
  geo_build_angle_table(*tables);
  return tables;
}

// The templates' edge lengths come from the same iteration.
int geo_isqrt_hypot(int a, int b) { return isqrtNewton(a, b); }

int geo_lut_distance(int a, int b, const GeoTables& tables) {
  if (a >= 0 && b >= 0 && a < kGeoTableSide && b < kGeoTableSide) return tables.distance[a][b];
  return geo_isqrt_hypot(a, b);
}

int geo_lut_angle(int dx, int dy, const GeoTables& tables) {
  const int run = std::abs(dx), rise = std::abs(dy);
  int t;
  if (run < kGeoTableSide && rise < kGeoTableSide) {
    t = tables.angle[run][rise];
  } else {
    t = run == 0 ? 90 : quadrant_angle(run, rise);
  }
  // Opposite signs mean a falling line: (-10, 10) has t = 45 and gives 135. The 64-bit product
  // cannot overflow for int components. With (-200, 1), t rounds to 0 and the resulting 180 is
  // folded to 0 below.
  const int direction = static_cast<int64_t>(dx) * dy < 0 ? 180 - t : t;
  return direction == 180 ? 0 : direction;
}

// The templates' graph builder measures its edges the same way.
int geo_line_angle(int x1, int y1, int x2, int y2) { return edgeDirection(x1, y1, x2, y2); }

}  // namespace enrol
