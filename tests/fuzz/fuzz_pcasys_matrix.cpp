// Classifier matrix files from outside: every header field may be hostile.
// A file that reads must also survive a write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <cstdio>

#include "extraction/pcasys/pcasys_files.h"

// Reads the bytes as a matrix at three fixed shapes, then at the shape their own header states,
// and sends that last result through a temporary file and back. Every parse gets a fresh stream,
// because reading moves the position.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  for (const auto& block : {std::pair{1, 1}, std::pair{2, 3}, std::pair{64, 64}}) {
    std::istringstream in(file);
    std::vector<float> values;
    pcasys::MatrixHeader header;
    if (!pcasys::read_matrix(in, "fuzz", block.first, block.second, &values, &header)) continue;
    if (values.size() != static_cast<size_t>(block.first) * block.second) std::abort();
  }
  std::istringstream in(file);
  pcasys::MatrixHeader header;
  // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the cap.
  if (!pcasys::read_matrix_header(in, "fuzz", &header) || header.rows * uint64_t{header.cols} > 4096) return 0;
  std::istringstream whole(file);
  std::vector<float> values;
  if (!pcasys::read_matrix(whole, "fuzz", static_cast<int>(header.rows), static_cast<int>(header.cols), &values,
                           nullptr))
    return 0;
  // The process id keeps fuzzers running side by side from overwriting each other's file.
  const std::string name = "/tmp/fuzz_pcasys_matrix_" + std::to_string(getpid());
  if (!pcasys::pcasys_matrix_write(name, static_cast<int>(header.rows), static_cast<int>(header.cols),
                                   values.data(), header.description))
    std::abort();
  std::vector<float> back;
  // No tolerance: the floats must come back equal, not merely close.
  if (!pcasys::pcasys_matrix_read(name, static_cast<int>(header.rows), static_cast<int>(header.cols), &back) ||
      back != values)
    std::abort();
  std::remove(name.c_str());
  return 0;
}
