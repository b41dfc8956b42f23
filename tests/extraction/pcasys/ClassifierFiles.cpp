/*
 * Gives each test a private folder and fills it with classifier data files in which all numbers
 * are one value, so the expected answer is known beforehand. A TempFolder must outlive the use of
 * the files written under its prefix, because its destructor deletes them.
 */
#include "ClassifierFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <sstream>

#include "extraction/pcasys/pcasys_files.h"
#include "extraction/pcasys/pcasys_stages.h"

namespace dactyra::test {

TempFolder::TempFolder() {
  // The process id separates test programs running at once and the counter separates objects
  // within one, as in pcasys_4242_0 and pcasys_4242_1.
  static std::atomic<int> made{0};
  const std::string dir = ::testing::TempDir() + "pcasys_" + std::to_string(getpid()) + "_" +
                          std::to_string(made++);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  prefix_ = dir + "/";
}

TempFolder::~TempFolder() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(prefix_, ignored);
}

void write_data_set(const std::string& prefix, const DataSet& set) {
  const std::vector<float> transform(static_cast<size_t>(set.transformRows) * set.transformCols, set.value);
  const std::vector<float> prototypes(static_cast<size_t>(set.prototypeRows) * set.prototypeCols, set.value);
  const std::vector<uint8_t> classes(static_cast<size_t>(set.classCount), set.cls);
  // A failed ASSERT returns from this helper only: the later files are not written, but the caller
  // runs on.
  ASSERT_TRUE(pcasys::pcasys_matrix_write(prefix + "pnn_tmat.bin", set.transformRows, set.transformCols,
                                          transform.data(), std::string("test data; ") + pcasys::kFeatureVersion));
  ASSERT_TRUE(pcasys::pcasys_matrix_write(prefix + "profvs.bin", set.prototypeRows, set.prototypeCols,
                                          prototypes.data(), "test data"));
  ASSERT_TRUE(pcasys::pcasys_classes_write(prefix + "procls.asc", set.names, classes.data(), set.classCount));
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace dactyra::test
