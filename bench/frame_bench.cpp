// The frame's own costs: building and deleting a context with the library's
// parts, one export call through the context lock, base64 of a typical
// template, and an arena allocation.
#include <benchmark/benchmark.h>

#include <vector>

#include "dactyra.h"
#include "frame/Base64.h"
#include "platform/OvMaquinaVirtualIT.h"

namespace {

class Library {
 public:
  Library() { OvInitialize(); }
  ~Library() { OvFinalize(); }
};

void BM_CreateAndDestroyContext(benchmark::State& state) {
  Library library;
  for (auto _ : state) {
    int context = -1;
    if (OvCreateContext(&context) != 0) state.SkipWithError("no context");
    OvDestroyContext(context);
  }
}
BENCHMARK(BM_CreateAndDestroyContext)->Unit(benchmark::kMillisecond);

void BM_ExportCallThroughTheContextLock(benchmark::State& state) {
  Library library;
  int threshold = 0, rotation = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OvGetVerifyParameters(&threshold, &rotation, 0));
  }
}
BENCHMARK(BM_ExportCallThroughTheContextLock);

// A format-1 template of about 60 minutiae is some 1.2 KiB.
void BM_Base64RoundTrip(benchmark::State& state) {
  std::vector<unsigned char> data(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131 + 7);
  std::vector<char> text(data.size() / 3 * 4 + 4);
  std::vector<unsigned char> back(data.size());
  for (auto _ : state) {
    int textSize = static_cast<int>(text.size());
    encodeBase64(data.data(), static_cast<int>(data.size()), text.data(), &textSize);
    int size = static_cast<int>(back.size());
    decodeBase64(text.data(), textSize, back.data(), &size);
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Base64RoundTrip)->Arg(1266)->Arg(64 * 1024);

void BM_ArenaAllocateAndFree(benchmark::State& state) {
  OvMaquinaVirtualIT mqv(256 * 1024);
  // A graph-sized arena: a few long-lived blocks ahead of the one that cycles.
  for (int i = 0; i < 8; ++i) mqv.alocaMemoria(4096);
  for (auto _ : state) {
    unsigned char* p = mqv.alocaMemoria(1024);
    benchmark::DoNotOptimize(p);
    mqv.liberaMemoria(p, 1024);
  }
}
BENCHMARK(BM_ArenaAllocateAndFree);

}  // namespace

BENCHMARK_MAIN();
