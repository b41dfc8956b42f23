// Graph builds on many threads at once share the one triangulation library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "TemplateFixtures.h"
#include "templates/MinutiaeGraphBuilder.h"

struct triangulateio;

namespace {

std::atomic<int> callsInside{0};
std::atomic<int> mostCallsInside{0};

}  // namespace

// The library's entry point, defined in this program: the link resolves the
// triangulator's call here rather than in the shared Triangle library. It
// counts the callers inside, gives the others a chance to come in, and hands
// the call on to the library's own definition.
extern "C" void triangulate(char* switches, triangulateio* in, triangulateio* out,
                            triangulateio* voronoi) {
  using Entry = void (*)(char*, triangulateio*, triangulateio*, triangulateio*);
  static const Entry library = reinterpret_cast<Entry>(dlsym(RTLD_NEXT, "triangulate"));
  const int now = ++callsInside;
  int most = mostCallsInside.load();
  while (now > most && !mostCallsInside.compare_exchange_weak(most, now)) {
  }
  std::this_thread::yield();
  library(switches, in, out, voronoi);
  --callsInside;
}

namespace {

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
  EXPECT_EQ(mostCallsInside.load(), 1);
}

}  // namespace
