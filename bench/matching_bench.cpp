// Matching figures: preparation, one candidate (impostor and genuine) at 30,
// 60 and 100 minutiae, candidate parsing against matching alone, verification,
// 1:N identification with one comparison engine per thread, and the bytes one
// engine holds. Candidates are synthetic format 1 records (and ISO records
// with their graph block), read exactly as OvIdentify reads them. A last run
// times verifications with the ridge refinement on, which no record of the
// library asks for, on traced FVC2002 DB1 prints written as format 3, and
// counts what each one allocates.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AllocationProbe.h"
#include "acquisition/BitmapCodec.h"
#include "extraction/OvModuleExtract.h"
#include "frame/DactyraContext.h"
#include "matching/OvIdentificadorV1.h"
#include "matching/OvSessaoComparacao.h"
#include "matching/OvVerificaLog.h"
#include "platform/OvMaquinaVirtualIT.h"
#include "support/SyntheticFinger.h"
#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"
#include "BenchData.h"

namespace {

using dactyra::test::Finger;
using dactyra::test::Impression;
using dactyra::test::KitRandom;
using Record = std::vector<uint8_t>;

const TemplateLimits kContextLimits{500, 500, 100, 1000};

std::unique_ptr<OvSessaoComparacao> context_engine() {
  ParametrosComparacao identify = ParametrosComparacao::identificationDefaults();
  identify.p4 = 35;
  ParametrosComparacao verify = ParametrosComparacao::verificationDefaults();
  verify.p4 = 20;
  return std::make_unique<OvSessaoComparacao>(&identify, &verify, &kContextLimits, 256);
}

Impression distorted(KitRandom& random) {
  Impression how;
  how.rotation = random.uniform(-20, 20);
  how.tx = random.uniform(-25, 25);
  how.ty = random.uniform(-25, 25);
  how.distortion = 4;
  how.visibleShift = 30;
  return how;
}

// A probe, its mate and `strangers` impostor candidates, all of `minutiae` minutiae.
struct Gallery {
  Record probe, mate;
  std::vector<Record> strangers;
};

Gallery make_gallery(int minutiae, int strangers, uint64_t seed) {
  KitRandom random(seed);
  const Finger finger = dactyra::test::make_finger(seed, minutiae);
  Gallery g;
  g.probe = dactyra::test::format_one_record(
      dactyra::test::make_impression(finger, distorted(random), seed + 1));
  g.mate = dactyra::test::format_one_record(
      dactyra::test::make_impression(finger, distorted(random), seed + 2));
  for (int i = 0; i < strangers; ++i) {
    const Finger other = dactyra::test::make_finger(seed + 100 + i, minutiae);
    g.strangers.push_back(dactyra::test::format_one_record(
        dactyra::test::make_impression(other, distorted(random), seed + 5000 + i)));
  }
  return g;
}

Record iso_record(const Record& formatOne) {
  const TemplateLimits frame = dactyra::test::kit_frame();
  OvTemplate t(&frame);
  dactyra::test::read_record(formatOne, t);
  Record out(65536);
  int size = static_cast<int>(out.size());
  writeTemplateById(t, out.data(), &size, kFormatIso);
  out.resize(size);
  return out;
}

void BM_Prepare(benchmark::State& state) {
  const Gallery g = make_gallery(static_cast<int>(state.range(0)), 0, 11);
  auto engine = context_engine();
  for (auto _ : state) benchmark::DoNotOptimize(engine->preparaIdentificacao(g.probe.data()));
}
BENCHMARK(BM_Prepare)->Arg(40);

void BM_IdentifyImpostor(benchmark::State& state) {
  const Gallery g = make_gallery(static_cast<int>(state.range(0)), 64, 21);
  auto engine = context_engine();
  engine->preparaIdentificacao(g.probe.data());
  size_t i = 0;
  int score = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine->identifica(g.strangers[i].data(), &score));
    i = (i + 1) % g.strangers.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdentifyImpostor)->Arg(30)->Arg(40)->Arg(60)->Arg(100);

void BM_IdentifyGenuine(benchmark::State& state) {
  const Gallery g = make_gallery(static_cast<int>(state.range(0)), 0, 31);
  auto engine = context_engine();
  engine->preparaIdentificacao(g.probe.data());
  int score = 0;
  for (auto _ : state) benchmark::DoNotOptimize(engine->identifica(g.mate.data(), &score));
  state.counters["score"] = score;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdentifyGenuine)->Arg(30)->Arg(60)->Arg(100);

// Reading a candidate alone: format 1 recomputes each edge's geometry; ISO
// carries the graph in its extended data block.
void BM_ParseCandidate(benchmark::State& state) {
  const Gallery g = make_gallery(40, 64, 41);
  std::vector<Record> records = g.strangers;
  if (state.range(0) == kFormatIso)
    for (Record& r : records) r = iso_record(r);
  const TemplateLimits limits = kContextLimits;
  OvTemplate candidate(&limits);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(candidate.deserializa(records[i].data()));
    i = (i + 1) % records.size();
  }
  state.SetLabel(state.range(0) == kFormatIso ? "ISO with graph block" : "format 1");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseCandidate)->Arg(kFormat1)->Arg(kFormatIso);

// Matching alone, on candidates read beforehand.
void BM_MatchOnly(benchmark::State& state) {
  const Gallery g = make_gallery(40, 64, 41);
  const TemplateLimits limits = kContextLimits;
  OvTemplate probe(&limits);
  dactyra::test::read_record(g.probe, probe);
  std::vector<std::unique_ptr<OvTemplate>> candidates;
  for (const Record& r : g.strangers) {
    candidates.push_back(std::make_unique<OvTemplate>(&limits));
    dactyra::test::read_record(r, *candidates.back());
  }
  OvMaquinaVirtualIT platform(262144);
  OvIdentificadorV1 matcher(&platform, nullptr, ParametrosComparacao::identificationDefaults(),
                            limits);
  matcher.preparaTemplate(probe, 180, false);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(matcher.identificaImpressaoUnica(probe, *candidates[i], 180));
    i = (i + 1) % candidates.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchOnly);

