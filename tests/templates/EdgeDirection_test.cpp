// The readers' edge direction: the table must give what the arc-tangent
// formula gives, on every offset it holds and past its edges.
#include "templates/EdgeDirection.h"

#include <gtest/gtest.h>

#include "support/SyntheticFinger.h"

namespace {

TEST(EdgeDirection, FoldsTheArcTangentIntoTheHalfCircle) {
  struct Case {
    int dx, dy, direction;
  } cases[] = {{10, 0, 0},    {0, 5, 90},     {0, -5, 90},   {10, 10, 135},
               {10, -10, 45},  {-10, -10, 135}, {-10, 10, 45}, {1, 300, 90},
               {-1, 300, 90},  {300, 1, 0},     {-300, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(readEdgeDirectionByFormula(c.dx, c.dy), c.direction) << c.dx << " " << c.dy;
    EXPECT_EQ(readEdgeDirection(c.dx, c.dy), c.direction) << c.dx << " " << c.dy;
  }
}

TEST(EdgeDirection, TableAgreesWithTheFormulaOnEveryOffsetAroundIt) {
  // Both half-planes, the table's last row and column and beyond.
  long mismatches = 0;
  for (int dy = -300; dy <= 300; ++dy)
    for (int dx = -300; dx <= 300; ++dx)
      if (readEdgeDirection(dx, dy) != readEdgeDirectionByFormula(dx, dy) && ++mismatches <= 3)
        ADD_FAILURE() << "dx=" << dx << " dy=" << dy;
  EXPECT_EQ(mismatches, 0);
}

TEST(EdgeDirection, FarOffsetsTakeTheFormula) {
  dactyra::test::KitRandom random(5);
  for (int i = 0; i < 100000; ++i) {
    const int dx = random.uniform(-65535, 65535), dy = random.uniform(-65535, 65535);
    ASSERT_EQ(readEdgeDirection(dx, dy), readEdgeDirectionByFormula(dx, dy)) << dx << " " << dy;
  }
}

}  // namespace
