// Detector calls on different threads share no mutable state: two threads
// give what the same calls give one after the other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <tuple>
#include <vector>

#include "extraction/lfs/lfs.h"
#include "support/synthetic_print.h"

namespace {

using Found = std::vector<std::tuple<int, int, int, int, double>>;

// Runs get_minutiae on one print and copies five values of each minutia into tuples, so the result
// outlives the detector's buffers and compares by value. A nonzero return code gives an empty
// list.
Found detect(dactyra::test::SyntheticPrint& p) {
  MINUTIAE* m = nullptr;
  int *q, *d, *lc, *lf, *hc, mw, mh, bw, bh, bd;
  unsigned char* b = nullptr;
  Found found;
  if (get_minutiae(&m, &q, &d, &lc, &lf, &hc, &mw, &mh, &b, &bw, &bh, &bd, p.data(), p.width, p.height, 8, 19.69,
                   &lfsparms_dactyra) != 0)
    return found;
  for (int i = 0; i < m->num; ++i) {
    const MINUTIA& x = *m->list[i];
    found.emplace_back(x.x, x.y, x.direction, x.type, x.reliability);
  }
  free_minutiae(m);
  // The casts give the int and unsigned char pointers one common type, which the braced list
  // needs.
  for (void* block : {static_cast<void*>(q), static_cast<void*>(d), static_cast<void*>(lc), static_cast<void*>(lf),
                      static_cast<void*>(hc), static_cast<void*>(b)})
    std::free(block);
  return found;
}

TEST(GetMinutiaeThreads, TwoThreadsGiveTheSequentialResults) {
  auto a = dactyra::test::make_random_minutiae_print(256, 256, 30.0, 9, 64, 1);
  auto b = dactyra::test::make_random_minutiae_print(200, 300, 100.0, 9, 64, 2);
  const Found expectA = detect(a), expectB = detect(b);
  // Two empty lists would compare equal, so an empty baseline must stop the test here.
  ASSERT_FALSE(expectA.empty());
  ASSERT_FALSE(expectB.empty());
  Found gotA, gotB;
  // Each thread uses its own print and result; four runs make overlap likelier, and only the last
  // result is compared.
  std::thread ta([&] {
    for (int i = 0; i < 4; ++i) gotA = detect(a);
  });
  std::thread tb([&] {
    for (int i = 0; i < 4; ++i) gotB = detect(b);
  });
  // Both joins must come before the results are read.
  ta.join();
  tb.join();
  EXPECT_EQ(gotA, expectA);
  EXPECT_EQ(gotB, expectB);
}

}  // namespace