void BM_Verify(benchmark::State& state) {
  const Gallery g = make_gallery(40, 1, 51);
  auto engine = context_engine();
  const Record& reference = state.range(0) ? g.mate : g.strangers[0];
  int score = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(engine->verifica(g.probe.data(), reference.data(), &score));
  state.SetLabel(state.range(0) ? "genuine" : "impostor");
}
BENCHMARK(BM_Verify)->Arg(0)->Arg(1);

// 1:N with one engine per thread, as a host runs one context per thread.
const Gallery& shared_gallery() {
  static const Gallery g = make_gallery(40, 256, 61);
  return g;
}

void BM_IdentifyOneToN(benchmark::State& state) {
  const Gallery& g = shared_gallery();
  auto engine = context_engine();
  engine->preparaIdentificacao(g.probe.data());
  size_t i = static_cast<size_t>(state.thread_index()) * 37;
  int score = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine->identifica(g.strangers[i % g.strangers.size()].data(), &score));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdentifyOneToN)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

// Heap bytes one engine holds with the context's limits (the arena included).
void BM_BytesPerEngine(benchmark::State& state) {
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    auto engine = context_engine();
    const size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
    state.counters["bytes"] = static_cast<double>(after - before);
    benchmark::DoNotOptimize(engine.get());
  }
}
BENCHMARK(BM_BytesPerEngine)->Iterations(1);

// ---- Ridge refinement ------------------------------------------------------

// The 80 impressions of FVC2002 DB1 B traced and written as format 3, which
// carries their polylines, finger by finger; empty without the data folder.
const std::vector<Record>& traced_prints() {
  static const std::vector<Record> records = [] {
    std::vector<Record> out;
    ExtractParams params = DactyraContext::contextExtractParams();
    params.traceRidges = 1;
    OvModuleExtract module(&params, nullptr);
    for (int finger = 101; finger <= 110; ++finger)
      for (int take = 1; take <= 8; ++take) {
        std::ifstream in(data_dir() + "/fvc2002_db1_b/" + std::to_string(finger) + "_" +
                             std::to_string(take) + ".bmp",
                         std::ios::binary);
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        float dpiX = 0, dpiY = 0;
        if (!in || bmp_load_grey(in, &pixels, &width, &height, &dpiX, &dpiY) != 0) return std::vector<Record>{};
        const int extracted = module.extract(RawImage{pixels, width, height, 500, 500});
        bmp_free(pixels);
        Record record(1 << 18);
        int size = static_cast<int>(record.size());
        if (extracted != 1 || module.exportTemplate(record.data(), &size, kFormat3) != 1)
          return std::vector<Record>{};
        record.resize(static_cast<size_t>(size));
        out.push_back(std::move(record));
      }
    return out;
  }();
  return records;
}

// One verification refined whatever its score: from the matched minutiae
// (p0 = 1, the genuine pairs: impression 1 of each finger against 2..8) or
// from every minutia pair of two impressions (p1 = 255, up to 1024
// candidates; the first two impressions of each finger). The threshold is
// out of reach, so every comparison is refined.
void BM_RefinedVerify(benchmark::State& state) {
  const std::vector<Record>& prints = traced_prints();
  if (prints.empty()) {
    state.SkipWithError("reference images not present");
    return;
  }
  const bool allPairs = state.range(0) == 1;
  ParametrosComparacao verify = ParametrosComparacao::verificationDefaults();
  verify.setThreshold(100000);
  (allPairs ? verify.p1 : verify.p0) = allPairs ? 255 : 1;
  OvSessaoComparacao engine(nullptr, &verify, &kContextLimits, 256);
  std::vector<std::pair<const Record*, const Record*>> pairs;
  for (size_t finger = 0; finger < 10; ++finger)
    for (size_t take = 1; take < (allPairs ? 2u : 8u); ++take)
      pairs.emplace_back(&prints[finger * 8], &prints[finger * 8 + take]);

  int score = 0;
  engine.verifica(pairs[0].first->data(), pairs[0].second->data(), &score);  // makes the ridge map
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.verifica(pairs[i].first->data(), pairs[i].second->data(), &score));
    i = (i + 1) % pairs.size();
  }
  // What one comparison asks of the heap, and what the refinement sees.
  double bonus = 0, candidates = 0;
  size_t bytes = 0, requests = 0, largest = 0;
  for (const auto& [probe, reference] : pairs) {
    AllocationProbe heap;
    engine.verifica(probe->data(), reference->data(), &score);
    bytes += heap.requestedBytes();
    requests += heap.requests();
    largest = std::max(largest, heap.largestRequest());
    bonus += engine.ridgeBonus();
    candidates += allPairs ? std::min(1024, engine.probe().minutiaCount() * engine.candidate().minutiaCount())
                           : engine.verifyLog().matchedMinutiae;
  }
  const double n = static_cast<double>(pairs.size());
  state.counters["heap_kB"] = static_cast<double>(bytes) / n / 1000;
  state.counters["heap_requests"] = static_cast<double>(requests) / n;
  state.counters["largest_kB"] = static_cast<double>(largest) / 1000;
  state.counters["candidates"] = candidates / n;
  state.counters["bonus"] = bonus / n;
  state.SetLabel(allPairs ? "every minutia pair" : "matched minutiae");
}
BENCHMARK(BM_RefinedVerify)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
