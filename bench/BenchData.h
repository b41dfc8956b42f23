#pragma once
// The reference data folder of the benchmarks: DACTYRA_DATA when set,
// otherwise the folder the build was configured with.
#include <cstdlib>
#include <string>

inline std::string data_dir() {
  const char* env = std::getenv("DACTYRA_DATA");
  return env != nullptr ? env : DACTYRA_DEFAULT_DATA_DIR;
}
