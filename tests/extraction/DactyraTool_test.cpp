// The dactyra command-line tool as a user runs it: exit codes, messages and
// outputs on synthetic prints written as PGM files, and on the FVC images
// when the reference data is present.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/synthetic_print.h"
#include "support/test_data.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

using dactyra::test::ToolRun;
using dactyra::test::write_pgm;

ToolRun run(const std::string& arguments) { return dactyra::test::runTool(DACTYRA_TOOL, arguments); }

// The "edges" line of info's text output.
std::string edges_line(const std::string& info) {
  const size_t at = info.find("edges ");
  return at == std::string::npos ? "" : info.substr(at, info.find('\n', at) - at);
}

class DactyraTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("dactyra_tool_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(DactyraTool, UsageErrorsExitWith2) {
  for (const char* arguments : {"", "frobnicate", "extract", "extract --bogus x.pgm", "verify one",
                                "extract a.pgm --dpi 12", "convert t --format 7 -o x", "eval"}) {
    const ToolRun r = run(arguments);
    EXPECT_EQ(r.exitCode, 2) << arguments << "\n" << r.output;
  }
}

TEST_F(DactyraTool, VersionAndHelpExitWith0) {
  EXPECT_EQ(run("--version").output, "dactyra " + std::to_string(DACTYRA_VERSION_MAJOR) + "." +
                                         std::to_string(DACTYRA_VERSION_MINOR) + "\n");
  for (const char* command : {"extract", "convert", "info", "verify", "identify", "eval"}) {
    const ToolRun r = run(std::string(command) + " --help");
    EXPECT_EQ(r.exitCode, 0) << command;
    EXPECT_NE(r.output.find("usage: dactyra " + std::string(command)), std::string::npos) << r.output;
  }
}

TEST_F(DactyraTool, UnreadableInputsExitWith3NamingTheFile) {
  std::ofstream(path("junk.ovt")) << "not a template at all";
  std::ofstream(path("short.ovt1"), std::ios::binary) << std::string("\xA7\xFF\x01\x05\x00", 5);
  // Two minutiae, the first at y = -32768, and one edge.
  const char negative[] = "\xA7\xFF\x01\x02" "\x64\x00\x00\x80\x01\x00\x00"
                          "\x96\x00\xC8\x00\x01\x5A\x00" "\x01\x00\x00\x01";
  std::ofstream(path("negative.ovt1"), std::ios::binary) << std::string(negative, sizeof negative - 1);
  const struct {
    std::string arguments, file;
  } cases[] = {{"extract " + path("missing.pgm"), "missing.pgm"},
               {"info " + path("junk.ovt"), "junk.ovt"},
               {"extract " + path("junk.ovt"), "junk.ovt"},
               {"verify " + path("junk.ovt") + " " + path("junk.ovt"), "junk.ovt"},
               {"info " + path("short.ovt1"), "truncated template"},
               {"info " + path("negative.ovt1"), "negative.ovt1: not a template the library reads"},
               {"verify " + path("short.ovt1") + " " + path("short.ovt1"), "short.ovt1"}};
  for (const auto& c : cases) {
    const ToolRun r = run(c.arguments);
    EXPECT_EQ(r.exitCode, 3) << c.arguments;
    EXPECT_NE(r.output.find(c.file), std::string::npos) << r.output;
  }
}

TEST_F(DactyraTool, ExtractConvertInfoAndVerifyOnAPrint) {
  write_pgm(path("print.pgm"), dactyra::test::make_random_minutiae_print(360, 360, 30, 16, 80, 11));
  write_pgm(path("other.pgm"), dactyra::test::make_random_minutiae_print(360, 360, 100, 16, 80, 12));

  ToolRun r = run("extract " + path("print.pgm") + " -o " + path("print.ovt1"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("quality class 2"), std::string::npos) << r.output;
  ASSERT_TRUE(fs::exists(path("print.ovt1")));

  r = run("convert " + path("print.ovt1") + " --format iso -o " + path("print.iso"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  r = run("info " + path("print.iso"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.output.find("format   iso"), std::string::npos) << r.output;
  const std::string isoEdges = edges_line(r.output);
  EXPECT_NE(isoEdges, "edges    0");
  EXPECT_EQ(edges_line(run("info " + path("print.ovt1")).output), isoEdges);
  r = run("info " + path("print.ovt1") + " --json");
  EXPECT_EQ(r.output.rfind("{\"format\": \"1\"", 0), 0u) << r.output;

  // An image and a template of the same print match; another print does not.
  EXPECT_EQ(run("verify " + path("print.pgm") + " " + path("print.iso")).exitCode, 0);
  EXPECT_EQ(run("verify " + path("other.pgm") + " " + path("print.ovt1")).exitCode, 1);

  r = run("identify " + path("print.pgm") + " " + path("other.pgm") + " " + path("print.iso") + " --top 1");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("print.iso"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("other.pgm"), std::string::npos) << r.output;

  r = run("extract " + path("print.pgm") + " " + path("other.pgm") + " --format ansi --out-dir " + path("out"));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::exists(path("out/print.ansi")));
  EXPECT_TRUE(fs::exists(path("out/other.ansi")));
}

TEST_F(DactyraTool, EvalReportsTheProtocolsKeys) {
  fs::create_directories(path("set"));
  for (int finger = 1; finger <= 2; ++finger)
    for (int impression = 1; impression <= 2; ++impression)
      write_pgm(path("set/" + std::to_string(finger) + "_" + std::to_string(impression) + ".pgm"),
                dactyra::test::make_random_minutiae_print(300, 300, 40.0 * finger + impression, 9, 80,
                                                          static_cast<uint32_t>(finger)));
  std::ofstream(path("set/notes.txt")) << "not an image";
  std::ofstream(path("set/3_1.pgm")) << "P5 broken";  // unreadable: a failure to extract
  const ToolRun r = run("eval " + path("set") + " --json --det " + path("det.svg"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("3_1.pgm"), std::string::npos) << r.output;
  for (const char* key : {"\"images\": 5", "\"fingers\": 3", "\"genuine\": 2", "\"impostor\": 8", "\"fte\": 1",
                          "\"eer\"", "\"fmr100\"", "\"fmr1000\"", "\"zerofmr\"", "\"at_threshold\": {\"20\": {\"fnmr\"",
                          "\"35\": {\"fnmr\"", "\"extract_ms_median\"", "\"extract_ms_mean\"",
                          "\"compare_per_s_thread\"", "\"minutiae_mean\""})
    EXPECT_NE(r.output.find(key), std::string::npos) << key << "\n" << r.output;
  EXPECT_TRUE(fs::exists(path("det.svg")));
}

TEST_F(DactyraTool, FvcImpressionsOfOneFingerMatch) {
  DACTYRA_REQUIRE_DATA(first, "fvc2002_db1_b/101_1.bmp");
  DACTYRA_REQUIRE_DATA(second, "fvc2002_db1_b/101_2.bmp");
  DACTYRA_REQUIRE_DATA(stranger, "fvc2002_db1_b/102_2.bmp");
  EXPECT_EQ(run("verify " + first + " " + second).exitCode, 0);
  EXPECT_EQ(run("verify " + first + " " + stranger).exitCode, 1);
}

}  // namespace
