// Extraction on several contexts from several threads at once gives the
// templates that one thread gives.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "dactyra.h"
#include "support/synthetic_print.h"

namespace {

std::vector<unsigned char> extract(const dactyra::test::SyntheticPrint& print, int context) {
  std::vector<unsigned char> templ(65536);
  int size = static_cast<int>(templ.size());
  const int quality = OvExtractEx(print.pixels.data(), print.width, print.height, 500, templ.data(),
                                  &size, context, OV_FORMAT_3);
  if (quality < 0) return {};
  templ.resize(static_cast<size_t>(size));
  return templ;
}

TEST(ExtractionThreads, ContextsExtractInParallelAsOneThreadDoes) {
  ASSERT_EQ(OvInitialize(), 0);
  std::vector<dactyra::test::SyntheticPrint> prints = {
      dactyra::test::make_random_minutiae_print(300, 300, 30, 9, 80, 3),
      dactyra::test::make_random_minutiae_print(300, 300, 120, 9, 80, 4),
      dactyra::test::make_random_minutiae_print(300, 300, 75, 9, 80, 5)};
  std::vector<std::vector<unsigned char>> expected;
  for (const auto& p : prints) expected.push_back(extract(p, 0));
  for (const auto& t : expected) ASSERT_FALSE(t.empty());

  constexpr int kThreads = 4;
  std::vector<int> contexts = {0};
  for (int t = 1; t < kThreads; ++t) {
    int context = -1;
    ASSERT_EQ(OvCreateContext(&context), 0);
    contexts.push_back(context);
  }
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < prints.size(); ++i)
          if (extract(prints[(i + t) % prints.size()], contexts[t]) != expected[(i + t) % prints.size()])
            ++mismatches[t];
    });
  for (auto& w : workers) w.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  OvFinalize();
}

}  // namespace
