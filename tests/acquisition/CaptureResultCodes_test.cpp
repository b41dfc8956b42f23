#include "acquisition/CaptureResultCodes.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

namespace {

TEST(CaptureResultCodes, SourceResultsBecomePublicCodes) {
  const std::pair<int, int> cases[] = {{0, 0},      {-16, -4},   {-15, -3},  {-14, -8},
                                       {-13, -201}, {-10, -107}, {-4, -204}, {-2, -7},
                                       {-1, -113},  {1, -113},   {-3, -113}, {INT_MIN, -113}};
  for (const auto& [from, to] : cases) EXPECT_EQ(mapCaptureResult(from), to) << from;
}

}  // namespace
