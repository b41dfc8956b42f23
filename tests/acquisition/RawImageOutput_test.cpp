#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AllocationProbe.h"
#include "acquisition/BitmapCodec.h"
#include "acquisition/FileReplacement.h"
#include "acquisition/RawImageOutput.h"
#include "ovgdi.h"

namespace {

class RawImageToHandle : public ::testing::Test {
 protected:
  void TearDown() override {
    OvGdiDeleteBitmap(bitmap);
    OvGdiDeleteDC(dc);
  }
  HDC dc = OvGdiCreateDC();
  HBITMAP bitmap = nullptr;
};

TEST_F(RawImageToHandle, GreyRampBitmapHoldsTheImageUpsideDown) {
  const unsigned char pixels[] = {1, 2, 3, 4, 5, 6};
  const unsigned long flushes = OvGdiGetFlushCount();
  ASSERT_EQ(rawImageToHandle(pixels, 3, 2, dc, &bitmap), 0);
  EXPECT_EQ(OvGdiGetFlushCount(), flushes + 1);
  OvGdiBitmapInfoHeader h;
  ASSERT_EQ(OvGdiGetHeader(bitmap, &h), 0);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 3);
  EXPECT_EQ(h.biHeight, 2);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biCompression | h.biSizeImage | h.biClrUsed | h.biClrImportant, 0u);
  EXPECT_EQ(h.biXPelsPerMeter | h.biYPelsPerMeter, 0);
  OvGdiRgbQuad table[256];
  ASSERT_EQ(OvGdiGetColorTable(bitmap, table, 256), 256);
  for (int i = 0; i < 256; ++i) {
    ASSERT_TRUE(table[i].rgbBlue == i && table[i].rgbGreen == i && table[i].rgbRed == i &&
                table[i].rgbReserved == 0)
        << i;
  }
  EXPECT_EQ(OvGdiGetUsage(bitmap), OVGDI_DIB_RGB_COLORS);
  ASSERT_EQ(OvGdiGetStride(bitmap), 4);
  const unsigned char* bits = OvGdiGetBits(bitmap);
  EXPECT_EQ(std::vector<unsigned char>(bits, bits + 8),
            (std::vector<unsigned char>{4, 5, 6, 0, 1, 2, 3, 0}));
  EXPECT_EQ(OvGdiGetSelectedBitmap(dc), bitmap);  // left selected
  EXPECT_EQ(OvGdiGetSelectedInto(bitmap), dc);
}

TEST_F(RawImageToHandle, WorksWithoutAContext) {
  const unsigned char pixel = 9;
  ASSERT_EQ(rawImageToHandle(&pixel, 1, 1, nullptr, &bitmap), 0);
  EXPECT_EQ(OvGdiGetBits(bitmap)[0], 9);
}

TEST_F(RawImageToHandle, RefusalsLeaveNothingBehind) {
  const unsigned char pixels[4] = {};
  bitmap = nullptr;
  EXPECT_EQ(rawImageToHandle(nullptr, 2, 2, dc, &bitmap), -5);
  EXPECT_EQ(rawImageToHandle(pixels, 2, 2, dc, nullptr), -5);
  EXPECT_EQ(rawImageToHandle(pixels, 0, 2, dc, &bitmap), -6);
  EXPECT_EQ(rawImageToHandle(pixels, 2, -2, dc, &bitmap), -6);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_EQ(OvGdiGetSelectCount(dc), 0);
}

TEST_F(RawImageToHandle, TheSecondFormReportsItsOwnCodes) {
  const std::vector<unsigned char> pixels(64 * 64, 1);
  EXPECT_EQ(img_gray_to_dib_section(pixels.data(), 0, 64, dc, &bitmap), -2);
  {
    AllocationProbe probe(0);
    EXPECT_EQ(img_gray_to_dib_section(pixels.data(), 64, 64, dc, &bitmap), -1);
  }
  {
    AllocationProbe probe(pixels.size());
    EXPECT_EQ(img_gray_to_dib_section(pixels.data(), 64, 64, dc, &bitmap), -2);
  }
  EXPECT_EQ(img_gray_to_dib_section(pixels.data(), 64, 64, dc, &bitmap), 0);
}

