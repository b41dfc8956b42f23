#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AllocationProbe.h"
#include "BitmapBytes.h"
#include "TestMarkedImages.h"
#include "acquisition/ImageFileType.h"
#include "acquisition/IsaacGenerator.h"
#include "acquisition/MarkedImageDescrambler.h"
#include "acquisition/MarkedImageKey.h"
#include "acquisition/OvCaptureFile.h"

using namespace bitmap_bytes;
using namespace marked_images;

namespace {

struct Delivery {
  int count = 0;
  std::string readerId;
  int width = 0, height = 0, resX = 0, resY = 0;
  std::vector<unsigned char> pixels;
} delivered;

void record_image(const char* readerId, int width, int height, unsigned char* pixels, int resX,
                  int resY) {
  ++delivered.count;
  delivered.readerId = readerId;
  delivered.width = width;
  delivered.height = height;
  delivered.resX = resX;
  delivered.resY = resY;
  delivered.pixels.assign(pixels, pixels + width * height);
}

std::vector<std::pair<std::string, int>> plugEvents;
void record_plug(const char* readerId, int event) { plugEvents.emplace_back(readerId, event); }

class FileSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    delivered = Delivery{};
    source.startCapture("File", nullptr, &record_image, 0);
  }
  void TearDown() override {
    for (const std::string& p : paths) std::remove(p.c_str());
  }
  std::string file(const std::string& bytes) {
    paths.push_back(::testing::TempDir() + "file_source_" + std::to_string(getpid()) + "_" +
                    std::to_string(paths.size()) + ".bmp");
    std::ofstream(paths.back(), std::ios::binary) << bytes;
    return paths.back();
  }
  std::string bitmap(int width, int height, int ppmX = 0, int ppmY = 0) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 251);
    std::string bytes = grey8(pixels, width, height);
    put32(bytes, 38, static_cast<uint32_t>(ppmX));
    put32(bytes, 42, static_cast<uint32_t>(ppmY));
    return file(bytes);
  }
  OvCaptureFile source{1280, 1280};
  std::vector<std::string> paths;
};

TEST_F(FileSourceTest, LoadResults) {
  EXPECT_EQ(source.loadImage(nullptr, -1, -1), -14);
  EXPECT_EQ(source.loadImage("/nonexistent/file.bmp", -1, -1), -1);
  EXPECT_EQ(source.loadImage(file("\xFF\xD8\xFF\xE0 not decoded").c_str(), -1, -1), -6);
  EXPECT_EQ(source.loadImage(file("").c_str(), -1, -1), -6);
  EXPECT_EQ(source.loadImage(file("BM and then nothing of use").c_str(), -1, -1), -1);
  EXPECT_EQ(delivered.count, 0);
  const std::string good = bitmap(3, 2);
  source.stopCapture("File");
  EXPECT_EQ(source.loadImage(good.c_str(), -1, -1), -12);
  source.startCapture("File", nullptr, &record_image, 0);
  EXPECT_EQ(source.loadImage(good.c_str(), 500, 500), 0);
  EXPECT_EQ(delivered.count, 1);
  EXPECT_EQ(delivered.readerId, "File");
  EXPECT_EQ(delivered.width, 3);
  EXPECT_EQ(delivered.height, 2);
  EXPECT_EQ(delivered.pixels, (std::vector<unsigned char>{0, 1, 2, 3, 4, 5}));
}

TEST_F(FileSourceTest, OutOfMemoryWhileDecoding) {
  const std::string path = bitmap(200, 200);
  AllocationProbe probe(200 * 200);
  EXPECT_EQ(source.loadImage(path.c_str(), -1, -1), -2);
}

TEST_F(FileSourceTest, SizeLimits) {
  EXPECT_EQ(source.loadImage(bitmap(1280, 1).c_str(), -1, -1), 0);
  EXPECT_EQ(source.loadImage(bitmap(1281, 1).c_str(), -1, -1), -1);
  EXPECT_EQ(source.loadImage(bitmap(1, 1281).c_str(), -1, -1), -1);
  source.setLimits(-1, -1);
  EXPECT_EQ(source.loadImage(bitmap(1281, 1).c_str(), -1, -1), 0);
  EXPECT_EQ(delivered.count, 2);
}

