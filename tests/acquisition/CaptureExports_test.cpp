// The capture and raw-image exports on an initialised capture manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BitmapBytes.h"
#include "FakeCaptureSource.h"
#include "dactyra.h"
#include "dactyra_capture.h"
#include "ovgdi.h"
#include "support/test_data.h"

namespace {

// One delivered image with its own copy of the pixels, so a test can examine it after the callback
// has returned.
struct Image {
  std::string reader;
  int width = 0, height = 0, resolution = 0;
  std::vector<unsigned char> pixels;
};
std::vector<Image> images;
void on_status(const char*, int) {}
void on_plug(const char*, int) {}
void on_image(const char* reader, int w, int h, unsigned char* p, int res) {
  images.push_back({reader, w, h, res, std::vector<unsigned char>(p, p + w * h)});
}

class CaptureExports : public ::testing::Test {
 protected:
  void SetUp() override {
    images.clear();
    // The result is ignored because there may be nothing to finalise. Without this call the
    // manager left initialised by the previous test would make OvCapInitialize return -113, as
    // TearDown only removes files.
    OvCapFinalize();
    ASSERT_EQ(OvCapInitialize(on_plug), 0);
    ASSERT_EQ(OvCapStartCapture("File", on_status, on_image), 0);
  }
  void TearDown() override {
    for (const std::string& p : paths) std::remove(p.c_str());
  }
  std::string write(const std::string& bytes) {
    // The process id keeps parallel test runs apart, and the running index keeps the files of one
    // test apart.
    paths.push_back(::testing::TempDir() + "exports_" + std::to_string(getpid()) + "_" +
                    std::to_string(paths.size()) + ".bmp");
    std::ofstream(paths.back(), std::ios::binary) << bytes;
    return paths.back();
  }
  std::vector<std::string> paths;
};

void check_folder(const std::string& folder, int width, int height, int resolution) {
  auto dir = dactyra::test::dataFile(folder);
  // GTEST_SKIP returns from this helper only, so the calling test still goes on to its next
  // folder.
  if (!dir) GTEST_SKIP() << "reference data not present: " << folder;
  int read = 0;
  for (int finger = 101; finger <= 110; ++finger) {
    for (int impression = 1; impression <= 8; ++impression) {
      const std::string path = *dir + "/" + std::to_string(finger) + "_" + std::to_string(impression) + ".bmp";
      images.clear();
      // -1 leaves the resolution to the file, which is what the expected value is compared with.
      ASSERT_EQ(OvCapLoadImageFromFile(path.c_str(), -1), 0) << path;
      ASSERT_EQ(images.size(), 1u);
      EXPECT_EQ(images[0].reader, "File");
      EXPECT_EQ(images[0].width, width) << path;
      EXPECT_EQ(images[0].height, height) << path;
      EXPECT_EQ(images[0].resolution, resolution) << path;
      ++read;
    }
  }
  EXPECT_EQ(read, 80);
}

TEST_F(CaptureExports, ReferencePrintsCarryTheirResolution) {
  check_folder("fvc2002_db1_b", 388, 374, 500);
  check_folder("fvc2002_db2_b", 296, 560, 569);
}

TEST_F(CaptureExports, ColourBitmapIsReadAsGrey) {
  DACTYRA_REQUIRE_DATA(probe, "images/probe.bmp");
  ASSERT_EQ(OvCapLoadImageFromFile(probe.c_str(), 500), 0);
  ASSERT_EQ(images.size(), 1u);
  const Image& im = images[0];
  EXPECT_GT(im.width, 0);
  EXPECT_EQ(im.pixels.size(), static_cast<std::size_t>(im.width) * im.height);
  EXPECT_EQ(im.resolution, 500);
  const auto [lo, hi] = std::minmax_element(im.pixels.begin(), im.pixels.end());
  EXPECT_LT(*lo, *hi);  // a print, not a blank page
}

TEST_F(CaptureExports, ReaderIdsOfTwelveCharactersAreRefused) {
  // Both ids start with "File", so only their length decides: 11 characters pass and 12 give -5.
  // An acceptable id without a source gives -204 instead.
  EXPECT_EQ(OvCapStartCapture("File56789ab", on_status, on_image), 0);
  EXPECT_EQ(OvCapStartCapture("File56789abc", on_status, on_image), -5);
  EXPECT_EQ(OvCapStopCapture("File56789abc"), -5);
  EXPECT_EQ(OvCapStartCapture("Nope", on_status, on_image), -204);
}

// Host callbacks that call the capture exports again.
int nestedLoad = 1, nestedInit = 1, nestedFinalize = 1, nestedAdd = 1, nestedStop = 1;
std::string nestedFile;
int depth = 0;
void reentrant_image(const char* reader, int w, int h, unsigned char* p, int res) {
  on_image(reader, w, h, p, res);
  // Only the outermost delivery makes the nested calls. The nested load enters here again with
  // depth 1 and skips the block; without the guard every load would start another one.
  if (depth++ == 0) {
    nestedLoad = OvCapLoadImageFromFile(nestedFile.c_str(), 111);
    nestedInit = OvCapInitialize(on_plug);
    nestedFinalize = OvCapFinalize();
    // A null plug-in normally gives -5. The -113 expected here shows that the refusal inside a
    // callback comes before the argument check.
    nestedAdd = OvCapAddPlugin(nullptr);
    nestedStop = OvCapStopCapture("File");
  }
  --depth;
}

TEST_F(CaptureExports, CallbacksMayCallBackWithoutDeadlock) {
  nestedFile = write(bitmap_bytes::grey8({9, 8, 7, 6}, 2, 2));
  // Replaces the on_image callback that SetUp registered for the same reader.
  ASSERT_EQ(OvCapStartCapture("File", on_status, reentrant_image), 0);
  EXPECT_EQ(OvCapLoadImageFromFile(nestedFile.c_str(), 222), 0);
  EXPECT_EQ(nestedLoad, 0);  // served: a nested delivery
  EXPECT_EQ(nestedInit, -113);
  EXPECT_EQ(nestedFinalize, -113);
  EXPECT_EQ(nestedAdd, -113);
  EXPECT_EQ(nestedStop, 0);
  // The outer image is stored before the nested load runs, so 222 comes first and 111 second.
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].resolution, 222);
  EXPECT_EQ(images[1].resolution, 111);
  EXPECT_EQ(OvCapLoadImageFromFile(nestedFile.c_str(), 222), -113);  // stopped from the callback
}

