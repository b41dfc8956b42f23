// The shared library with the test plug-in next to it: plug-ins load from the
// library's folder and deliver from their own threads, file images arrive on
// the caller's thread, and host callbacks never overlap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dactyra.h"
#include "support/test_data.h"

extern char** environ;

namespace {

std::mutex mutex;
std::condition_variable changed;
std::vector<std::pair<std::string, int>> plugs;
std::vector<std::pair<std::string, int>> statuses;
std::vector<std::string> imageReaders;
std::vector<unsigned char> pluginPixels;
int pluginResolution = 0;
std::atomic<int> inside{0};
std::atomic<int> mostInside{0};

// Notes how many host callbacks run at once.
struct Overlap {
  Overlap() {
    const int now = ++inside;
    int seen = mostInside.load();
    while (now > seen && !mostInside.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::yield();
  }
  ~Overlap() { --inside; }
};

void on_plug(const char* reader, int event) {
  Overlap o;
  std::lock_guard<std::mutex> lock(mutex);
  plugs.emplace_back(reader, event);
}
void on_status(const char* reader, int event) {
  Overlap o;
  std::lock_guard<std::mutex> lock(mutex);
  statuses.emplace_back(reader, event);
  changed.notify_all();
}
void on_image(const char* reader, int w, int h, unsigned char* p, int resolution) {
  Overlap o;
  std::lock_guard<std::mutex> lock(mutex);
  imageReaders.push_back(reader);
  if (std::strcmp(reader, "Test1") == 0) {
    pluginPixels.assign(p, p + w * h);
    pluginResolution = resolution;
  }
  changed.notify_all();
}

std::multiset<std::string> environment() {
  std::multiset<std::string> vars;
  for (char** e = environ; *e; ++e) vars.insert(*e);
  return vars;
}

bool wait_for_status(int count) {
  std::unique_lock<std::mutex> lock(mutex);
  return changed.wait_for(lock, std::chrono::seconds(20), [&] { return statuses.size() >= static_cast<std::size_t>(count); });
}

TEST(CapturePlugin, LoadsFromTheLibraryFolderAndDelivers) {
  const auto before = environment();
  ASSERT_EQ(OvCapInitialize(on_plug), 0);
  EXPECT_EQ(environment(), before);
  {
    std::lock_guard<std::mutex> lock(mutex);
    // In order of the sources' names; the announcement without an id is dropped.
    EXPECT_EQ(plugs, (std::vector<std::pair<std::string, int>>{{"Evil1", 1}, {"File", 21}, {"Test1", 1}}));
  }
  ASSERT_EQ(OvCapStartCapture("Test1", on_status, on_image), 0);
  ASSERT_TRUE(wait_for_status(3));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(statuses, (std::vector<std::pair<std::string, int>>{{"Test1", 1}, {"Test1", 2}, {"Test1", 3}}));
    ASSERT_EQ(pluginPixels.size(), 16u * 8u);
    EXPECT_EQ(pluginPixels[5], 10);
    EXPECT_EQ(pluginResolution, 500);
  }
  EXPECT_EQ(OvCapStopCapture("Test1"), 0);
  EXPECT_EQ(OvCapStartCapture("Test2", on_status, on_image), -204);  // the plug-in knows only Test1

  DACTYRA_REQUIRE_DATA(print, "fvc2002_db1_b/101_1.bmp");
  ASSERT_EQ(OvCapStartCapture("File", on_status, on_image), 0);
  ASSERT_EQ(OvCapLoadImageFromFile(print.c_str(), -1), 0);
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(imageReaders.back(), "File");
  }
  EXPECT_EQ(OvCapFinalize(), 0);
  EXPECT_EQ(environment(), before);
  EXPECT_EQ(mostInside.load(), 1);
}

// What a hostile plug-in relays: every image no host can take becomes the
// status event OV_CAPTURE_EVENT_IMAGE_REFUSED, events without a reader id are
// dropped, the good image arrives, and the plug-in's second source "Test" was
// refused (the first still serves Test1).
TEST(CapturePlugin, HostileRelaysNeverReachTheHost) {
  OvCapFinalize();
  ASSERT_EQ(OvCapInitialize(on_plug), 0);
  {
    std::lock_guard<std::mutex> lock(mutex);
    statuses.clear();
    imageReaders.clear();
  }
  ASSERT_EQ(OvCapStartCapture("Evil1", on_status, on_image), 0);
  ASSERT_TRUE(wait_for_status(6));
  EXPECT_EQ(OvCapStopCapture("Evil1"), 0);
  {
    std::lock_guard<std::mutex> lock(mutex);
    const std::pair<std::string, int> refused{"Evil1", OV_CAPTURE_EVENT_IMAGE_REFUSED};
    EXPECT_EQ(statuses, (std::vector<std::pair<std::string, int>>{
                            refused, refused, refused, refused, refused, {"Evil1", 9}}));
    EXPECT_EQ(imageReaders, std::vector<std::string>{"Evil1"});
    statuses.clear();
  }
  ASSERT_EQ(OvCapStartCapture("Test1", on_status, on_image), 0);
  ASSERT_TRUE(wait_for_status(3));
  EXPECT_EQ(OvCapStopCapture("Test1"), 0);
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(statuses.front(), (std::pair<std::string, int>{"Test1", 1}));
  }
  EXPECT_EQ(OvCapFinalize(), 0);
}

// Plug-in threads and file loads on several host threads at once.
TEST(CapturePluginConcurrency, HostCallbacksNeverOverlap) {
  OvCapFinalize();
  ASSERT_EQ(OvCapInitialize(on_plug), 0);
  ASSERT_EQ(OvCapStartCapture("File", on_status, on_image), 0);
  const std::string path = ::testing::TempDir() + "concurrent_" + std::to_string(getpid()) + ".bmp";
  {
    const unsigned char pixels[64] = {};
    ASSERT_EQ(OvCapSaveRawImageToFile(pixels, 8, 8, path.c_str(), 501), 0);
  }
  mostInside = 0;
  std::atomic<bool> stop{false};
  std::vector<std::thread> loaders;
  for (int t = 0; t < 4; ++t) {
    loaders.emplace_back([&] {
      while (!stop) OvCapLoadImageFromFile(path.c_str(), 500);
    });
  }
  // The host serialises its own start requests (one thread), as it must.
  for (int round = 0; round < 50; ++round) {
    ASSERT_EQ(OvCapStartCapture("Test1", on_status, on_image), 0);
  }
  EXPECT_EQ(OvCapStopCapture("Test1"), 0);
  stop = true;
  for (auto& t : loaders) t.join();
  EXPECT_EQ(OvCapFinalize(), 0);
  EXPECT_EQ(mostInside.load(), 1);
  std::remove(path.c_str());
}

}  // namespace
