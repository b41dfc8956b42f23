/*
 * Keeps process-wide counts of heap requests while a probe object is alive. The replaced operator
 * new forms go through allocate, which counts and may refuse a request, and the matching deletes
 * hand the block back to std::free. The counters belong to the process, not to a probe, so a
 * second live probe would reset the first one's figures.
 */
#include "AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> armed{false};
std::atomic<std::size_t> failFrom{static_cast<std::size_t>(-1)};
std::atomic<std::size_t> count{0};
std::atomic<std::size_t> bytes{0};
std::atomic<std::size_t> largest{0};
std::atomic<std::size_t> failures{0};

void* allocate(std::size_t n) noexcept {
  if (armed.load()) {
    ++count;
    bytes += n;
    std::size_t seen = largest.load();
    // A failed exchange reloads seen, so the loop also ends once another thread has stored a
    // larger value.
    while (n > seen && !largest.compare_exchange_weak(seen, n)) {
    }
    if (n >= failFrom.load()) {
      ++failures;
      return nullptr;
    }
  }
  // malloc(0) may return null, which callers would take for exhaustion, so an empty request asks
  // for one byte.
  return std::malloc(n ? n : 1);
}

void* allocate_or_throw(std::size_t n) {
  void* p = allocate(n);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

AllocationProbe::AllocationProbe(std::size_t failFromBytes) {
  count = 0;
  bytes = 0;
  largest = 0;
  failures = 0;
  failFrom = failFromBytes;
  // Armed last, so that no request is counted before the counters and the threshold are set.
  armed = true;
}

AllocationProbe::~AllocationProbe() { armed = false; }

std::size_t AllocationProbe::requests() const { return count.load(); }
std::size_t AllocationProbe::requestedBytes() const { return bytes.load(); }
std::size_t AllocationProbe::largestRequest() const { return largest.load(); }
std::size_t AllocationProbe::failedRequests() const { return failures.load(); }

void* operator new(std::size_t n) { return allocate_or_throw(n); }
void* operator new[](std::size_t n) { return allocate_or_throw(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
