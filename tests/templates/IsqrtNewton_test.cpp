// The edge-length root against the plain Newton iteration it replaces: the
// two must agree on every pair of axis distances a record can produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "templates/OvTemplate.h"

namespace {

// Newton steps in single precision from a + b, as edge lengths were first
// computed.
int newton_from_sum(int a, int b) {
  const float s = static_cast<float>(a) * static_cast<float>(a) +
                  static_cast<float>(b) * static_cast<float>(b);
  float d = static_cast<float>(a + b);
  if (d <= 0.0f) return 0;
  for (;;) {
    const int r = static_cast<int>(std::trunc((d + s / d) * 0.5f + 0.5f));
    if (static_cast<float>(r) < d && r > 0) {
      d = static_cast<float>(r);
      continue;
    }
    return r;
  }
}

// Pairs (a, b) with a = first, first + step, ... and b in 0..last where the
// two roots differ; the first few are kept for the message.
long mismatches(int first, int step, int last, std::vector<std::pair<int, int>>* examples) {
  long count = 0;
  for (int a = first; a <= last; a += step) {
    for (int b = 0; b <= last; ++b) {
      if (isqrtNewton(a, b) == newton_from_sum(a, b)) continue;
      if (++count <= 3) examples->emplace_back(a, b);
    }
  }
  return count;
}

}  // namespace

TEST(IsqrtNewton, RootsWhereRoundingDecides) {
  EXPECT_EQ(isqrtNewton(59, 3482), 3483);  // exact root 3482.5 less a little
  EXPECT_EQ(isqrtNewton(65535, 65535), 92680);  // the largest sum, rounded in float
}

TEST(IsqrtNewton, AgreesWithNewtonOnEveryPairOfDistances) {
  constexpr int kLargest = 65535;  // |dx| and |dy| of two 16-bit positions
  const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  std::atomic<long> total{0};
  std::vector<std::vector<std::pair<int, int>>> examples(static_cast<size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      total += mismatches(t, threads, kLargest, &examples[static_cast<size_t>(t)]);
    });
  }
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(total.load(), 0);
  for (const auto& list : examples) {
    for (const auto& [a, b] : list) {
      ADD_FAILURE() << "a=" << a << " b=" << b << ": " << isqrtNewton(a, b) << " against "
                    << newton_from_sum(a, b);
    }
  }
}
