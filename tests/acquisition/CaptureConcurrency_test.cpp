// Many source threads relaying at once: the host sees one callback at a time.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "FakeCaptureSource.h"
#include "dactyra.h"

namespace {

// Callbacks running at this moment; mostInside below keeps the highest value this has reached.
std::atomic<int> inside{0};
std::atomic<int> mostInside{0};
long statusCount = 0;  // unguarded on purpose: the capture mutex must serialise
long imageCount = 0;

void enter() {
  const int now = ++inside;
  int seen = mostInside.load();
  // A failed compare_exchange_weak reloads seen, so the loop ends once now is stored or another
  // thread has recorded a value at least as large.
  while (now > seen && !mostInside.compare_exchange_weak(seen, now)) {
  }
  // Invites a switch to another thread while inside is still raised, so callbacks that overlapped
  // would push mostInside to 2.
  std::this_thread::yield();
}

void on_status(const char*, int) {
  enter();
  ++statusCount;
  --inside;
}
void on_image(const char*, int, int, unsigned char* pixels, int) {
  enter();
  // Every thread's buffer starts with 1, so the sum equals the number of images: 8 threads with
  // 500 events each give 4000.
  imageCount += pixels[0];
  --inside;
}
void on_plug(const char*, int) {}

TEST(CaptureConcurrency, SourceThreadsAreSerialisedForTheHost) {
  auto* source = new FakeCaptureSource("Conc");
  ASSERT_EQ(OvCapAddPlugin(source), 0);
  ASSERT_EQ(OvCapInitialize(on_plug), 0);
  constexpr int kThreads = 8, kEvents = 500;
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(OvCapStartCapture(("Conc" + std::to_string(t)).c_str(), on_status, on_image), 0);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([source, t] {
      const std::string reader = "Conc" + std::to_string(t);
      unsigned char pixels[4] = {1, 2, 3, 4};
      for (int i = 0; i < kEvents; ++i) {
        source->status(reader.c_str(), i);
        source->image(reader.c_str(), 2, 2, pixels, 500, 500);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(mostInside.load(), 1);
  EXPECT_EQ(statusCount, kThreads * kEvents);
  EXPECT_EQ(imageCount, kThreads * kEvents);
  EXPECT_EQ(OvCapFinalize(), 0);
}

}  // namespace
