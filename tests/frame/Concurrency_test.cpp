// Contexts used from many threads at once: different contexts run in
// parallel, calls on one context never overlap, and a deletion waits for the
// call running on its context.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "FakeContextParts.h"
#include "dactyra.h"

namespace {

using dactyra::test::FakeContextParts;
using dactyra::test::FakeEngine;
using dactyra::test::InstalledParts;
using namespace std::chrono_literals;

// Waits until `count` threads have arrived, or gives up after a timeout.
class Rendezvous {
 public:
  explicit Rendezvous(int count) : expected_(count) {}
  // Arrivals are counted under the mutex and the last one wakes the rest. The predicate covers
  // spurious wake-ups and also lets a thread through that arrives after the count is full. The
  // result is false only on a timeout.
  bool arriveAndWait(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (++arrived_ == expected_) allHere_.notify_all();
    return allHere_.wait_for(lock, timeout, [this] { return arrived_ >= expected_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable allHere_;
  int arrived_ = 0;
  const int expected_;
};

class ConcurrencyTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the library is finalised while the fake
  // parts still exist.
  void TearDown() override { OvFinalize(); }

  // Initialises the library and fills all 32 slots.
  void createAllContexts() {
    ASSERT_EQ(OvInitialize(), 0);
    // Initialising already makes context 0, so 31 more fill the slots.
    for (int i = 1; i < 32; ++i) {
      int context = -1;
      ASSERT_EQ(OvCreateContext(&context), 0);
    }
  }

  FakeContextParts parts;
  // Declared after parts because it refers to them; it is built second and destroyed first.
  InstalledParts installed{parts};
};

TEST_F(ConcurrencyTest, ThirtyTwoContextsRunInParallel) {
  Rendezvous allInside(32);
  std::atomic<int> apart{0};
  // Set before the contexts are created, so that their engines are given the hook.
  parts.setUpEngine = [&](FakeEngine& engine) {
    engine.duringMatch = [&] {
      // The wait ends early only if all 32 comparisons are running together. A lock shared between
      // two contexts would hold one of them back until the timeout.
      if (!allInside.arriveAndWait(10s)) ++apart;
    };
  };
  createAllContexts();

  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int c = 0; c < 32; ++c) {
    threads.emplace_back([c, &wrong] {
      unsigned char templ[8] = {};
      int score = 0;
      if (OvVerify(templ, templ, &score, c) != 1 || score != 77) ++wrong;
      for (int i = 0; i < 200; ++i) {
        int threshold = 0, rotation = 0;
        // Thresholds run from 10 to 159 and rotations from 0 to 31, all within the accepted range.
        // The rotation is the context's own number, so a value leaking over from another context
        // is noticed.
        if (OvSetIdentifyParameters(10 + (c + i) % 150, c, c) != 0 ||
            OvGetIdentifyParameters(&threshold, &rotation, c) != 0 ||
            threshold != 10 + (c + i) % 150 || rotation != c) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(apart, 0) << "every context was inside its comparison at the same time";
  EXPECT_EQ(wrong, 0);
}

TEST_F(ConcurrencyTest, CallsOnOneContextNeverOverlap) {
  std::atomic<int> inside{0}, mostInside{0};
  parts.setUpEngine = [&](FakeEngine& engine) {
    engine.duringMatch = [&] {
      int now = ++inside;
      int seen = mostInside.load();
      // Raises the maximum without a lock. A failed exchange reloads `seen`, and the loop ends
      // once another thread has stored a value at least as large.
      while (now > seen && !mostInside.compare_exchange_weak(seen, now)) {
      }
      // Staying inside for a while gives an overlapping call the chance to be counted.
      std::this_thread::sleep_for(100us);
      --inside;
    };
  };
  ASSERT_EQ(OvInitialize(), 0);

  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([] {
      unsigned char templ[8] = {};
      int score = 0;
      for (int i = 0; i < 50; ++i) {
        OvVerify(templ, templ, &score, 0);
        OvIdentify(templ, &score, 0);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // Exactly 1 is expected; 0 would mean that the hook never ran.
  EXPECT_EQ(mostInside, 1);
}

TEST_F(ConcurrencyTest, DestroyWaitsForTheRunningCall) {
  std::mutex gate;
  std::condition_variable opened;
  // Both flags are guarded by `gate`.
  bool callStarted = false, released = false;
  parts.setUpEngine = [&](FakeEngine& engine) {
    engine.duringMatch = [&] {
      std::unique_lock<std::mutex> lock(gate);
      callStarted = true;
      opened.notify_all();
      // Holds the comparison open until the test lets it go. Waiting gives up the gate, so the
      // test can take it meanwhile.
      opened.wait(lock, [&] { return released; });
    };
  };
  ASSERT_EQ(OvInitialize(), 0);
  int context = -1;
  ASSERT_EQ(OvCreateContext(&context), 0);

  std::atomic<int> callResult{-1000};
  std::thread caller([&] {
    unsigned char templ[8] = {};
    int score = 0;
    callResult = OvVerify(templ, templ, &score, context);
  });
  {
    std::unique_lock<std::mutex> lock(gate);
    // The deletion may start only once the call is known to be inside the engine; otherwise it
    // could win simply by being first.
    opened.wait(lock, [&] { return callStarted; });
  }
  std::atomic<bool> destroyed{false};
  std::thread destroyer([&] {
    EXPECT_EQ(OvDestroyContext(context), 0);
    destroyed = true;
  });
  std::this_thread::sleep_for(50ms);
  // Not an ASSERT: returning while the two threads are still joinable would end the program
  // through std::terminate.
  EXPECT_FALSE(destroyed) << "the deletion went ahead while a call was running";
  // Context 0 and the one in use each still have their module.
  EXPECT_EQ(parts.modulesAlive, 2);
  {
    std::lock_guard<std::mutex> lock(gate);
    released = true;
  }
  opened.notify_all();
  caller.join();
  destroyer.join();
  // The running call finishes with its normal result although a deletion was already waiting.
  EXPECT_EQ(callResult, 1);
  EXPECT_EQ(parts.modulesAlive, 1);
  EXPECT_EQ(OvStartEnroll(context), OV_INVALID_CONTEXT);
}

TEST_F(ConcurrencyTest, ContextsCreatedFromManyThreadsGetDistinctNumbers) {
  ASSERT_EQ(OvInitialize(), 0);
  std::vector<int> numbers(40, -1), results(40, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 40; ++t) {
    // Each thread writes only its own elements, so the vectors need no lock.
    threads.emplace_back([t, &numbers, &results] { results[t] = OvCreateContext(&numbers[t]); });
  }
  for (std::thread& t : threads) t.join();
  std::set<int> given;
  int refused = 0;
  for (int t = 0; t < 40; ++t) {
    if (results[t] == 0) {
      EXPECT_TRUE(given.insert(numbers[t]).second) << numbers[t];
    } else {
      EXPECT_EQ(results[t], OV_OUT_OF_MEMORY);
      ++refused;
    }
  }
  // Context 0 exists already, so 31 of the 32 slots are free and 40 - 31 = 9 requests are refused.
  EXPECT_EQ(given.size(), 31u);
  EXPECT_EQ(refused, 9);
  EXPECT_EQ(given.count(0), 0u);
}

TEST_F(ConcurrencyTest, CreateAndDestroyRaceWithCallsOnOtherContexts) {
  // With every slot taken, deleting context 5 leaves a single gap, and the next creation must
  // return 5 again.
  createAllContexts();
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::thread worker([&] {
    while (!stop) {
      int threshold = 0, rotation = 0;
      if (OvGetVerifyParameters(&threshold, &rotation, 0) != 0) ++wrong;
      // Context 5 comes and goes, so both success and an invalid number are right here. Context 0
      // is never deleted and must always answer.
      int r = OvGetVerifyParameters(&threshold, &rotation, 5);
      if (r != 0 && r != OV_INVALID_CONTEXT) ++wrong;
    }
  });
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(OvDestroyContext(5), 0);
    int context = -1;
    ASSERT_EQ(OvCreateContext(&context), 0);
    ASSERT_EQ(context, 5);
  }
  stop = true;
  worker.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
