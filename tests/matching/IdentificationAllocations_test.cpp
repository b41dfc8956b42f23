// An engine allocates what it needs once: identifying a candidate, mate or
// stranger, asks the heap for nothing. The binary counts every global
// operator new, the non-throwing ones included (the aligned forms, which only
// the platform arena uses, are left to the library).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "SyntheticFinger.h"
#include "matching/OvSessaoComparacao.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
  return operator new(n, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace dactyra::test {
namespace {

TEST(IdentificationAllocations, NonePerCandidate) {
  const TemplateLimits limits{500, 500, 100, 1000};
  const Finger finger = make_finger(41, 40);
  Impression turned;
  turned.rotation = 10;
  turned.tx = 8;
  const std::vector<uint8_t> probe = format_one_record(make_impression(finger, {}, 42));
  const std::vector<std::vector<uint8_t>> candidates = {
      format_one_record(make_impression(finger, turned, 43)),
      format_one_record(make_impression(make_finger(44, 40), {}, 45)),
      format_one_record(make_impression(make_finger(46, 60), turned, 47))};

  OvSessaoComparacao engine(nullptr, nullptr, &limits, 256);
  ASSERT_EQ(engine.preparaIdentificacao(probe.data()), 1);
  int score = 0;
  for (const auto& c : candidates) engine.identifica(c.data(), &score);  // first use settles

  const long before = allocations.load();
  int mateScore = 0;
  for (int round = 0; round < 3; ++round) {
    for (const auto& c : candidates) {
      EXPECT_GE(engine.identifica(c.data(), &score), 0);
      if (&c == &candidates[0]) mateScore = score;
    }
  }
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_GE(mateScore, engine.identifyParams().p4);  // the comparisons did real work
}

}  // namespace
}  // namespace dactyra::test
