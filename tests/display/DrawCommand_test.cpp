// "dactyra draw" as a user runs it, on the FVC images when they are present.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_data.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

using dactyra::test::ToolRun;

ToolRun run(const std::string& arguments) { return dactyra::test::runTool(DACTYRA_TOOL, arguments); }

// A colour PNG read back as red, green, blue bytes (empty when unreadable).
struct Rgb {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
  // Takes red, green, blue, the reverse of a COLORREF: the colour 0xFF0000 is counted here as (0,
  // 0, 255).
  int count(unsigned char r, unsigned char g, unsigned char b) const {
    int n = 0;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
      n += bytes[i] == r && bytes[i + 1] == g && bytes[i + 2] == b;
    return n;
  }
};

// Uses libpng's simplified reading, where the order matters: the structure is zeroed and given its
// version first, and the format is chosen between the two calls. PNG_IMAGE_SIZE depends on that
// format, so the buffer is sized after it.
Rgb read_png(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  Rgb rgb;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return rgb;
  png.format = PNG_FORMAT_RGB;
  rgb.bytes.resize(PNG_IMAGE_SIZE(png));
  // Returns a fresh Rgb, since the one at hand already has a buffer of full size that was not
  // properly filled.
  if (!png_image_finish_read(&png, nullptr, rgb.bytes.data(), 0, nullptr)) return Rgb{};
  rgb.width = static_cast<int>(png.width);
  rgb.height = static_cast<int>(png.height);
  return rgb;
}

class DrawCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs running at the same time out of each other's
    // directory, which TearDown deletes whole.
    dir_ = fs::temp_directory_path() / ("dactyra_draw_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(DrawCommand, UsageErrorsExitWith2) {
  // The cases cover a missing image, too many files, a match with one print or without an output,
  // unsupported picture endings and a resolution out of range. The test creates none of the named
  // files, so code 2 rather than 3 shows that the arguments are judged first.
  for (const std::string arguments :
       {"draw", "draw a.bmp b.ist c.ist", "draw --match a.bmp", "draw --match a.bmp b.bmp",
        "draw a.bmp -o picture.jpg", "draw --match a.bmp b.bmp -o x.tif", "draw a.bmp --dpi 3"}) {
    const ToolRun r = run(arguments);
    EXPECT_EQ(r.exitCode, 2) << arguments << "\n" << r.output;
  }
  EXPECT_EQ(run("draw " + path("absent.bmp")).exitCode, 3);
}

TEST_F(DrawCommand, TemplateOverItsImageAsPngAndBitmap) {
  DACTYRA_REQUIRE_DATA(image, "fvc2002_db1_b/101_1.bmp");
  // No template is given, so the tool has to find the minutiae in the image itself.
  const ToolRun png = run("draw " + image + " -o " + path("t.png"));
  ASSERT_EQ(png.exitCode, 0) << png.output;
  EXPECT_NE(png.output.find("minutiae: " + path("t.png")), std::string::npos) << png.output;
  const Rgb picture = read_png(path("t.png"));
  EXPECT_EQ(picture.width, 388);
  EXPECT_EQ(picture.height, 374);
  EXPECT_GT(picture.count(0, 0, 255), 0);    // dots (COLORREF 0xFF0000)
  EXPECT_GT(picture.count(255, 0, 0), 0);    // direction strokes
  EXPECT_GT(picture.count(0, 255, 0), 0);    // edges
  EXPECT_EQ(picture.count(255, 0, 255), 0);  // nothing matched

  // A stored template drawn over the image: the same minutiae.
  ASSERT_EQ(run("extract " + image + " -o " + path("t.ist") + " --format iso").exitCode, 0);
  // The number of dot pixels agrees only if the trip through the ISO file keeps the minutiae where
  // they were.
  ASSERT_EQ(run("draw " + image + " " + path("t.ist") + " -o " + path("again.png")).exitCode, 0);
  EXPECT_EQ(read_png(path("again.png")).count(0, 0, 255), picture.count(0, 0, 255));

  ASSERT_EQ(run("draw " + image + " -o " + path("t.bmp")).exitCode, 0);
  std::ifstream in(path("t.bmp"), std::ios::binary);
  // 54 bytes are the 14 of the bitmap file header and the 40 of the info header; the bit count
  // starts at byte 28.
  unsigned char header[54] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  EXPECT_EQ(header[0], 'B');
  EXPECT_EQ(header[28], 24);  // bits per pixel
  // A row takes 388 * 3 = 1164 bytes, already a multiple of 4, so no padding enters the sum: 54 +
  // 1164 * 374 = 435390.
  EXPECT_EQ(fs::file_size(path("t.bmp")), 54u + 388u * 3 * 374);
}

TEST_F(DrawCommand, MatchShowsBothPrintsAndExitsByTheDecision) {
  DACTYRA_REQUIRE_DATA(first, "fvc2002_db1_b/101_1.bmp");
  DACTYRA_REQUIRE_DATA(second, "fvc2002_db1_b/101_2.bmp");
  DACTYRA_REQUIRE_DATA(stranger, "fvc2002_db1_b/105_1.bmp");
  const ToolRun genuine = run("draw --match " + first + " " + second + " -o " + path("g.png"));
  EXPECT_EQ(genuine.exitCode, 0) << genuine.output;
  // A result of 0 from rfind with start 0 means that the output begins with this text.
  EXPECT_EQ(genuine.output.rfind("match (score", 0), 0u) << genuine.output;
  const ToolRun impostor = run("draw --match " + first + " " + stranger + " -o " + path("i.png"));
  // A negative decision has its own exit code, 1, distinct from the 2 of a usage error and the 3
  // of an absent file.
  EXPECT_EQ(impostor.exitCode, 1) << impostor.output;
  const ToolRun json = run("draw --match " + first + " " + second + " -o " + path("g.png") + " --json");
  EXPECT_NE(json.output.find("\"match\": true"), std::string::npos) << json.output;
  const Rgb g = read_png(path("g.png")), i = read_png(path("i.png"));
  // The prints stand side by side with a gap of 8 pixels, 784 in all.
  EXPECT_EQ(g.width, 388 + 8 + 388);
  EXPECT_EQ(g.height, 374);
  // Compares the two counts instead of expecting zero for the impostor, as a few minutiae may pair
  // up even between different fingers.
  EXPECT_GT(g.count(255, 0, 255), i.count(255, 0, 255));
}

}  // namespace
