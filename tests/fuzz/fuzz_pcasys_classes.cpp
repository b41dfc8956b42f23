// Classifier class files from outside: any text, any counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "extraction/pcasys/pcasys_files.h"

// Parses the same bytes as a class file once per expected count, aborting when a refusal leaves
// output behind or an accepted result is inconsistent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  for (int n : {0, 1, 3, 24300}) {
    std::istringstream in(file);
    std::vector<uint8_t> classes;
    std::vector<std::string> names;
    if (!pcasys::read_classes(in, "fuzz", n, &classes, &names)) {
      if (!classes.empty() || !names.empty()) std::abort();
      continue;
    }
    if (classes.size() != static_cast<size_t>(n) || names.empty() || names.size() > 255) std::abort();
    // Each class indexes names, so a value equal to names.size() is already out of range.
    for (uint8_t c : classes)
      if (c >= names.size()) std::abort();
  }
  return 0;
}
