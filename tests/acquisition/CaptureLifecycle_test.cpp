// The capture exports from a fresh process: the manager's states in order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "BitmapBytes.h"
#include "FakeCaptureSource.h"
#include "dactyra.h"
#include "dactyra_capture.h"

namespace {

std::vector<std::pair<std::string, int>> plugs;
std::vector<int> resolutions;
void on_plug(const char* reader, int event) { plugs.emplace_back(reader, event); }
void on_status(const char*, int) {}
void on_image(const char*, int, int, unsigned char*, int resolution) { resolutions.push_back(resolution); }

TEST(CaptureLifecycle, FromNoManagerToReinitialised) {
  const std::string path = ::testing::TempDir() + "lifecycle_" + std::to_string(getpid()) + ".bmp";
  std::ofstream(path, std::ios::binary) << bitmap_bytes::grey8({1, 2, 3, 4}, 2, 2, 500);
  const char* file = path.c_str();

  // No manager yet.
  EXPECT_EQ(OvCapFinalize(), -2);
  EXPECT_EQ(OvCapLoadImageFromFile(file, -1), -2);
  EXPECT_EQ(OvCapStartCapture("File", on_status, on_image), -2);
  EXPECT_EQ(OvCapStopCapture("File"), -2);
  EXPECT_EQ(OvCapLoadImageFromFile(nullptr, -1), -5);
  EXPECT_EQ(OvCapStartCapture(nullptr, on_status, on_image), -5);

  // A manager with another source, not initialised: still no "File".
  EXPECT_EQ(OvCapAddPlugin(nullptr), -5);
  auto* other = new FakeCaptureSource("Abcd");
  other->announce = "Abcd1";
  EXPECT_EQ(OvCapAddPlugin(other), 0);
  EXPECT_EQ(OvCapLoadImageFromFile(file, -1), -2);
  EXPECT_EQ(OvCapStartCapture("File", on_status, on_image), -204);
  EXPECT_EQ(OvCapFinalize(), -2);

  // Initialised: "File" is announced during the call.
  EXPECT_EQ(OvCapInitialize(on_plug), 0);
  EXPECT_EQ(plugs, (std::vector<std::pair<std::string, int>>{{"Abcd1", 1}, {"File", 21}}));
  EXPECT_EQ(OvCapLoadImageFromFile(file, -1), -113);  // "File" not started
  ASSERT_EQ(OvCapStartCapture("File", on_status, on_image), 0);
  EXPECT_EQ(OvCapLoadImageFromFile(file, -1), 0);
  EXPECT_EQ(resolutions, std::vector<int>{500});

  // A second initialisation changes nothing.
  EXPECT_EQ(OvCapInitialize(on_plug), -113);
  EXPECT_EQ(plugs.size(), 2u);
  EXPECT_EQ(OvCapLoadImageFromFile(file, 250), 0);
  EXPECT_EQ(resolutions, (std::vector<int>{500, 250}));

  // Finalised and initialised again: a fresh "File" source without relays.
  EXPECT_EQ(OvCapFinalize(), 0);
  EXPECT_EQ(other->finalizations, 1);
  EXPECT_EQ(OvCapFinalize(), -2);
  EXPECT_EQ(OvCapInitialize(on_plug), 0);
  EXPECT_EQ(plugs.size(), 4u);
  EXPECT_EQ(OvCapLoadImageFromFile(file, -1), -113);
  EXPECT_EQ(OvCapStartCapture("File", on_status, on_image), 0);
  EXPECT_EQ(OvCapLoadImageFromFile(file, -1), 0);
  EXPECT_EQ(OvCapStopCapture("File"), 0);
  EXPECT_EQ(OvCapLoadImageFromFile(file, -1), -113);
  std::remove(file);
}

}  // namespace
