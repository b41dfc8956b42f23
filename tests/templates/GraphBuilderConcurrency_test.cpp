// Graph builds on many threads at once share the one triangulation library.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "TemplateFixtures.h"
#include "templates/DelaunayTriangulator.h"
#include "templates/MinutiaeGraphBuilder.h"

using fixtures::minutia;

TEST(GraphBuilderConcurrency, EightThreadsNeverEnterTheLibraryTogether) {
  std::vector<std::thread> threads;
  for (int k = 0; k < 8; ++k) {
    threads.emplace_back([k] {
      for (int round = 0; round < 25; ++round) {
        auto t = std::make_unique<OvTemplate>(nullptr);
        for (int i = 0; i < 40; ++i)
          t->addUniqueMinutia(minutia((i * 37 + k * 11 + round) % 480, (i * 53 + k) % 470 + 5));
        buildMinutiaeGraph(*t, true, true, 8, 4);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(DelaunayTriangulator::peakConcurrentCalls(), 1);
}
