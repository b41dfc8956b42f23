/*
 * Pins the pure code translations with tables of inputs and expected outputs. Each test runs one
 * function over its table and prints the failing input, so a wrong row can be found without a
 * debugger.
 */
#include "frame/ResultCodes.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct Translation {
  int from;
  int to;
};

TEST(ResultCodes, FormatCodesSelectTheirSerialiser) {
  // Formats 0 and 1 share serialiser 1, and 100 becomes 99, yet 99 itself is refused as a format.
  const Translation cases[] = {{0, 1},     {1, 1},     {2, 2},     {3, 3},      {100, 99},
                               {200, 200}, {201, 201}, {4, -208},  {99, -208},  {101, -208},
                               {150, -208}, {-1, -208}, {INT_MIN, -208}, {INT_MAX, -208}};
  for (const Translation& c : cases) EXPECT_EQ(formatToSerializerId(c.from), c.to) << c.from;
}

TEST(ResultCodes, EngineResultsBecomePublicCodes) {
  // Engine results 0 and 1 both become 0 and 2 becomes 1; unlisted values such as 3 end as -113.
  const Translation cases[] = {{0, 0},   {1, 0},       {2, 1},       {-1, -8},
                               {-5, -5}, {-7, -7},     {-107, -107}, {3, -113},
                               {-9, -113}, {INT_MIN, -113}};
  for (const Translation& c : cases) EXPECT_EQ(mapSessionResult(c.from), c.to) << c.from;
}

TEST(ResultCodes, ExtractionQualityClassBoundaries) {
  // The class changes between 19 and 20 and between 59 and 60; negative qualities stay in class 0.
  const Translation cases[] = {{-128, 0}, {-1, 0}, {0, 0},  {19, 0},  {20, 1},
                               {59, 1},   {60, 2}, {100, 2}, {127, 2}};
  for (const Translation& c : cases) {
    EXPECT_EQ(extractionQualityClass(static_cast<int8_t>(c.from)), c.to) << c.from;
  }
}

TEST(ResultCodes, EnrolmentQualityClassTakesTheFirstRuleThatApplies) {
  struct Case {
    int quality, fused, coverage, expected;
  };
  // Neighbouring rows differ in one value to pin a limit: coverage 119 gives 1 and 120 gives 2,
  // with quality 50 and 9 fused.
  const Case cases[] = {{9, 5, 200, 0},   {50, 2, 200, 0},  {39, 5, 200, 1},  {50, 9, 119, 1},
                        {50, 9, 120, 2},  {70, 10, 140, 3}, {69, 10, 140, 2}, {70, 10, 139, 2},
                        {10, 3, 0, 1},    {40, 10, 0, 2},   {100, 3, 140, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(enrolmentQualityClass(c.quality, c.fused, c.coverage), c.expected)
        << c.quality << " " << c.fused << " " << c.coverage;
  }
}

}  // namespace
