// The dactyra command-line tool as a user runs it: exit codes, messages and
// outputs on synthetic prints written as PGM and PNG files, and on the FVC
// images when the reference data is present.
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "support/synthetic_print.h"
#include "support/test_data.h"
#include "support/tool_run.h"

namespace {

namespace fs = std::filesystem;

using dactyra::test::ToolRun;
using dactyra::test::write_pgm;

ToolRun run(const std::string& arguments) { return dactyra::test::runTool(DACTYRA_TOOL, arguments); }

// The tool under a file-size limit of 0: every write to a regular file fails.
ToolRun run_without_file_room(const std::string& arguments) {
  // ulimit is a shell builtin, so the command has to pass through a shell, and the tool inherits
  // the limit from it. Pipes are not regular files, so messages still arrive. A write over the
  // limit also raises SIGXFSZ, which ends a process by default; the tests that expect exit code 3
  // therefore need the tool to outlive that signal.
  return dactyra::test::runTool(std::string("ulimit -f 0 && ") + DACTYRA_TOOL, arguments);
}

// A grey PNG file; with dpi > 0 it records that resolution in a pHYs chunk.
void write_png(const fs::path& path, const dactyra::test::SyntheticPrint& print, int dpi) {
  FILE* file = std::fopen(path.c_str(), "wb");
  // A fatal assertion only leaves this helper, not the test that called it. The test goes on
  // without the file and fails again at its next check.
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, print.width, print.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (dpi > 0) {
    // PNG stores whole pixels per metre, so the value is rounded to the nearest: 72 dpi is 2834.6
    // and becomes 2835, which reads back as 72.01 dpi. 600 dpi becomes 23622.
    const auto perMetre = static_cast<png_uint_32>(dpi / 0.0254 + 0.5);
    // The chunk has to be set before png_write_info, which writes out everything that precedes the
    // image data.
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  for (int y = 0; y < print.height; ++y)
    png_write_row(png, print.pixels.data() + static_cast<size_t>(y) * print.width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// A file that cannot be opened reads as an empty string, so comparing two reads proves something
// only once the commands that wrote the files are known to have succeeded.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a tool run that follows. An existing file is replaced.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The "edges" line of info's text output.
std::string edges_line(const std::string& info) {
  // Takes the text from the first "edges " up to the line break, without it. When info printed no
  // such line the result is empty, which keeps substr from being called with npos, where it would
  // throw.
  const size_t at = info.find("edges ");
  return at == std::string::npos ? "" : info.substr(at, info.find('\n', at) - at);
}

// Gives each test an empty folder of its own and helpers that fill it. Tests name files through
// path(), pass those names to the tool and then check its exit code, its output and the files left
// in the folder. The process id in the folder's name keeps test processes running side by side
// apart; within one process the tests run in turn, and TearDown removes the folder before the next
// SetUp creates it again.
class DactyraTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("dactyra_tool_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Only builds the name; the file need not exist, and several tests rely on that to name missing
  // inputs. Names are joined into command lines without quotes, so the temporary folder's path
  // must hold no spaces.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A print as a PGM file and its format 1 template, extracted by the tool.
  void make_print_and_template() {
    // The same arguments give the same print in other tests here, which is how a test can pair
    // this template with a PNG or a second PGM of the same print.
    write_pgm(path("print.pgm"), dactyra::test::make_random_minutiae_print(360, 360, 30, 16, 80, 11));
    const ToolRun r = run("extract " + path("print.pgm") + " -o " + path("print.ovt1"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }

  // An evaluation folder of two fingers with two impressions each, and one
  // unreadable image (reported when the folder is read).
  void make_eval_set() {
    // The last generator argument is the finger number, so both impressions of a finger share it,
    // while the third differs by one: 41 and 42 for finger 1, 81 and 82 for finger 2. Files are
    // named finger_impression.pgm, and the evaluation's counts depend on these names.
    fs::create_directories(path("set"));
    for (int finger = 1; finger <= 2; ++finger)
      for (int impression = 1; impression <= 2; ++impression)
        write_pgm(path("set/" + std::to_string(finger) + "_" + std::to_string(impression) + ".pgm"),
                  dactyra::test::make_random_minutiae_print(300, 300, 40.0 * finger + impression, 9, 80,
                                                            static_cast<uint32_t>(finger)));
    std::ofstream(path("set/notes.txt")) << "not an image";
    std::ofstream(path("set/3_1.pgm")) << "P5 broken";  // unreadable: a failure to extract
  }

  // Names of the files in the test's folder.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    // Lists one level only and includes folders by name. Directory order is unspecified, so the
    // names are sorted to let two listings be compared with ==.
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// None of the named files exist, yet the code must be 2 and not the 3 of an unreadable input:
// arguments have to be checked before any file is opened. The list covers a missing or unknown
// command, unknown options, values out of range, too few captures, a missing -o and options that
// do not go together.
TEST_F(DactyraTool, UsageErrorsExitWith2) {
  for (const char* arguments : {"", "frobnicate", "extract", "extract --bogus x.pgm", "verify one",
                                "extract a.pgm --dpi 12", "convert t --format 7 -o x", "eval",
                                "enrol a.pgm b.pgm -o x.ovt", "enrol a.pgm b.pgm c.pgm", "enrol a b c -o x --format 9",
                                "eval some --enrol 2", "eval some --enrol 3 --det x.svg"}) {
    const ToolRun r = run(arguments);
    EXPECT_EQ(r.exitCode, 2) << arguments << "\n" << r.output;
  }
}

TEST_F(DactyraTool, VersionAndHelpExitWith0) {
  // Compares the whole output, so any extra line, even a warning, fails the test.
  EXPECT_EQ(run("--version").output, "dactyra " + std::to_string(DACTYRA_VERSION_MAJOR) + "." +
                                         std::to_string(DACTYRA_VERSION_MINOR) + "\n");
  for (const char* command : {"extract", "convert", "info", "verify", "identify", "enrol", "eval"}) {
    const ToolRun r = run(std::string(command) + " --help");
    EXPECT_EQ(r.exitCode, 0) << command;
    EXPECT_NE(r.output.find("usage: dactyra " + std::string(command)), std::string::npos) << r.output;
  }
}

TEST_F(DactyraTool, UnreadableInputsExitWith3NamingTheFile) {
  std::ofstream(path("junk.ovt")) << "not a template at all";
  // The explicit length keeps the zero byte at the end; built from the literal alone, the string
  // would stop in front of it.
  std::ofstream(path("short.ovt1"), std::ios::binary) << std::string("\xA7\xFF\x01\x05\x00", 5);
  // Two minutiae, the first at y = -32768, and one edge.
  const char negative[] = "\xA7\xFF\x01\x02" "\x64\x00\x00\x80\x01\x00\x00"
                          "\x96\x00\xC8\x00\x01\x5A\x00" "\x01\x00\x00\x01";
  // The bytes contain zeros, so the length comes from the array. One is subtracted for the
  // terminating zero that the compiler appends, which would otherwise lengthen the file by a byte.
  std::ofstream(path("negative.ovt1"), std::ios::binary) << std::string(negative, sizeof negative - 1);
  // The second member is text the message must contain: the file's name, the reason, or both where
  // it matters which reason is given.
  const struct {
    std::string arguments, file;
  } cases[] = {{"extract " + path("missing.pgm"), "missing.pgm"},
               {"info " + path("junk.ovt"), "junk.ovt"},
               {"extract " + path("junk.ovt"), "junk.ovt"},
               {"verify " + path("junk.ovt") + " " + path("junk.ovt"), "junk.ovt"},
               {"info " + path("short.ovt1"), "truncated template"},
               {"info " + path("negative.ovt1"), "negative.ovt1: not a template the library reads"},
               {"verify " + path("short.ovt1") + " " + path("short.ovt1"), "short.ovt1"},
               {"eval " + path("missing"), "missing: not found"},
               {"eval " + path("junk.ovt"), "junk.ovt: not a folder"}};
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
  // Pins the class of this one synthetic print; a change to the generator or to the quality
  // measure can move it.
  EXPECT_NE(r.output.find("quality class 2"), std::string::npos) << r.output;
  ASSERT_TRUE(fs::exists(path("print.ovt1")));

  r = run("convert " + path("print.ovt1") + " --format iso -o " + path("print.iso"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  r = run("info " + path("print.iso"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.output.find("format   iso"), std::string::npos) << r.output;
  const std::string isoEdges = edges_line(r.output);
  // Rules out a count of zero first, since two templates without edges would agree in the next
  // check without showing that the conversion keeps them.
  EXPECT_NE(isoEdges, "edges    0");
  EXPECT_EQ(edges_line(run("info " + path("print.ovt1")).output), isoEdges);
  r = run("info " + path("print.ovt1") + " --json");
  // rfind with position 0 tests only the start of the string, so the JSON has to be the first
  // thing printed.
  EXPECT_EQ(r.output.rfind("{\"format\": \"1\"", 0), 0u) << r.output;

  // An image and a template of the same print match; another print does not.
  EXPECT_EQ(run("verify " + path("print.pgm") + " " + path("print.iso")).exitCode, 0);
  EXPECT_EQ(run("verify " + path("other.pgm") + " " + path("print.ovt1")).exitCode, 1);

  // The gallery mixes an image and a template. With --top 1 only the best entry may be listed, so
  // the other print's name must be missing from the output.
  r = run("identify " + path("print.pgm") + " " + path("other.pgm") + " " + path("print.iso") + " --top 1");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("print.iso"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("other.pgm"), std::string::npos) << r.output;

  // The folder does not exist yet, so the tool has to create it. Each output takes the image's
  // name with the format as its extension: print.pgm becomes print.ansi.
  r = run("extract " + path("print.pgm") + " " + path("other.pgm") + " --format ansi --out-dir " + path("out"));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::exists(path("out/print.ansi")));
  EXPECT_TRUE(fs::exists(path("out/other.ansi")));
}

// Captures of one synthetic finger: windows of one print, each moved a little.
dactyra::test::SyntheticPrint capture_of(uint32_t finger, int x0, int y0) {
  // The print depends on the finger number alone, so windows with the same number show the same
  // ridges, shifted. The print is 400 pixels wide and high and the window 360, so x0 and y0 must
  // stay within 0 to 40.
  const dactyra::test::SyntheticPrint print =
      dactyra::test::make_random_minutiae_print(400, 400, 30.0 + 20 * finger, 16, 80, finger);
  dactyra::test::SyntheticPrint window;
  window.width = window.height = 360;
  // Pixels are appended row by row, the order in which the image writers read them.
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 360; ++x) window.pixels.push_back(print.at(x0 + x, y0 + y));
  return window;
}

TEST_F(DactyraTool, EnrolFusesCapturesIntoATemplateThatVerifiesAnother) {
  // The first four offsets are enrolled. The fifth is kept for the capture verified later, so the
  // match is not made against an image that went into the template.
  const std::pair<int, int> at[] = {{20, 20}, {5, 30}, {35, 10}, {25, 35}, {12, 14}};
  std::string captures;
  for (int i = 0; i < 4; ++i) {
    const std::string name = path("c" + std::to_string(i) + ".pgm");
    write_pgm(name, capture_of(3, at[i].first, at[i].second));
    // Each name ends with a space, which is why "-o" can follow the list directly below.
    captures += name + " ";
  }
  write_pgm(path("later.pgm"), capture_of(3, at[4].first, at[4].second));
  write_pgm(path("stranger.pgm"), capture_of(9, 20, 20));

  ToolRun r = run("enrol " + captures + "-o " + path("finger.iso") + " --format iso");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Early captures are only held; by the third the tool must report a fusion. The count in front
  // is the capture's position out of the total.
  EXPECT_NE(r.output.find("1/4 " + path("c0.pgm") + ": held"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("3/4 " + path("c2.pgm") + ": fused (class "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("quality class "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("-> " + path("finger.iso")), std::string::npos) << r.output;
  EXPECT_NE(run("info " + path("finger.iso")).output.find("format   iso"), std::string::npos);
  EXPECT_EQ(run("verify " + path("later.pgm") + " " + path("finger.iso")).exitCode, 0);
  EXPECT_EQ(run("verify " + path("stranger.pgm") + " " + path("finger.iso")).exitCode, 1);

  r = run("enrol " + captures + "-o " + path("finger.ovt1") + " --json");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("{\"quality_class\": "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\"template\": \"" + path("finger.ovt1") + "\"}"), std::string::npos) << r.output;

  // Captures of different fingers do not fuse; an unreadable one stops all.
  r = run("enrol " + path("c0.pgm") + " " + path("stranger.pgm") + " " + path("junk.pgm") + " -o " + path("none.ovt"));
  EXPECT_EQ(r.exitCode, 3) << r.output;
  EXPECT_NE(r.output.find("junk.pgm"), std::string::npos) << r.output;
  write_pgm(path("other.pgm"), capture_of(12, 20, 20));
  // Fingers 3, 9 and 12 are all readable but have nothing in common, so the failure is a negative
  // answer, code 1, and no template may be written.
  r = run("enrol " + path("c0.pgm") + " " + path("stranger.pgm") + " " + path("other.pgm") + " -o " + path("none.ovt"));
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("did not fuse"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(path("none.ovt")));
}

TEST_F(DactyraTool, EvalReportsTheProtocolsKeys) {
  make_eval_set();
  const ToolRun r = run("eval " + path("set") + " --json --det " + path("det.svg"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("3_1.pgm"), std::string::npos) << r.output;
  // The broken image counts as an image and a finger, while notes.txt does not: 4 + 1 = 5 images
  // of 3 fingers. Five images make 10 pairs. Two are genuine, one for each complete finger, and
  // the other 8 are impostor pairs, so pairs with the image that failed to extract are counted
  // too.
  for (const char* key : {"\"images\": 5", "\"fingers\": 3", "\"genuine\": 2", "\"impostor\": 8", "\"fte\": 1",
                          "\"eer\"", "\"fmr100\"", "\"fmr1000\"", "\"zerofmr\"", "\"at_threshold\": {\"20\": {\"fnmr\"",
                          "\"35\": {\"fnmr\"", "\"extract_ms_median\"", "\"extract_ms_mean\"",
                          "\"compare_per_s_thread\"", "\"minutiae_mean\""})
    EXPECT_NE(r.output.find(key), std::string::npos) << key << "\n" << r.output;
  EXPECT_TRUE(fs::exists(path("det.svg")));
}

TEST_F(DactyraTool, EvalOfFusedTemplatesReportsThemBesideImpressionOne) {
  fs::create_directories(path("set"));
  // The offsets run from (3, 27) for impression 1 to (24, 6) for impression 8, all inside the 0 to
  // 40 that capture_of allows. The fingers are prints 5 and 10.
  for (int finger = 1; finger <= 2; ++finger)
    for (int impression = 1; impression <= 8; ++impression)
      write_pgm(path("set/" + std::to_string(finger) + "_" + std::to_string(impression) + ".pgm"),
                capture_of(static_cast<uint32_t>(finger * 5), 3 * impression, 30 - 3 * impression));
  const ToolRun r = run("eval " + path("set") + " --enrol 3 --json");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Two fingers with 6 genuine and 6 impostor comparisons means three probes for each finger, each
  // compared with both fused templates: 2 x 3 of either kind. With both fingers enrolled and no
  // errors, the list of misses must be empty.
  for (const char* key : {"\"enrol_impressions\": 3", "\"fingers\": 2", "\"enrolled\": 2", "\"fte\": 0",
                          "\"genuine\": 6", "\"impostor\": 6", "\"fused\": {\"fnmr\": 0, \"fmr\": 0",
                          "\"impression_1\": {\"fnmr\"", "\"lowest_genuine\"", "\"median_genuine\"",
                          "\"highest_impostor\"", "\"misses\": []"})
    EXPECT_NE(r.output.find(key), std::string::npos) << key << "\n" << r.output;
}

TEST_F(DactyraTool, FailedWritesExitWith3NamingTheFile) {
  make_print_and_template();
  make_eval_set();
  // /dev/full accepts an open but fails each write with "No space left on device", so it reaches
  // the errors that show up only on writing or closing. The other cases fail earlier: a folder
  // that does not exist, a file given as the output folder, and a folder given as the output file.
  const struct {
    std::string arguments, file;
  } cases[] = {{"extract " + path("print.pgm") + " -o /dev/full", "/dev/full: No space left on device"},
               {"convert " + path("print.ovt1") + " --format iso -o /dev/full", "/dev/full"},
               {"eval " + path("set") + " --det /dev/full", "/dev/full"},
               {"extract " + path("print.pgm") + " -o " + path("missing/print.ovt1"), "missing/print.ovt1"},
               {"extract " + path("print.pgm") + " --out-dir " + path("print.ovt1"), "print.ovt1"},
               {"draw " + path("print.pgm") + " -o " + path("missing/print.png"), "missing/print.png"},
               {"convert " + path("print.ovt1") + " --format 2 -o " + path("set"), "set: is a folder"}};
  for (const auto& c : cases) {
    const ToolRun r = run(c.arguments);
    EXPECT_EQ(r.exitCode, 3) << c.arguments << "\n" << r.output;
    EXPECT_TRUE(contains(r.output, c.file)) << c.arguments << "\n" << r.output;
  }
  // A failed write must not create the missing folder on the way.
  EXPECT_FALSE(fs::exists(path("missing")));
  // A device is written in place.
  EXPECT_EQ(run("convert " + path("print.ovt1") + " --format iso -o /dev/null").exitCode, 0);
}

TEST_F(DactyraTool, AFailedWriteLeavesTheEarlierFileAsItWas) {
  make_print_and_template();
  make_eval_set();
  const struct {
    std::string arguments, output;
  } cases[] = {{"convert " + path("print.ovt1") + " --format iso -o " + path("print.iso"), "print.iso"},
               {"extract " + path("print.pgm") + " --format ansi -o " + path("print.ansi"), "print.ansi"},
               {"draw " + path("print.pgm") + " -o " + path("print.png"), "print.png"},
               {"eval " + path("set") + " --det " + path("det.svg"), "det.svg"}};
  // Every output exists before the listing is taken. The same listing therefore holds after the
  // failed runs and after the successful ones, where files are replaced and none is added.
  for (const auto& c : cases) write_file(path(c.output), "earlier");
  const std::vector<std::string> before = files();
  for (const auto& c : cases) {
    const ToolRun r = run_without_file_room(c.arguments);
    EXPECT_EQ(r.exitCode, 3) << c.arguments << "\n" << r.output;
    // The message must name the file the user asked for, even if the bytes went to a temporary
    // file first.
    EXPECT_TRUE(contains(r.output, c.output + ": File too large")) << r.output;
    EXPECT_EQ(read_file(path(c.output)), "earlier") << c.arguments;
    EXPECT_EQ(files(), before) << c.arguments;  // no temporary file left behind
  }
  // The same commands without the limit must succeed, which shows that the failures above came
  // from the limit. "earlier" is 7 bytes long, so a size over 100 proves that the old content was
  // replaced.
  for (const auto& c : cases) {
    const ToolRun r = run(c.arguments);
    EXPECT_EQ(r.exitCode, 0) << c.arguments << "\n" << r.output;
    EXPECT_GT(read_file(path(c.output)).size(), 100u) << c.arguments;
    EXPECT_EQ(files(), before) << c.arguments;
  }
}

TEST_F(DactyraTool, AnUnwritableCurveStopsTheEvaluationBeforeItStarts) {
  make_eval_set();
  // An evaluation can take long, so an output that cannot be written has to be found before the
  // images are read.
  const ToolRun r = run("eval " + path("set") + " --det " + path("missing/det.svg"));
  EXPECT_EQ(r.exitCode, 3) << r.output;
  EXPECT_TRUE(contains(r.output, "missing/det.svg")) << r.output;
  // The unreadable image would be reported had the images been read.
  EXPECT_FALSE(contains(r.output, "3_1.pgm")) << r.output;
}

TEST_F(DactyraTool, TruncatedTemplatesAreRefusedInEveryFormat) {
  make_print_and_template();
  // The format's name serves both as the --format value and as the file's extension, so the
  // messages below can be matched by format.
  for (const std::string format : {"1", "2", "3", "classic", "iso", "ansi"}) {
    const std::string whole = path("print." + format);
    ASSERT_EQ(run("convert " + path("print.ovt1") + " --format " + format + " -o " + whole).exitCode, 0);
    const std::string bytes = read_file(whole);
    const std::string cut = path("cut." + format);
    // Cut inside the header, inside the minutiae, and one byte short.
    for (size_t kept : {size_t{6}, bytes.size() / 2, bytes.size() - 1}) {
      write_file(cut, bytes.substr(0, kept));
      for (const std::string& command :
           {"verify " + cut + " " + path("print.ovt1"), "info " + cut,
            "convert " + cut + " --format 1 -o " + path("out.ovt1"),
            "draw " + path("print.pgm") + " " + cut + " -o " + path("out.png")}) {
        const ToolRun r = run(command);
        EXPECT_EQ(r.exitCode, 3) << format << " cut to " << kept << ": " << command << "\n" << r.output;
        EXPECT_TRUE(contains(r.output, "cut." + format + ": truncated template")) << r.output;
      }
    }
    // The uncut file has to match its source, so the refusals above are due to the cut and not to
    // a faulty conversion.
    EXPECT_EQ(run("verify " + whole + " " + path("print.ovt1")).exitCode, 0) << format;
  }
}

TEST_F(DactyraTool, TruncatedAndMalformedImagesAreRefusedNamingTheFile) {
  make_print_and_template();
  // A dpi of 0 writes no resolution, so the cut PNG files are refused for their damage and not for
  // what they record.
  write_png(path("print.png"), dactyra::test::make_random_minutiae_print(360, 360, 30, 16, 80, 11), 0);
  // The tool makes the BMP itself; draw picks the image format from the output's extension.
  ASSERT_EQ(run("draw " + path("print.pgm") + " -o " + path("print.bmp")).exitCode, 0);
  const std::string pgm = read_file(path("print.pgm")), png = read_file(path("print.png")),
                    bmp = read_file(path("print.bmp"));
  // Beside plain cuts, the list has headers that ask for too much or too little: no pixels at all,
  // 60000 x 60000 = 3.6 billion pixels (more than a signed 32-bit integer holds) without any data,
  // a letter in place of a number, and TIFF headers with no directory behind them. The TIFF
  // strings need their explicit length of 8 because they contain zero bytes.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"bmp-header.bmp", bmp.substr(0, 20)},
               {"bmp-half.bmp", bmp.substr(0, bmp.size() / 2)},
               {"png-signature.png", png.substr(0, 8)},
               {"png-half.png", png.substr(0, png.size() / 2)},
               {"pgm-half.pgm", pgm.substr(0, pgm.size() / 2)},
               {"pgm-empty.pgm", "P5\n0 0\n255\n"},
               {"pgm-huge.pgm", "P5\n60000 60000\n255\n"},
               {"pgm-text.pgm", "P2\n3 3\n255\n1 2 x"},
               {"tiff-header.tif", std::string("II*\0\x08\0\0\0", 8)},
               {"tiff-offset.tif", std::string("MM\0*\x7f\xff\xff\xff", 8)}};
  for (const auto& c : cases) {
    write_file(path(c.name), c.bytes);
    for (const std::string& command : {"extract " + path(c.name), "verify " + path(c.name) + " " + path("print.ovt1"),
                                       "draw " + path(c.name) + " -o " + path("out.png")}) {
      const ToolRun r = run(command);
      EXPECT_EQ(r.exitCode, 3) << command << "\n" << r.output;
      EXPECT_TRUE(contains(r.output, path(c.name) + ": ")) << command << "\n" << r.output;
    }
  }
}

TEST_F(DactyraTool, PngFilesAreReadAtTheResolutionTheyRecord) {
  const auto print = dactyra::test::make_random_minutiae_print(360, 360, 30, 16, 80, 11);
  write_png(path("plain.png"), print, 0);
  write_png(path("fine.png"), print, 600);
  // Four templates from the same pixels: no recorded resolution, 600 forced by option, 600
  // recorded in the file, and 600 recorded but 500 forced.
  const std::string templates[] = {"extract " + path("plain.png") + " -o " + path("plain.ovt1"),
                                   "extract " + path("plain.png") + " --dpi 600 -o " + path("forced.ovt1"),
                                   "extract " + path("fine.png") + " -o " + path("fine.ovt1"),
                                   "extract " + path("fine.png") + " --dpi 500 -o " + path("overridden.ovt1")};
  for (const std::string& command : templates) ASSERT_EQ(run(command).exitCode, 0) << command;
  EXPECT_EQ(read_file(path("fine.ovt1")), read_file(path("forced.ovt1")));
  // Without this check a tool that ignored resolution altogether would pass the two equalities
  // around it.
  EXPECT_NE(read_file(path("fine.ovt1")), read_file(path("plain.ovt1")));
  // The option wins over the file's record, and 500 gives the same bytes as a file that records
  // nothing.
  EXPECT_EQ(read_file(path("overridden.ovt1")), read_file(path("plain.ovt1")));
}

TEST_F(DactyraTool, ScreenResolutionsPointToTheDpiOption) {
  const auto print = dactyra::test::make_random_minutiae_print(360, 360, 30, 16, 80, 11);
  // These are usual screen settings that editors write into files, not scan resolutions. The tool
  // must refuse them with a hint to the option instead of extracting at the wrong scale and
  // blaming the print's quality.
  for (int dpi : {72, 96}) {
    const std::string image = path("screen" + std::to_string(dpi) + ".png");
    write_png(image, print, dpi);
    for (const std::string& command : {"extract " + image, "verify " + image + " " + image,
                                       "draw " + image + " -o " + path("out.png")}) {
      const ToolRun r = run(command);
      EXPECT_EQ(r.exitCode, 3) << command << "\n" << r.output;
      EXPECT_TRUE(contains(r.output, "records " + std::to_string(dpi) + " dpi")) << r.output;
      EXPECT_TRUE(contains(r.output, "--dpi")) << r.output;
      EXPECT_FALSE(contains(r.output, "quality too low")) << r.output;
    }
    // The same file with the option given must extract, so the hint leads to a working command.
    EXPECT_EQ(run("extract " + image + " --dpi 500").exitCode, 0);
  }
}

TEST_F(DactyraTool, IdentifyWithoutAUsableGalleryEntryExitsWith3) {
  make_print_and_template();
  write_file(path("junk.ovt"), "not a template");
  // The second value holds two arguments, an unreadable file and a folder. The result must be 3
  // and not 1, because a gallery with nothing to compare is an error and not a search without a
  // match.
  for (const std::string& gallery : {dir_.string(), path("junk.ovt") + " " + dir_.string()}) {
    const ToolRun r = run("identify " + path("print.ovt1") + " " + gallery);
    EXPECT_EQ(r.exitCode, 3) << gallery << "\n" << r.output;
    EXPECT_TRUE(contains(r.output, "no entry can be used")) << r.output;
    EXPECT_FALSE(contains(r.output, "rank")) << r.output;
  }
  // Entries that cannot be read are listed in the JSON too.
  const ToolRun r = run("identify " + path("print.ovt1") + " " + dir_.string() + " " + path("junk.ovt") + " " +
                        path("print.ovt1") + " --json");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(contains(r.output, "\"unreadable\": [{\"file\": \"" + dir_.string() +
                                     "\", \"error\": \"is a folder, not a file\"}, {\"file\": \"" + path("junk.ovt") +
                                     "\", \"error\": \"neither an image the tool reads nor a template\"}]"))
      << r.output;
}

TEST_F(DactyraTool, JsonKeysAreSnakeCase) {
  make_print_and_template();
  make_eval_set();
  write_pgm(path("other.pgm"), dactyra::test::make_random_minutiae_print(360, 360, 100, 16, 80, 12));
  // The folder in the identify command is deliberate: it cannot be used as an entry, so the keys
  // of the unreadable list are checked as well.
  const std::string commands[] = {
      "extract " + path("print.pgm") + " " + path("other.pgm"),
      "convert " + path("print.ovt1") + " --format iso -o " + path("print.iso"),
      "info " + path("print.ovt1"),
      "verify " + path("print.pgm") + " " + path("other.pgm"),
      "identify " + path("print.pgm") + " " + path("other.pgm") + " " + path("set"),
      "eval " + path("set"),
      "draw " + path("print.pgm") + " -o " + path("print.png"),
      "draw --match " + path("print.pgm") + " " + path("other.pgm") + " -o " + path("match.png")};
  const std::regex key("\"([^\"]*)\":");
  // A part may start with a digit, which the threshold keys "20" and "35" of eval need.
  const std::regex snakeCase("[a-z0-9]+(_[a-z0-9]+)*");
  for (const std::string& command : commands) {
    const ToolRun r = run(command + " --json");
    // Code 1 is allowed because comparing two different prints correctly answers no match; 2 and
    // above are errors, whose output would hold no JSON worth checking.
    EXPECT_LE(r.exitCode, 1) << command << "\n" << r.output;
    int keys = 0;
    for (std::sregex_iterator it(r.output.begin(), r.output.end(), key), end; it != end; ++it, ++keys)
      EXPECT_TRUE(std::regex_match((*it)[1].str(), snakeCase))
          << command << ": key " << (*it)[1] << "\n" << r.output;
    // Guards the loop above, which would pass without checking anything if the output held no
    // keys.
    EXPECT_GT(keys, 1) << command << "\n" << r.output;
  }
}

TEST_F(DactyraTool, FvcImpressionsOfOneFingerMatch) {
  DACTYRA_REQUIRE_DATA(first, "fvc2002_db1_b/101_1.bmp");
  DACTYRA_REQUIRE_DATA(second, "fvc2002_db1_b/101_2.bmp");
  DACTYRA_REQUIRE_DATA(stranger, "fvc2002_db1_b/102_2.bmp");
  EXPECT_EQ(run("verify " + first + " " + second).exitCode, 0);
  EXPECT_EQ(run("verify " + first + " " + stranger).exitCode, 1);
}

TEST_F(DactyraTool, FvcCapturesEnrolledFiveTimesVerifyTheSixth) {
  DACTYRA_REQUIRE_DATA(first, "fvc2002_db1_b/101_1.bmp");
  // Cutting the file name off leaves the folder with its final slash, so the names of the other
  // impressions can be appended directly.
  const std::string folder = first.substr(0, first.size() - std::string("101_1.bmp").size());
  std::string captures;
  for (int i = 1; i <= 5; ++i) captures += folder + "101_" + std::to_string(i) + ".bmp ";
  const ToolRun r = run("enrol " + captures + "-o " + path("101.ovt1"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("5/5 " + folder + "101_5.bmp: fused (class "), std::string::npos) << r.output;
  // The sixth impression is not among the five enrolled, so the match shows that the fused
  // template generalises; the sixth impression of another finger must still be turned away.
  EXPECT_EQ(run("verify " + folder + "101_6.bmp " + path("101.ovt1")).exitCode, 0);
  EXPECT_EQ(run("verify " + folder + "102_6.bmp " + path("101.ovt1")).exitCode, 1);
}

}  // namespace
