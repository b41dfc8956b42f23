#pragma once
// Watches the test binary's global operator new: the number of requests, the
// bytes they ask for and the largest single one while armed, and an optional
// failure of every request of at least N bytes.
// Linking AllocationProbe.cpp replaces operator new and delete for the whole
// binary (shared libraries it loads included).
#include <cstddef>

class AllocationProbe {
 public:
  // Starts watching; requests of failFrom bytes or more fail while armed.
  explicit AllocationProbe(std::size_t failFrom = static_cast<std::size_t>(-1));
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;

  std::size_t requests() const;
  std::size_t requestedBytes() const;
  std::size_t largestRequest() const;
  std::size_t failedRequests() const;
};
