// Detector stages on many threads at once give what they give one by one.
#include <gtest/gtest.h>

#include <thread>

#include "extraction/lfs/lfs_stages.h"
#include "support/synthetic_print.h"

namespace {

// Eight threads each run the map stage on their own print, then the same calls run one by one and
// must give equal directions and binary images. The threaded pass comes first, so no earlier call
// in this test has used either record.
TEST(MapsConcurrency, ThreadsMatchSequentialRuns) {
  constexpr int kThreads = 8;
  std::vector<dactyra::test::SyntheticPrint> prints;
  for (int i = 0; i < kThreads; ++i) {
    dactyra::test::PrintStyle style;
    style.noise = 10;
    style.seed = static_cast<uint32_t>(i + 1);
    // Widths run from 160 to 216 and seeds differ, so results swapped between threads would show.
    prints.push_back(dactyra::test::make_random_minutiae_print(160 + 8 * i, 150, 20.0 * i, 6, 50, i + 1, style));
  }
  // Alternate the two records so that both table sets are built concurrently.
  auto parms = [](int i) -> const LFSPARMS& { return i % 2 ? lfsparms_V2 : lfsparms_dactyra; };
  std::vector<std::vector<uint8_t>> sequential(kThreads), parallel(kThreads);
  std::vector<std::vector<int>> seq_dirs(kThreads), par_dirs(kThreads);
  // Starting at 1 makes a slot that was never written fail the check for 0.
  std::vector<int> rc(kThreads, 1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is copied because the loop changes it while threads run; each thread writes only
    // its own elements of vectors sized beforehand.
    threads.emplace_back([&, i] {
      lfs::ImageMaps maps;
      rc[i] = lfs::gen_maps_and_binary(maps, parallel[i], prints[i].data(), prints[i].width,
                                       prints[i].height, parms(i));
      par_dirs[i] = maps.direction;
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_EQ(rc[i], 0);
    lfs::ImageMaps maps;
    ASSERT_EQ(lfs::gen_maps_and_binary(maps, sequential[i], prints[i].data(), prints[i].width,
                                       prints[i].height, parms(i)),
              0);
    EXPECT_EQ(maps.direction, par_dirs[i]);
    EXPECT_EQ(sequential[i], parallel[i]);
  }
}

}  // namespace
