// ISO/IEC 19794-2 and ANSI INCITS 378 records: writing a template and reading
// it back through the registry walk (edges from the segment list).
#include <benchmark/benchmark.h>

#include <vector>

#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

namespace {

// 60 ridge endings and bifurcations on a grid with 150 edges, as extraction
// leaves a typical print.
std::unique_ptr<OvTemplate> typical_template() {
  TemplateLimits limits{500, 500, 100, 1000};
  auto tpl = std::make_unique<OvTemplate>(&limits);
  std::vector<TemplateMinutia> minutiae(60);
  // Ten columns by six rows: the last minutia, i = 59, lands at x = 40 + 45 * 9 = 445, y = 40 + 60
  // * 5 = 340, inside the 500 frame. Multiples of 3 become bifurcations, 20 in all.
  for (int i = 0; i < 60; ++i) {
    minutiae[i].x = static_cast<int16_t>(40 + 45 * (i % 10));
    minutiae[i].y = static_cast<int16_t>(40 + 60 * (i / 10));
    minutiae[i].type = i % 3 ? kRidgeEnding : kBifurcation;
    minutiae[i].angle = static_cast<int16_t>((37 * i) % 360);
  }
  std::vector<TemplateEdge> edges(150);
  // Each round of 60 edges joins minutiae one step further apart, so no edge repeats or loops: e =
  // 59 joins 59 to 0, e = 149 joins 29 to 32.
  for (int e = 0; e < 150; ++e) {
    edges[e].a = static_cast<uint16_t>(e % 60);
    edges[e].b = static_cast<uint16_t>((e % 60 + 1 + e / 60) % 60);
  }
  tpl->setFromArrays(minutiae.data(), edges.data(), 60, 150);
  // Works by edge index on the template, so the arrays must have been loaded first.
  for (int e = 0; e < 150; ++e) tpl->computeEdgeGeometry(e);
  tpl->setQuality(70);
  return tpl;
}

void write_record(benchmark::State& state, int formatId) {
  const auto tpl = typical_template();
  std::vector<uint8_t> out(1 << 16);
  for (auto _ : state) {
    // The call replaces the capacity with the size written, so it is reset each time; otherwise
    // the next pass would see a buffer only as large as the last record.
    int size = static_cast<int>(out.size());
    benchmark::DoNotOptimize(writeTemplateById(*tpl, out.data(), &size, formatId));
  }
}

void read_record(benchmark::State& state, int formatId) {
  const auto tpl = typical_template();
  std::vector<uint8_t> record(1 << 16);
  int size = static_cast<int>(record.size());
  writeTemplateById(*tpl, record.data(), &size, formatId);
  // One template takes every read, so passes after the first load over a filled one.
  OvTemplate back;
  for (auto _ : state)
    benchmark::DoNotOptimize(back.deserializa(record.data(), static_cast<size_t>(size)));
}

void BM_WriteIso(benchmark::State& state) { write_record(state, kFormatIso); }
void BM_WriteAnsi(benchmark::State& state) { write_record(state, kFormatAnsi); }
void BM_ReadIso(benchmark::State& state) { read_record(state, kFormatIso); }
void BM_ReadAnsi(benchmark::State& state) { read_record(state, kFormatAnsi); }

BENCHMARK(BM_WriteIso);
BENCHMARK(BM_WriteAnsi);
BENCHMARK(BM_ReadIso);
BENCHMARK(BM_ReadAnsi);

}  // namespace

BENCHMARK_MAIN();
