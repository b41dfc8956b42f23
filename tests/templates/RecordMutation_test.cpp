// Bounded mutation of every golden record: truncated and byte-mutated copies
// in heap buffers of exactly their length are read with that length. Under
// AddressSanitizer any read past a buffer is a report; every read must return,
// leave a template the matcher can take, and allocate no block above the cap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>

#include "TemplateFixtures.h"
#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's allocator interface.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));
#endif

namespace {

// Largest single allocation seen while a read runs.
std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};
constexpr size_t kAllocationCap = 4u << 20;

void note_allocation(size_t n) {
  if (!watching.load(std::memory_order_relaxed)) return;
  size_t seen = largest.load(std::memory_order_relaxed);
  while (n > seen && !largest.compare_exchange_weak(seen, n)) {
  }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns the allocator; it reports every block to these hooks.
namespace {
void on_malloc(const volatile void*, size_t n) { note_allocation(n); }
void on_free(const volatile void*) {}
const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
}  // namespace
#else
// The replacement pair is malloc and free throughout.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  note_allocation(n);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace {

using fixtures::hex;

std::vector<std::vector<uint8_t>> goldens() {
  auto t = fixtures::golden();
  const PolylinePoint pts[] = {{1, 2}, {3, 4}, {5, 6}};
  const PolylineRange ranges[] = {{0, 2}, {3, 2}};
  t->setPolylines(pts, 3, ranges, 2);
  std::vector<std::vector<uint8_t>> out;
  for (int id : {kFormat1, kFormat2, kFormat3, kFormatClassic}) out.push_back(fixtures::write(*t, id));
  out.push_back(hex(
      "46 4d 52 00 20 32 30 00 00 00 00 40 00 00 01 f4 01 f4 00 c5 00 c5 01 00 00 00 50 02 40 64"
      " 00 c8 80 00 80 96 00 dc c0 00 00 16 00 02 00 0a 01 00 fa 00 fa 00 10 01 00 0c 53 45 47 00"
      " 01 00 00 01"));
  out.push_back(hex(
      "46 4d 52 00 20 32 30 00 00 3e 00 00 00 00 00 00 01 f4 01 f4 00 c5 00 c5 01 00 00 00 50 03"
      " 40 64 00 c8 5a 00 80 96 00 dc 87 00 40 fa 00 fa 5a 00 00 0c 10 01 00 0c 53 45 47 00 01 00"
      " 00 01"));
  return out;
}

// What the matcher relies on after any successful read.
void expect_usable(const OvTemplate& t) {
  for (int e = 0; e < t.edgeCount(); ++e) {
    const TemplateEdge& g = t.edge(e);
    ASSERT_LT(g.a, t.minutiaCount());
    ASSERT_LT(g.b, t.minutiaCount());
    ASSERT_LE(g.flag, 63);
    ASSERT_GE(g.length, 0);
    ASSERT_TRUE(g.angle >= 0 && g.angle <= 179);
    if (e > 0) {
      ASSERT_LE(t.edge(e - 1).length, g.length);
    }
  }
  for (int i = 0; i < t.polylineCount(); ++i) {
    const PolylineRange& r = t.polylineRanges()[i];
    ASSERT_TRUE(r.last == r.first - 1 || (r.first >= 0 && r.last < t.polylinePointCount()));
  }
  ASSERT_LE(t.minutiaCount(), t.limits().maxMinutiae);
}

class Reader {
 public:
  Reader() : engine_(&engineLimits_) {}
  // Reads a copy of the bytes held in a heap block of exactly their length.
  void read(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() == 0 ? 1 : bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    for (OvTemplate* t : {&conversion_, &engine_}) {
      watching = true;
      const uint8_t* end = t->deserializa(exact.get(), bytes.size());
      watching = false;
      ++reads;
      if (end == nullptr) continue;
      ++accepted;
      ASSERT_LE(end, exact.get() + bytes.size());
      expect_usable(*t);
      for (int id : {kFormat1, kFormat2, kFormat3, kFormatClassic, kFormatIso, kFormatAnsi}) {
        int size = static_cast<int>(out_.size());
        writeTemplateById(*t, out_.data(), &size, id);
      }
    }
  }
  int reads = 0;
  int accepted = 0;

 private:
  TemplateLimits engineLimits_{500, 500, 100, 1000};
  OvTemplate conversion_;
  OvTemplate engine_;
  std::vector<uint8_t> out_ = std::vector<uint8_t>(1 << 16);
};

}  // namespace

TEST(RecordMutation, TruncatedAndMutatedGoldenRecords) {
  std::mt19937 random(20261230);
  Reader reader;
  const uint8_t values[] = {0x00, 0x01, 0x02, 0x03, 0x7F, 0x80, 0xFE, 0xFF};
  for (const std::vector<uint8_t>& golden : goldens()) {
    ASSERT_FALSE(golden.empty());
    for (size_t len = 0; len <= golden.size(); ++len)
      reader.read(std::vector<uint8_t>(golden.begin(), golden.begin() + static_cast<long>(len)));
    for (size_t at = 0; at < golden.size(); ++at) {
      for (uint8_t v : values) {
        std::vector<uint8_t> b = golden;
        b[at] = v;
        reader.read(b);
      }
    }
    for (int round = 0; round < 3000; ++round) {
      std::vector<uint8_t> b = golden;
      const int flips = 1 + static_cast<int>(random() % 4);
      for (int f = 0; f < flips; ++f) b[random() % b.size()] = static_cast<uint8_t>(random());
      if (random() % 3 == 0) b.resize(random() % (b.size() + 1));
      reader.read(b);
    }
  }
  EXPECT_GT(reader.reads, 40000);
  EXPECT_GT(reader.accepted, 1000);  // many mutants are still records
  EXPECT_LE(largest.load(), kAllocationCap);
  std::printf("%d reads, %d accepted, largest allocation %zu bytes (cap %zu)\n", reader.reads,
              reader.accepted, largest.load(), kAllocationCap);
}