TEST_F(FileSourceTest, ResolutionFromTheFileOrTheCaller) {
  struct Case {
    int ppmX, ppmY, requested, resX, resY;
  } cases[] = {{0, 0, -1, -1, -1},         {19685, 19685, -1, 500, 500}, {19685, 22402, -1, 500, 569},
               {-19685, 19685, -1, -1, 500}, {19685, 19685, 700, 700, 700}};
  for (const Case& c : cases) {
    ASSERT_EQ(source.loadImage(bitmap(2, 2, c.ppmX, c.ppmY).c_str(), c.requested, c.requested), 0);
    EXPECT_EQ(delivered.resX, c.resX) << c.ppmX << " " << c.requested;
    EXPECT_EQ(delivered.resY, c.resY) << c.ppmY << " " << c.requested;
  }
  // A resolution the capture relay would refuse, the caller's or the file's
  // (the horizontal one is passed on), is reported instead of delivered.
  const struct {
    int ppmX, requested;
  } refused[] = {{0, 0}, {19685, 49}, {19685, 5001}, {787, -1}};
  for (const auto& c : refused) {
    delivered.resX = 12345;
    EXPECT_EQ(source.loadImage(bitmap(2, 2, c.ppmX, 19685).c_str(), c.requested, c.requested),
              OvCaptureFile::kUnreadable)
        << c.ppmX << " " << c.requested;
    EXPECT_EQ(delivered.resX, 12345);
  }
}

TEST(FileSourceSlots, AnnouncesTheReaderAndOffersNoDeviceOperations) {
  OvCaptureFile source(-1, -1);
  plugEvents.clear();
  EXPECT_EQ(source.initialize(nullptr), -1);
  EXPECT_EQ(source.initialize(&record_plug), 0);
  EXPECT_EQ(plugEvents, (std::vector<std::pair<std::string, int>>{{"File", 21}}));
  EXPECT_STREQ(source.getName(), "File");
  EXPECT_EQ(source.finalize(), 0);
  EXPECT_EQ(source.deviceOperation6(1, 2), -6);
  EXPECT_EQ(source.deviceOperation7(1), -6);
  EXPECT_EQ(source.deviceOperation21(1, 2, 3), -6);
}

TEST(ImageFileTypeDetection, Signatures) {
  struct Case {
    std::string bytes;
    ImageFileType type;
  } cases[] = {
      {std::string("\xFF\xA0rest of a wsq file", 19), IMAGE_FILE_WSQ},
      {"BMxxxxxxxxxxxx", IMAGE_FILE_BMP},
      {"\xFF\xD8\xFF\xE0xxxxxxxx", IMAGE_FILE_JPEG},
      {"\xFF\x4F\xFF\x51xxxxxxxx", IMAGE_FILE_JPEG2000},
      {std::string("\0\0\0\x0CjP  \x0D\x0A\x87\x0A", 12), IMAGE_FILE_JPEG2000},
      {"GIF89axxxxxxxx", IMAGE_FILE_GIF},
      {"\x89PNG\x0D\x0A\x1A\x0Axxxx", IMAGE_FILE_PNG},
      {std::string("II\x2A\0xxxxxxxxxx", 14), IMAGE_FILE_TIFF},
      {std::string("MM\0\x2Axxxxxxxxxx", 14), IMAGE_FILE_TIFF},
      {std::string("FIR\0 010\0xxxx", 13), IMAGE_FILE_FIR},
      {"plain text, no image", IMAGE_FILE_UNKNOWN},
      {"", IMAGE_FILE_STREAM_FAILURE},
      {"B", IMAGE_FILE_STREAM_FAILURE},
      {"XYZ", IMAGE_FILE_STREAM_FAILURE},  // shorter than the offset-8 test
  };
  for (const Case& c : cases) {
    std::istringstream in(c.bytes);
    EXPECT_EQ(detect_image_format(in), c.type) << c.bytes;
  }
}

// Known answer of the published generator: zero seed, initialised with the
// flag set, and the first round after the initialisation's own.
TEST(Isaac, PublishedOutput) {
  const uint32_t zero[256] = {};
  IsaacGenerator g(zero);
  g.seed(true);
  EXPECT_EQ(g.resultCount(), 256);
  g.generate();
  const uint32_t expected[8] = {0xf650e4c8, 0xe448e96d, 0x98db2fb4, 0xf5fad54f,
                                0x433f1afb, 0xedec154a, 0xd8370487, 0x46ca4f9a};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g.results()[i], expected[i]) << i;
  std::ostringstream dump;
  g.dump(dump);
  const std::string text = dump.str();
  EXPECT_EQ(text.substr(0, 65), "f650e4c8e448e96d98db2fb4f5fad54f433f1afbedec154ad837048746ca4f9a\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 64);
}

