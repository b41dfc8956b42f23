// The stage tool as a developer runs it: its FVC run scores as `dactyra
// eval` does, the stages switch on, and its pictures mark cores and deltas.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/synthetic_print.h"
#include "support/test_data.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

using dactyra::test::ToolRun;
using dactyra::test::write_pgm;

ToolRun lab(const std::string& arguments) { return dactyra::test::runTool(STAGE_LAB, arguments); }

// The JSON figures without the timings, which differ between runs.
std::string figures(const std::string& json) {
  // The dot does not match a line break, so the cut runs from the first timing to the end of that
  // line. Figures placed after it on the same line would not be compared.
  return std::regex_replace(json, std::regex(", \"extract_ms_median.*"), "");
}

class StageLab : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("stage_lab_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "set");
    // Files are named finger_impression, from 1_1.pgm to 3_2.pgm. Both impressions of a finger
    // share its number as the last but one argument, while the third differs: 53 and 56 for finger
    // 1.
    for (int finger = 1; finger <= 3; ++finger)
      for (int impression = 1; impression <= 2; ++impression)
        write_pgm(path("set/" + std::to_string(finger) + "_" + std::to_string(impression) + ".pgm"),
                  dactyra::test::make_random_minutiae_print(280, 280, 50.0 * finger + 3 * impression, 9, 70,
                                                            static_cast<uint32_t>(finger), {9, 60, 128, 0, 12, 5}));
  }
  // Runs after a failed assertion too, and takes the pictures and the SVG along, because the tests
  // build their output names with path().
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(StageLab, UsageErrorsExitWith2) {
  for (const char* arguments : {"", "frobnicate", "eval", "eval a b", "eval x --bogus", "draw x.pgm",
                                "draw x.pgm -o x.jpg", "eval x --threads 0"})
    EXPECT_EQ(lab(arguments).exitCode, 2) << arguments;
  const ToolRun help = lab("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--enhance"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("--singular"), std::string::npos) << help.output;
  // The command is well formed but its folder does not exist, which gives 3 and not the usage code
  // 2.
  EXPECT_EQ(lab("eval " + path("nothing-here")).exitCode, 3);
}

TEST_F(StageLab, WithoutStagesItScoresAsTheDactyraToolDoes) {
  // Only this run sets a thread count, so the comparison below also fails if the scores depend on
  // two threads being used.
  const ToolRun ours = lab("eval " + path("set") + " --json --threads 2");
  const ToolRun theirs = dactyra::test::runTool(DACTYRA_TOOL, "eval " + path("set") + " --json");
  ASSERT_EQ(ours.exitCode, 0) << ours.output;
  ASSERT_EQ(theirs.exitCode, 0) << theirs.output;
  // Six prints make 15 pairs: one genuine pair for each of 3 fingers, and 3 finger pairs x 4
  // impression pairs = 12 impostor pairs.
  EXPECT_NE(ours.output.find("\"genuine\": 3, \"impostor\": 12, \"fte\": 0"), std::string::npos) << ours.output;
  EXPECT_EQ(figures(ours.output), figures(theirs.output));
}

TEST_F(StageLab, StagesRunAndAreNamed) {
  const ToolRun both = lab("eval " + path("set") + " --enhance --singular --det " + path("det.svg"));
  ASSERT_EQ(both.exitCode, 0) << both.output;
  EXPECT_NE(both.output.find("stages: enhance singular"), std::string::npos) << both.output;
  // The pattern allows for padding before the figure, and the line break after it ensures that 0
  // is the whole number.
  EXPECT_TRUE(std::regex_search(both.output, std::regex("failures to extract +0\n"))) << both.output;
  EXPECT_TRUE(fs::exists(path("det.svg")));
  const ToolRun none = lab("eval " + path("set"));
  EXPECT_NE(none.output.find("stages: none"), std::string::npos) << none.output;
}

TEST_F(StageLab, PicturesOfAnFvcPrintMarkItsCoreAndDelta) {
  DACTYRA_REQUIRE_DATA(image, "fvc2002_db1_b/103_1.bmp");
  // The run without the stage comes first: it must report no points, so those counted in the
  // second run come from --singular.
  const ToolRun plain = lab("draw " + image + " -o " + path("plain.png"));
  ASSERT_EQ(plain.exitCode, 0) << plain.output;
  EXPECT_NE(plain.output.find("0 cores, 0 deltas"), std::string::npos) << plain.output;
  const ToolRun marked = lab("draw " + image + " -o " + path("marked.png") + " --singular");
  ASSERT_EQ(marked.exitCode, 0) << marked.output;
  EXPECT_NE(marked.output.find("1 cores, 1 deltas"), std::string::npos) << marked.output;
  // A coarse check that a picture was written; its contents are not compared.
  EXPECT_GT(fs::file_size(path("marked.png")), 1000u);
  EXPECT_EQ(lab("draw " + path("set/missing.pgm") + " -o " + path("x.png")).exitCode, 3);
}

}  // namespace
