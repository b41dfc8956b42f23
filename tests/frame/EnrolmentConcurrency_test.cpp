// Two contexts enrolling at the same time share nothing mutable: each gets
// the template and class a run alone gives.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "dactyra.h"
#include "support/synthetic_print.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Capture {
  int width = 0, height = 0;
  Bytes pixels;
};

// Windows of one synthetic finger, each moved a little, as captures are.
std::vector<Capture> captures_of(uint32_t seed) {
  // The largest window offsets are 35 across and 40 down, so a 360 px window ends at most at 400
  // and stays inside the 420 px print.
  const dactyra::test::SyntheticPrint print =
      dactyra::test::make_random_minutiae_print(420, 420, 30.0 + seed, 16, 80, seed);
  std::vector<Capture> out;
  for (const auto& [x0, y0] : std::vector<std::pair<int, int>>{{20, 20}, {5, 30}, {35, 10}, {25, 40}}) {
    Capture c{360, 360, {}};
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) c.pixels.push_back(print.at(x0 + x, y0 + y));
    out.push_back(std::move(c));
  }
  return out;
}

struct Outcome {
  int result = -999;
  Bytes templ;
  bool operator==(const Outcome& o) const { return result == o.result && templ == o.templ; }
};

Outcome enrol(const std::vector<Capture>& captures, int context) {
  Outcome out;
  // A refused start leaves result at -999, which the caller's check for at least 1 catches.
  if (OvStartEnroll(context) != 0) return out;
  Bytes buffer(10000);
  for (const Capture& c : captures) {
    // Capacity goes in and the written length comes out through size, so it is set again for each
    // capture. Quality starts at -1 so that a call which writes no template can be told from one
    // that does.
    int size = static_cast<int>(buffer.size()), quality = -1;
    out.result = OvEnroll(c.pixels.data(), c.width, c.height, 500, buffer.data(), &size, &quality, OV_FORMAT_1, context);
    if (quality >= 0) out.templ.assign(buffer.begin(), buffer.begin() + size);
  }
  return out;
}

TEST(EnrolmentConcurrency, TwoContextsEnrollingAtOnceGetWhatEachGetsAlone) {
  ASSERT_EQ(OvInitialize(), 0);
  int second = -1;
  ASSERT_EQ(OvCreateContext(&second), 0);
  const std::vector<Capture> first = captures_of(3), other = captures_of(4);
  // Both reference runs use context 0, one after the other; later the second finger runs on the
  // other context and must still give the same outcome.
  const Outcome firstAlone = enrol(first, 0), otherAlone = enrol(other, 0);
  ASSERT_GE(firstAlone.result, 1);
  ASSERT_GE(otherAlone.result, 1);
  ASSERT_FALSE(firstAlone.templ.empty());
  // The two templates have to differ, or contexts that mixed up their data could still pass.
  ASSERT_NE(firstAlone.templ, otherAlone.templ);
  for (int round = 0; round < 3; ++round) {
    Outcome a, b;
    // Only the worker writes b and only this thread writes a; b is read after the join.
    std::thread worker([&] { b = enrol(other, second); });
    a = enrol(first, 0);
    worker.join();
    EXPECT_EQ(a, firstAlone) << round;
    EXPECT_EQ(b, otherAlone) << round;
  }
  OvFinalize();
}

}  // namespace