TEST_F(RawImageToHandle, CreationFailureGivesANullHandle) {
  const std::vector<unsigned char> pixels(64 * 64, 1);
  bitmap = reinterpret_cast<HBITMAP>(&dc);  // must be overwritten
  int code;
  {
    AllocationProbe probe(pixels.size());  // the bits fail, the description does not
    code = rawImageToHandle(pixels.data(), 64, 64, dc, &bitmap);
  }
  EXPECT_EQ(code, -6);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_EQ(OvGdiGetSelectCount(dc), 0);
}

TEST_F(RawImageToHandle, OutOfMemoryLeavesTheHandleUntouched) {
  const std::vector<unsigned char> pixels(64 * 64, 1);
  HBITMAP marker = reinterpret_cast<HBITMAP>(&dc);
  HBITMAP out = marker;
  int code;
  {
    AllocationProbe probe(0);
    code = rawImageToHandle(pixels.data(), 64, 64, dc, &out);
  }
  EXPECT_EQ(code, -7);
  EXPECT_EQ(out, marker);
}

class SaveRawImage : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(path.c_str()); }
  std::string path = ::testing::TempDir() + "raw_image_" + std::to_string(getpid()) + ".bmp";
};

TEST_F(SaveRawImage, VgaImageReadsBackIdentically) {
  std::vector<unsigned char> pixels(640 * 480);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 31 / 7);
  ASSERT_EQ(saveRawImageToFile(pixels.data(), 640, 480, path.c_str(), 501), 0);
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file.size(), 1078u + 307200u);
  std::istringstream again(file);
  unsigned char* back = nullptr;
  int w, h;
  float dx, dy;
  ASSERT_EQ(bmp_load_grey(again, &back, &w, &h, &dx, &dy), 0);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(dx, 0.0f);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), back));
  bmp_free(back);
}

TEST_F(SaveRawImage, OddWidthIsPadded) {
  const unsigned char pixels[] = {1, 2, 3};
  ASSERT_EQ(saveRawImageToFile(pixels, 3, 1, path.c_str(), 501), 0);
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<long>(in.tellg()), 1078 + 4);
}

