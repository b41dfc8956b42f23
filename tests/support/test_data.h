#pragma once
// Locates the reference fingerprints (real images and records nobody on this
// project made). They live outside the repository; tests that need them skip
// when the folder is absent.
#include <optional>
#include <string>

namespace dactyra::test {

// Folder of reference data: $DACTYRA_DATA, else the configured default.
// Empty when neither exists.
std::optional<std::string> dataDir();

// Full path of a file below the data folder, or nullopt when it is missing.
std::optional<std::string> dataFile(const std::string& relative);

// Full path of a file below the source tree (fixtures, seed corpora).
std::string sourceFile(const std::string& relative);

}  // namespace dactyra::test

// Skips the current test when a reference file is missing; yields its path.
#define DACTYRA_REQUIRE_DATA(var, relative)                                  \
  std::string var;                                                           \
  do {                                                                       \
    auto found_ = ::dactyra::test::dataFile(relative);                       \
    if (!found_) GTEST_SKIP() << "reference data not present: " << relative; \
    var = *found_;                                                           \
  } while (0)