TEST_F(CaptureExports, RecordsRunOutWithAnError) {
  int refused = 0, started = 0;
  for (int i = 0; i < 40; ++i) {
    const int r = OvCapStartCapture(("FileR" + std::to_string(i)).c_str(), on_status, on_image);
    r == 0 ? ++started : ++refused;
    if (r != 0) {
      EXPECT_EQ(r, -7);
    }
  }
  // With 32 records and one held by "File", at most 31 of the 40 new ids can start and at least 9
  // are refused. These are bounds, not exact counts, so they also hold if other ids already occupy
  // records.
  EXPECT_LE(started, 31);  // "File" holds one record
  EXPECT_GE(refused, 9);
  EXPECT_EQ(OvCapStartCapture("File", on_status, on_image), 0);  // its record is reused
}

TEST(RawImageExports, WorkWithoutAnyInitialisation) {
  const unsigned char pixels[] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(OvCapRawImageToHandle(pixels, 3, 2, nullptr, nullptr), -5);
  HDC dc = OvGdiCreateDC();
  HBITMAP bitmap = nullptr;
  ASSERT_EQ(OvCapRawImageToHandle(pixels, 3, 2, dc, &bitmap), 0);
  EXPECT_EQ(OvGdiGetSelectedBitmap(dc), bitmap);
  // The rows are 1 2 3 and 4 5 6. The bits begin with the lower row, hence 4 and not 1.
  EXPECT_EQ(OvGdiGetBits(bitmap)[0], 4);
  OvGdiDeleteBitmap(bitmap);
  OvGdiDeleteDC(dc);
  const std::string path = ::testing::TempDir() + "raw_export_" + std::to_string(getpid()) + ".bmp";
  EXPECT_EQ(OvCapSaveRawImageToFile(pixels, 3, 2, path.c_str(), 500), -208);
  EXPECT_EQ(OvCapSaveRawImageToFile(pixels, 3, 2, path.c_str(), 501), 0);
  EXPECT_EQ(OvCapSaveRawImageToFile(nullptr, 3, 2, path.c_str(), 501), -5);
  std::remove(path.c_str());
}

}  // namespace