TEST(MarkedImages, KeystreamWordsInOrderLittleEndianRefilled) {
  const MarkedImageKey key = test_key();
  std::vector<unsigned char> buffer(2000, 0);  // 500 words: one refill
  IsaacGenerator g(key.seed);
  g.seed(true);
  xorWithKeystream(buffer.data(), buffer.size(), g);
  IsaacGenerator reference(key.seed);
  reference.seed(true);
  auto word = [&](std::size_t k) {
    return uint32_t{buffer[4 * k]} | uint32_t{buffer[4 * k + 1]} << 8 |
           uint32_t{buffer[4 * k + 2]} << 16 | uint32_t{buffer[4 * k + 3]} << 24;
  };
  EXPECT_EQ(word(0), reference.results()[0]);
  EXPECT_EQ(word(255), reference.results()[255]);
  reference.generate();
  EXPECT_EQ(word(256), reference.results()[0]);
  EXPECT_EQ(word(498), reference.results()[242]);
  EXPECT_EQ(word(499), 0u);  // the last whole word is kept

  std::vector<unsigned char> odd(1003, 0);  // offsets up to 996 are below n - 4
  IsaacGenerator h(key.seed);
  h.seed(true);
  xorWithKeystream(odd.data(), odd.size(), h);
  EXPECT_NE(std::vector<unsigned char>(odd.begin() + 996, odd.begin() + 1000), std::vector<unsigned char>(4, 0));
  EXPECT_EQ(std::vector<unsigned char>(odd.begin() + 1000, odd.end()), std::vector<unsigned char>(3, 0));
}

TEST(MarkedImages, DescramblingRestoresThePicture) {
  const MarkedImageKey key = test_key();
  const auto plain = picture(64 * 40);
  auto image = marked(plain, key);
  descrambleMarkedImage(image.data(), image.size(), &key);
  EXPECT_EQ(image, restored(plain));
}

TEST(MarkedImages, UnmarkedOrShortImagesAndNoKeyLeaveThePixels) {
  const MarkedImageKey key = test_key();
  const auto plain = picture(4096);
  auto image = plain;
  descrambleMarkedImage(image.data(), image.size(), &key);
  EXPECT_EQ(image, plain);
  auto scrambled = marked(plain, key);
  auto copy = scrambled;
  descrambleMarkedImage(copy.data(), copy.size(), nullptr);
  EXPECT_EQ(copy, scrambled);
  std::vector<unsigned char> fifteen(key.marker, key.marker + kMarkerBytes);
  descrambleMarkedImage(fifteen.data(), fifteen.size(), &key);
  EXPECT_EQ(fifteen, std::vector<unsigned char>(key.marker, key.marker + kMarkerBytes));
}

class MarkKeyFile : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv(kMarkKeyFileVariable);
    std::remove(path.c_str());
  }
  void write(const MarkedImageKey& key, std::size_t extra = 0) { write_key_file(path, key, extra); }
  std::string path = ::testing::TempDir() + "mark_key_" + std::to_string(getpid());
};

TEST_F(MarkKeyFile, EnvironmentKeyDescramblesFileImages) {
  const MarkedImageKey key = test_key();
  write(key);
  const auto read = read_marked_image_key(path.c_str());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->seed[7], key.seed[7]);
  const auto plain = picture(1000);
  auto image = marked(plain, key);
  descrambleMarkedImage(image.data(), image.size());
  EXPECT_NE(image[20], plain[20]);  // no key in the environment: unchanged
  setenv(kMarkKeyFileVariable, path.c_str(), 1);
  descrambleMarkedImage(image.data(), image.size());
  EXPECT_EQ(image[20], plain[20]);
}

TEST_F(MarkKeyFile, UnusableKeysAreRefused) {
  MarkedImageKey key = test_key();
  write(key, 1);
  EXPECT_FALSE(read_marked_image_key(path.c_str()).has_value());  // wrong size
  for (const std::size_t kept : {std::size_t{0}, std::size_t{kMarkerBytes}, std::size_t{1000}}) {
    write(key);
    truncate(path.c_str(), static_cast<off_t>(kept));
    EXPECT_FALSE(read_marked_image_key(path.c_str()).has_value()) << kept << " bytes";
  }
  std::fill(key.marker, key.marker + kMarkerBytes, 0x80);
  write(key);
  EXPECT_FALSE(read_marked_image_key(path.c_str()).has_value());  // constant
  for (int i = 0; i < kMarkerBytes; ++i) key.marker[i] = static_cast<uint8_t>(10 + 3 * i);
  write(key);
  EXPECT_FALSE(read_marked_image_key(path.c_str()).has_value());  // ramp
  EXPECT_FALSE(read_marked_image_key("/nonexistent/key").has_value());
  EXPECT_FALSE(read_marked_image_key(nullptr).has_value());
}

}  // namespace
