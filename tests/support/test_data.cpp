/*
 * Builds test file paths from environment variables, read afresh on each call, with compile-time
 * macros as fallback.
 */
#include "test_data.h"

#include <cstdlib>
#include <filesystem>

namespace dactyra::test {

std::optional<std::string> dataDir() {
  const char* env = std::getenv("DACTYRA_DATA");
  // A variable set to an empty string counts as unset.
  std::string dir = env && *env ? env : DACTYRA_DEFAULT_DATA_DIR;
  std::error_code ec;
  // Passing ec makes a failed query yield nullopt instead of throwing.
  if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
  return dir;
}

std::optional<std::string> dataFile(const std::string& relative) {
  auto dir = dataDir();
  if (!dir) return std::nullopt;
  std::string path = *dir + "/" + relative;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  return path;
}

std::string sourceFile(const std::string& relative) {
  const char* env = std::getenv("DACTYRA_SOURCE_DIR");
  // Existence is not checked here, unlike in dataFile.
  return std::string(env && *env ? env : DACTYRA_SOURCE_DIR) + "/" + relative;
}

}  // namespace dactyra::test
