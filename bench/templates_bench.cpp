// Template work per call: building the minutiae graph, reading records of the
// own formats (with their edges, and format 2 with its graph rebuilt), and a
// whole conversion.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "templates/MinutiaeGraphBuilder.h"
#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"
#include "templates/TemplateConversion.h"

namespace {

// n minutiae spread over a 500 x 500 frame the way a print's are.
std::unique_ptr<OvTemplate> spread(int n) {
  auto t = std::make_unique<OvTemplate>(nullptr);
  for (int i = 0; i < n; ++i) {
    TemplateMinutia m;
    // 197 shares no factor with 420, so x stays distinct for n up to 420 and addUniqueMinutia gets
    // no repeated position. Both coordinates fall in 40..459; i = 8 gives x = 40 + 1576 % 420 =
    // 356.
    m.x = static_cast<int16_t>(40 + (i * 197) % 420);
    m.y = static_cast<int16_t>(40 + (i * 131 + i / 7 * 17) % 420);
    m.type = static_cast<uint8_t>(1 + i % 2);
    m.angle = static_cast<int16_t>((i * 47) % 360);
    t->addUniqueMinutia(m);
  }
  t->buildGraph();
  return t;
}

std::vector<uint8_t> written(const OvTemplate& t, int id) {
  std::vector<uint8_t> b(1 << 16);
  int size = static_cast<int>(b.size());
  writeTemplateById(t, b.data(), &size, id);
  // Cut to the size written, because readers take the vector's size as the record length.
  b.resize(static_cast<size_t>(size));
  return b;
}

void BM_BuildGraph(benchmark::State& state) {
  auto t = spread(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // spread has already built a graph, so each pass replaces an existing one.
    buildMinutiaeGraph(*t, true, true, 8, 4);
    benchmark::DoNotOptimize(t->edgeCount());
  }
}
BENCHMARK(BM_BuildGraph)->Arg(40)->Arg(100)->Arg(255);

void BM_ReadRecord(benchmark::State& state) {
  // Argument 0 is the format and argument 1 the minutiae count. The temporary template lasts until
  // written returns its own bytes, so the loop times reading alone.
  const std::vector<uint8_t> record = written(*spread(static_cast<int>(state.range(1))),
                                              static_cast<int>(state.range(0)));
  OvTemplate t;
  for (auto _ : state) benchmark::DoNotOptimize(t.deserializa(record.data(), record.size()));
}
BENCHMARK(BM_ReadRecord)->Args({kFormat1, 40})->Args({kFormat1, 100})->Args({kFormat2, 40})
    ->Args({kFormat2, 100})->Args({kFormat3, 100})->Args({kFormatClassic, 100});

void BM_ConvertFormat1ToIso(benchmark::State& state) {
  const std::vector<uint8_t> record = written(*spread(40), kFormat1);
  std::vector<uint8_t> out(1 << 16);
  for (auto _ : state) {
    // In: capacity; out: bytes written. Without the reset, the second conversion would be offered
    // only the first one's length.
    int size = static_cast<int>(out.size());
    benchmark::DoNotOptimize(convertTemplateBuffer(record.data(), out.data(), &size, kFormatIso));
  }
}
BENCHMARK(BM_ConvertFormat1ToIso);

}  // namespace

BENCHMARK_MAIN();