TEST_F(SaveRawImage, RefusalsCreateNoFile) {
  const unsigned char pixels[4] = {};
  EXPECT_EQ(saveRawImageToFile(pixels, 2, 2, path.c_str(), 500), -208);
  EXPECT_EQ(saveRawImageToFile(pixels, 0, 2, path.c_str(), 501), -6);
  EXPECT_EQ(saveRawImageToFile(pixels, 2, -1, path.c_str(), 501), -6);
  EXPECT_EQ(saveRawImageToFile(nullptr, 2, 2, path.c_str(), 501), -5);
  EXPECT_EQ(saveRawImageToFile(pixels, 2, 2, nullptr, 501), -5);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(SaveRawImage, UnwritablePathsAreReported) {
  const unsigned char pixels[4] = {};
  EXPECT_EQ(saveRawImageToFile(pixels, 2, 2, "/nonexistent-folder/x.bmp", 501), -207);
  EXPECT_EQ(saveRawImageToFile(pixels, 2, 2, ::testing::TempDir().c_str(), 501), -207);
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder of its own, so that no temporary file can hide among others.
class SaveRawImageInFolder : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string folder = ::testing::TempDir() + "save_raw_" + std::to_string(getpid());
  std::string path = folder + "/image.bmp";
};

// The write fails under a file-size limit (SIGXFSZ ignored, so the write
// reports EFBIG): the old file survives whole and no temporary file is left.
TEST_F(SaveRawImageInFolder, AFailedWriteLeavesTheOldFile) {
  const unsigned char small[] = {1, 2, 3, 4};
  ASSERT_EQ(saveRawImageToFile(small, 2, 2, path.c_str(), 501), 0);
  const std::string before = file_bytes(path);
  ASSERT_EQ(before.size(), 1078u + 8);
  const std::vector<unsigned char> large(640 * 480, 9);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    _exit(saveRawImageToFile(large.data(), 640, 480, path.c_str(), 501) == -207 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not report -207";
  EXPECT_EQ(file_bytes(path), before);
  EXPECT_EQ(names(), std::vector<std::string>{"image.bmp"});
  // Without the limit the same save replaces it.
  ASSERT_EQ(saveRawImageToFile(large.data(), 640, 480, path.c_str(), 501), 0);
  EXPECT_EQ(file_bytes(path).size(), 1078u + 640 * 480);
  EXPECT_EQ(names(), std::vector<std::string>{"image.bmp"});
}

TEST_F(SaveRawImageInFolder, ThroughALinkTheFileItNamesIsReplacedWithItsPermissions) {
  const unsigned char pixels[] = {1, 2, 3, 4};
  const std::string real = folder + "/real.bmp";
  std::ofstream(real) << "old";
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(symlink("real.bmp", path.c_str()), 0);
  ASSERT_EQ(saveRawImageToFile(pixels, 2, 2, path.c_str(), 501), 0);
  struct stat link;
  ASSERT_EQ(lstat(path.c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  struct stat file;
  ASSERT_EQ(stat(real.c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 07777, 0640u);
  EXPECT_EQ(file_bytes(real).size(), 1078u + 8);
  EXPECT_EQ(names(), (std::vector<std::string>{"image.bmp", "real.bmp"}));
}

// The temporary name is longer than the target's: a name at the file
// system's limit must still be writable, and replaceable.
TEST_F(SaveRawImageInFolder, ANameAtTheLengthLimitIsWrittenAndReplaced) {
  const unsigned char pixels[] = {1, 2, 3, 4};
  const std::string name = std::string(251, 'n') + ".bmp";
  const std::string longPath = folder + "/" + name;
  ASSERT_EQ(saveRawImageToFile(pixels, 2, 2, longPath.c_str(), 501), 0);
  ASSERT_EQ(saveRawImageToFile(pixels, 1, 1, longPath.c_str(), 501), 0);
  EXPECT_EQ(file_bytes(longPath).size(), 1078u + 4);
  EXPECT_EQ(names(), std::vector<std::string>{name});
}

// The temporary file is created only where no name exists: a link there,
// dangling or not, is refused and the file it names is not touched.
TEST_F(SaveRawImageInFolder, NewFilesNeverFollowALink) {
  const std::string victim = folder + "/victim";
  std::ofstream(victim) << "keep";
  const std::string toVictim = folder + "/.image.bmp.link";
  const std::string dangling = folder + "/.image.bmp.dangling";
  ASSERT_EQ(symlink(victim.c_str(), toVictim.c_str()), 0);
  ASSERT_EQ(symlink((folder + "/absent").c_str(), dangling.c_str()), 0);
  for (const std::string& name : {toVictim, dangling, victim}) {
    const int fd = create_new_file(name, 0666);
    EXPECT_LT(fd, 0) << name;
    if (fd >= 0) close(fd);
  }
  EXPECT_EQ(file_bytes(victim), "keep");
  EXPECT_FALSE(std::filesystem::exists(folder + "/absent"));
  const int fd = create_new_file(folder + "/fresh", 0600);
  ASSERT_GE(fd, 0);
  close(fd);
}

TEST_F(SaveRawImage, WriteFailureIsReportedAndTheDeviceKept) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  std::vector<unsigned char> pixels(640 * 480, 7);
  EXPECT_EQ(saveRawImageToFile(pixels.data(), 640, 480, "/dev/full", 501), -207);
  EXPECT_EQ(access("/dev/full", F_OK), 0);
}

}  // namespace
