// The folders of src/ depend on each other one way. This test reads the
// #include lines of every source file and fails on any that points to a
// folder on the same or a higher layer, on a folder that has no layer, and on
// a header named without its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/test_data.h"

namespace {

namespace fs = std::filesystem;

// Every folder of src/ with its layer, lowest first. A file may include the
// headers of its own folder (subfolders included) and of folders on lower
// layers. frame, holding the exports and the contexts, is the one place where
// the subsystems meet.
const std::map<std::string, int> kLayers = {
    {"platform", 0},    // stand-ins for the operating system: files, memory, bitmaps, loader
    {"templates", 1},   // the template model, its formats and geometry
    {"extraction", 2},  // images to templates
    {"matching", 2},    // templates to scores
    {"enrolment", 3},   // several captures fused into one template
    {"acquisition", 4}, // capture sources and bitmap files
    {"display", 4},     // templates and matches drawn over images
    {"frame", 5},       // exports, contexts, the composition root
};

bool isSource(const fs::path& p) {
  static const std::vector<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp", ".inc"};
  for (const std::string& e : kExtensions)
    if (p.extension() == e) return true;
  return false;
}

// "What is wrong" lines for one file of `folder`.
std::vector<std::string> wrongIncludes(const fs::path& file, const std::string& folder,
                                       const fs::path& publicHeaders) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
  std::vector<std::string> wrong;
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch m;
    if (!std::regex_search(line, m, kInclude)) continue;
    const std::string target = m[1];
    const bool quoted = line.find('"') != std::string::npos;
    const std::string where = file.string() + ":" + std::to_string(number) + " includes " + target;
    const size_t slash = target.find('/');
    if (slash == std::string::npos) {
      if (quoted && !fs::exists(publicHeaders / target))
        wrong.push_back(where + ": a header of src/ is named with its folder");
      continue;
    }
    const std::string to = target.substr(0, slash);
    const auto layer = kLayers.find(to);
    if (layer == kLayers.end()) {
      if (quoted) wrong.push_back(where + ": " + to + " is no folder of src/ with a layer");
      continue;
    }
    if (to != folder && layer->second >= kLayers.at(folder))
      wrong.push_back(where + ": " + folder + " may not depend on " + to);
  }
  return wrong;
}

TEST(IncludeDirection, EveryIncludePointsToItsOwnFolderOrALowerLayer) {
  const fs::path src = dactyra::test::sourceFile("src");
  const fs::path publicHeaders = dactyra::test::sourceFile("include");
  ASSERT_TRUE(fs::is_directory(src)) << src;
  std::vector<std::string> wrong;
  int files = 0;
  for (const fs::directory_entry& top : fs::directory_iterator(src)) {
    if (!top.is_directory()) continue;
    const std::string folder = top.path().filename().string();
    if (!kLayers.count(folder)) {
      wrong.push_back("src/" + folder + " has no layer in this test's table");
      continue;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top.path())) {
      if (!entry.is_regular_file() || !isSource(entry.path())) continue;
      ++files;
      for (std::string& w : wrongIncludes(entry.path(), folder, publicHeaders))
        wrong.push_back(std::move(w));
    }
  }
  EXPECT_GT(files, 100);  // the walk found the tree
  std::string report;
  for (const std::string& w : wrong) report += w + "\n";
  EXPECT_TRUE(wrong.empty()) << report;
}

}  // namespace
