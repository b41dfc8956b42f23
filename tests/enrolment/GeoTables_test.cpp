/*
 * Compares table lookups with directly computed values: the distance and angle tables are built
 * afresh in a test, then read beside the functions that work from the coordinates. Angles are
 * those of undirected lines in whole degrees from 0 to 179, so opposite displacements share one
 * value. The last test sends a seeded run of random displacements through both ways of computing
 * and bounds how far they may differ.
 */
#include "enrolment/GeoTables.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/SyntheticFinger.h"

namespace {

using namespace enrol;

TEST(GeoTables, IntegerHypotenuseStopsOneAboveTheRootAtTimes) {
  const struct {
    int a, b, expected;
  } cases[] = {{0, 0, 0}, {1, 1, 2}, {6, 6, 9}, {3, 4, 5}, {300, 400, 500}, {150, 200, 250}, {0, 7, 7}};
  const auto tables = geo_build_all_tables();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << ", " << c.b);
    EXPECT_EQ(geo_isqrt_hypot(c.a, c.b), c.expected);
    EXPECT_EQ(geo_lut_distance(c.a, c.b, *tables), c.expected);
  }
}

TEST(GeoTables, TablesHoldTheirFunctions) {
  const auto tables = geo_build_all_tables();
  EXPECT_TRUE(tables->built);
  EXPECT_DOUBLE_EQ(tables->sine[30], std::sin(30 * 3.141592653589793 / 180));
  EXPECT_DOUBLE_EQ(tables->cosine[359], std::cos(359 * 3.141592653589793 / 180));
  for (int i = 0; i < kGeoTableSide; ++i) {
    for (int j = 0; j < kGeoTableSide; ++j) {
      ASSERT_EQ(tables->distance[i][j], geo_isqrt_hypot(i, j));
      ASSERT_EQ(tables->distance[i][j], tables->distance[j][i]);
    }
    // The first index is the horizontal part, so row 0 is vertical throughout, [0][0] included.
    EXPECT_EQ(tables->angle[0][i], 90);
  }
  EXPECT_EQ(tables->angle[2][1], 27);  // atan(1/2) = 26.57 degrees
  EXPECT_EQ(tables->angle[10][10], 45);
}

TEST(GeoTables, DirectionsOfDisplacementsAndLines) {
  const auto tables = geo_build_all_tables();
  const struct {
    int dx, dy, expected;
  } displacements[] = {{10, 10, 45}, {-10, 10, 135}, {0, 7, 90}, {10, 0, 0}, {-10, 0, 0},
                       {0, 0, 90},   {-150, -150, 45}, {150, -150, 135}, {0, 300, 90},
                       {-300, 1, 0}};  // 180 - 0 becomes 0
  for (const auto& d : displacements) {
    SCOPED_TRACE(::testing::Message() << d.dx << ", " << d.dy);
    EXPECT_EQ(geo_lut_angle(d.dx, d.dy, *tables), d.expected);
  }
  // Image y grows downwards: the line to (10, -10) climbs to the right and is 45, the line to (10,
  // 10) falls and is 135.
  EXPECT_EQ(geo_line_angle(0, 0, 10, -10), 45);
  EXPECT_EQ(geo_line_angle(0, 0, 10, 10), 135);
  EXPECT_EQ(geo_line_angle(5, 5, 9, 5), 0);
  EXPECT_EQ(geo_line_angle(5, 5, 5, 9), 90);
}

TEST(GeoTables, LookupAndComputedGeometryAgreeOverRandomDisplacements) {
  // Read links take the tables, built links the float formulas; both rules
  // meet in one record after a fusion.
  const auto tables = geo_build_all_tables();
  dactyra::test::KitRandom random(77);
  for (int k = 0; k < 20000; ++k) {
    const int dx = random.uniform(-599, 599), dy = random.uniform(-599, 599);
    if (dx == 0 && dy == 0) continue;
    // geo_lut_angle measures dy up; the line runs from (0, 0) to (dx, -dy) on the image.
    const int lut = geo_lut_angle(dx, dy, *tables);
    const int line = geo_line_angle(0, 0, dx, -dy);
    const int apart = std::abs(lut - line);
    // Angles wrap at 180, so 179 against 0 counts as 1 degree apart.
    ASSERT_LE(std::min(apart, 180 - apart), 1) << dx << ", " << dy;
    const int exact = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)) + 0.5);
    const int length = geo_lut_distance(std::abs(dx), std::abs(dy), *tables);
    ASSERT_TRUE(length == exact || length == exact + 1) << dx << ", " << dy;
  }
}

}  // namespace
