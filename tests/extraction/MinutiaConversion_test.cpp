#include "extraction/MinutiaConversion.h"

#include <gtest/gtest.h>

namespace {

TEST(MinutiaConversion, DetectorDirectionsBecomeTemplateDegrees) {
  const struct {
    int direction;
    int degrees;
  } table[] = {{0, 270}, {8, 225}, {16, 180}, {24, 135}, {32, 90}, {40, 45},
               {47, 6},  {48, 0},  {49, 355}, {63, 276}};
  for (const auto& row : table)
    EXPECT_EQ(detector_direction_to_degrees(row.direction, 32), row.degrees) << row.direction;
}

TEST(MinutiaConversion, SixteenDirectionsUseTheirOwnStep) {
  EXPECT_EQ(detector_direction_to_degrees(8, 16), 180);
  EXPECT_EQ(detector_direction_to_degrees(1, 16), 259);  // 11.25 + 90 = 101.25, truncated
}

TEST(MinutiaConversion, MoreReliableSortsFirst) {
  MINUTIA high{}, low{};
  high.reliability = 0.8;
  low.reliability = 0.2;
  EXPECT_LT(compareMinutiaReliability(high, low), 0);
  EXPECT_GT(compareMinutiaReliability(low, high), 0);
  EXPECT_EQ(compareMinutiaReliability(low, low), 0);
}

}  // namespace
