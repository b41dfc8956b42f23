// The display shared by threads: its creation, colour changes during
// renders, and renders of a context that another thread is matching on.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "DisplayPictures.h"
#include "dactyra.h"
#include "display/BiometricDisplay.h"

namespace {

using dactyra::test::minutiaAt;
using dactyra::test::Picture;
using dactyra::test::templateBytes;

std::vector<unsigned char> spreadTemplate(int offset) {
  std::vector<TemplateMinutia> minutiae;
  for (int i = 0; i < 24; ++i)
    minutiae.push_back(minutiaAt(40 + (i % 6) * 45 + offset, 40 + (i / 6) * 50, (i * 37) % 360));
  return templateBytes(minutiae);
}

TEST(DisplayConcurrency, FirstCallsOnManyThreadsShareOneDisplay) {
  std::vector<std::thread> threads;
  std::vector<BiometricDisplay*> seen(8);
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&seen, t] {
      EXPECT_EQ(OvSetBiometricDisplayColors(0xFF0000, 0xFF00FF, 0x00FF00, 0xFF00FF, 0x0000FF, 0xFF00FF), 0);
      seen[t] = BiometricDisplay::instance();
    });
  for (auto& t : threads) t.join();
  EXPECT_NE(seen[0], nullptr);
  EXPECT_EQ(std::set<BiometricDisplay*>(seen.begin(), seen.end()).size(), 1u);
}

class DisplayConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(OvInitialize(), 0); }
  void TearDown() override {
    OvSetBiometricDisplayColors(0xFF0000, 0xFF00FF, 0x00FF00, 0xFF00FF, 0x0000FF, 0xFF00FF);
    OvFinalize();
  }
  std::vector<unsigned char> grey = std::vector<unsigned char>(320 * 240, 128);
};

// Every picture is drawn in one colour set: the one before a change or the
// one after, never a mix.
TEST_F(DisplayConcurrencyTest, ColourChangesNeverTearARunningRender) {
  constexpr COLORREF kFirst = 0x0000F0, kSecond = 0x00F000;
  const auto templ = spreadTemplate(0);
  ASSERT_EQ(OvSetBiometricDisplayColors(kFirst, kFirst, kFirst, kFirst, kFirst, kFirst), 0);
  std::atomic<bool> done{false};
  std::thread changer([&] {
    for (int i = 0; !done.load(); ++i) {
      const COLORREF c = i % 2 ? kFirst : kSecond;
      OvSetBiometricDisplayColors(c, c, c, c, c, c);
      std::this_thread::yield();  // leave the colour lock to the renders now and then
    }
  });
  for (int render = 0; render < 60; ++render) {
    Picture picture(320, 240);
    ASSERT_EQ(OvBiometricDisplayRaw(templ.data(), grey.data(), 320, 240, 500, picture.data(), -1), 0);
    const int first = picture.count(kFirst), second = picture.count(kSecond);
    EXPECT_TRUE(first == 0 || second == 0) << first << " and " << second;
    EXPECT_EQ(first + second, picture.coloured());
  }
  done = true;
  changer.join();
}

// The export holds the context while it reads the last result, so matching
// on the same context from another thread waits for it.
TEST_F(DisplayConcurrencyTest, RendersOfAContextBeingMatchedSeeAWholeResult) {
  const auto query = spreadTemplate(0);
  const auto reference = spreadTemplate(3);
  int score = 0;
  ASSERT_GE(OvVerify(query.data(), reference.data(), &score, 0), 0);
  // A bounded number of calls on each side: the context's mutex is not fair,
  // so a matcher looping until the renders end could starve them.
  constexpr int kCalls = 30;
  std::thread matcher([&] {
    int s = 0;
    for (int i = 0; i < kCalls; ++i) EXPECT_GE(OvVerify(query.data(), reference.data(), &s, 0), 0);
  });
  for (int render = 0; render < kCalls; ++render) {
    Picture picture(320, 240);
    ASSERT_EQ(OvBiometricDisplayRaw(query.data(), grey.data(), 320, 240, 500, picture.data(), 0), 0);
  }
  matcher.join();
}

}  // namespace
