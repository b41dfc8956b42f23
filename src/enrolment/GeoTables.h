#pragma once
#include <array>
#include <cstdint>
#include <memory>

namespace enrol {

// Degrees per radian of every radian conversion in the consolidation library
// (not the exact 57.2957795: stored geometry depends on this value).
constexpr double kDegreesPerRadian = 57.295827;

// Side of the distance and angle tables: displacements with both components
// below it are looked up, larger ones computed.
constexpr int kGeoTableSide = 100;

// Lookup tables that make link geometry cheap: built once per enrolment set
// and read by the format readers. The matcher reads a block holding only the
// trigonometric tables, built once per process (geo_shared_trig_table).
struct GeoTables {
  bool built = false;                      // all three tables are filled
  std::array<double, 360> sine{};          // sin(d degrees), d = 0..359
  std::array<double, 360> cosine{};        // cos(d degrees)
  // distance[i][j] = geo_isqrt_hypot(i, j); symmetric.
  std::array<std::array<uint8_t, kGeoTableSide>, kGeoTableSide> distance{};
  // angle[i][j] = atan(j / i) in whole degrees rounded half up, 90 for i = 0.
  std::array<std::array<uint8_t, kGeoTableSide>, kGeoTableSide> angle{};
};

// A new block with the sine and cosine tables filled.
std::unique_ptr<GeoTables> geo_build_trig_table();
// A block with the sine and cosine tables filled, built on first use and
// shared, read-only, by every thread.
const GeoTables& geo_shared_trig_table();
void geo_build_distance_table(GeoTables& tables);
// Fills the angle table and marks the block built.
void geo_build_angle_table(GeoTables& tables);
// All three tables into a new block, in the order above.
std::unique_ptr<GeoTables> geo_build_all_tables();

// The integer hypotenuse of a and b (0..65535 each) as single-precision
// Newton steps from a + b give it. The iteration stops early, so some results
// are one above the rounded root: (1, 1) gives 2, (6, 6) gives 9.
int geo_isqrt_hypot(int a, int b);

// geo_isqrt_hypot(a, b) for a, b in 0..65535, from the table when both are
// below 100.
int geo_lut_distance(int a, int b, const GeoTables& tables);

// Direction 0..179 of the displacement (dx, dy) with dy pointing up, counter-
// clockwise from the positive x axis as seen on the image; from the table when
// |dx| and |dy| are below 100. A zero displacement gives 90.
int geo_lut_angle(int dx, int dy, const GeoTables& tables);

// Direction 0..179 of the line through two image points (y pointing down),
// counter-clockwise as seen on the image: the same measure as geo_lut_angle,
// computed in single precision and rounded half away from zero.
int geo_line_angle(int x1, int y1, int x2, int y2);

}  // namespace enrol
