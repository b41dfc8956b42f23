// Speed of OvExtract end to end through the exports: one image per
// iteration, cycling through the 80 images of FVC2002 DB1 (388 x 374,
// 500 dpi) or DB2 (296 x 560 at 569 dpi, so resampled first). Per-image
// times are collected so the median can be reported next to the mean. The
// threaded run extracts on 8 contexts from 8 threads at once; its rate
// against 8 times the one-thread rate is the scaling. The optional stages,
// which contexts leave off, are timed on a module with the contexts'
// settings: extraction without and with the frequency-domain enhancement or
// ridge tracing, and the enhancement alone on the working images; a last run
// measures the heap a traced template's ridge data holds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

#include "acquisition/BitmapCodec.h"
#include "dactyra.h"
#include "extraction/OvModuleExtract.h"
#include "extraction/WorkingImage.h"
#include "extraction/enhance/fft_enhance.h"
#include "frame/DactyraContext.h"
#include "BenchData.h"

namespace {

struct Image {
  int width = 0, height = 0, dpi = 500;
  std::vector<unsigned char> pixels;
};

std::vector<Image> load_set(const std::string& set) {
  std::vector<Image> out;
  for (int finger = 101; finger <= 110; ++finger)
    for (int take = 1; take <= 8; ++take) {
      std::ifstream in(data_dir() + "/" + set + "/" + std::to_string(finger) + "_" + std::to_string(take) + ".bmp",
                       std::ios::binary);
      unsigned char* pixels = nullptr;
      float dpiX = 0, dpiY = 0;
      Image image;
      if (!in || bmp_load_grey(in, &pixels, &image.width, &image.height, &dpiX, &dpiY) != 0) continue;
      image.pixels.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height);
      bmp_free(pixels);
      if (dpiX > 0) image.dpi = static_cast<int>(dpiX + 0.5f);
      out.push_back(std::move(image));
    }
  return out;
}

const std::vector<Image>& images(int set) {
  static const std::vector<Image> db1 = load_set("fvc2002_db1_b");
  static const std::vector<Image> db2 = load_set("fvc2002_db2_b");
  return set == 1 ? db1 : db2;
}

// The library stays initialised for the whole run; contexts 1.. are made on
// first use.
std::vector<int> contexts(int count) {
  static const bool initialised = OvInitialize() == 0;
  static std::vector<int> made = {0};
  (void)initialised;
  while (static_cast<int>(made.size()) < count) {
    int context = -1;
    if (OvCreateContext(&context) != 0) break;
    made.push_back(context);
  }
  return made;
}

int extract(const Image& image, int context) {
  std::vector<unsigned char> templ(16384);
  int size = static_cast<int>(templ.size());
  return OvExtract(image.pixels.data(), image.width, image.height, image.dpi, templ.data(), &size, context);
}

double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_OvExtract(benchmark::State& state) {
  const auto& set = images(static_cast<int>(state.range(0)));
  if (set.empty()) {
    state.SkipWithError("reference images not present");
    return;
  }
  const int context = contexts(1)[0];
  std::vector<double> ms;
  size_t i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(extract(set[i++ % set.size()], context));
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["median_ms"] = median(ms);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OvExtract)->Arg(1)->Arg(2)->ArgName("db")->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Every iteration extracts each DB1 image `threads` times, on `threads`
// contexts from as many threads; each thread takes the next image from a
// shared counter, as a host spreading a batch over its contexts would, so a
// thread on a slower processor does not hold the others up.
void BM_OvExtractThreads(benchmark::State& state) {
  const auto& set = images(1);
  if (set.empty()) {
    state.SkipWithError("reference images not present");
    return;
  }
  const int threads = static_cast<int>(state.range(0));
  const std::vector<int> ctx = contexts(threads);
  if (static_cast<int>(ctx.size()) < threads) {
    state.SkipWithError("not enough contexts");
    return;
  }
  std::vector<double> cpuSeconds(threads, 0.0);
  std::vector<long> waits(threads, 0), preemptions(threads, 0);
  const size_t batch = set.size() * static_cast<size_t>(threads);
  for (auto _ : state) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        const double start = thread_cpu_seconds();
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        for (size_t i; (i = next++) < batch;) benchmark::DoNotOptimize(extract(set[i % set.size()], ctx[t]));
        getrusage(RUSAGE_THREAD, &after);
        cpuSeconds[t] += thread_cpu_seconds() - start;
        waits[t] += after.ru_nvcsw - before.ru_nvcsw;
        preemptions[t] += after.ru_nivcsw - before.ru_nivcsw;
      });
    for (auto& w : workers) w.join();
  }
  const int64_t extracted = state.iterations() * threads * static_cast<int64_t>(set.size());
  state.SetItemsProcessed(extracted);
  // Processor time per image: equal in both runs when the contexts do not
  // wait for each other, whatever the machine's load does to the wall time.
  double cpu = 0;
  for (double s : cpuSeconds) cpu += s;
  state.counters["cpu_ms_per_image"] = cpu * 1000 / static_cast<double>(extracted);
  // A thread that blocks (on a lock, say) gives up its processor: voluntary
  // switches. One taken off for another runnable thread is preempted.
  long waited = 0, preempted = 0;
  for (int t = 0; t < threads; ++t) {
    waited += waits[t];
    preempted += preemptions[t];
  }
  state.counters["waits_per_image"] = static_cast<double>(waited) / static_cast<double>(extracted);
  state.counters["preemptions_per_image"] = static_cast<double>(preempted) / static_cast<double>(extracted);
}
BENCHMARK(BM_OvExtractThreads)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Extraction on one module with the contexts' settings, optional stages on
// as asked.
void BM_ModuleExtract(benchmark::State& state) {
  const auto& set = images(static_cast<int>(state.range(0)));
  if (set.empty()) {
    state.SkipWithError("reference images not present");
    return;
  }
  ExtractParams params = DactyraContext::contextExtractParams();
  params.fftEnhance = static_cast<uint8_t>(state.range(1));
  params.traceRidges = static_cast<uint8_t>(state.range(2));
  OvModuleExtract module(&params, nullptr);
  std::vector<double> ms;
  size_t i = 0;
  for (auto _ : state) {
    const Image& image = set[i++ % set.size()];
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(
        module.extract(RawImage{image.pixels.data(), image.width, image.height, image.dpi, image.dpi}));
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["median_ms"] = median(ms);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModuleExtract)
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({1, 0, 1})
    ->Args({2, 0, 0})
    ->Args({2, 1, 0})
    ->Args({2, 0, 1})
    ->ArgNames({"db", "enhance", "trace"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// The enhancement alone, on copies of the working images the pipeline
// hands it (500 dpi, cut to the 500 x 500 frame).
void BM_Enhance(benchmark::State& state) {
  const auto& set = images(static_cast<int>(state.range(0)));
  if (set.empty()) {
    state.SkipWithError("reference images not present");
    return;
  }
  std::vector<WorkingImage> work(set.size());
  for (size_t i = 0; i < set.size(); ++i)
    work[i].load(set[i].pixels.data(), set[i].width, set[i].height, set[i].dpi, set[i].dpi, 500, 500);
  std::vector<unsigned char> copy;
  std::vector<double> ms;
  size_t i = 0;
  for (auto _ : state) {
    const WorkingImage& image = work[i++ % work.size()];
    copy.assign(image.pixels(), image.pixels() + static_cast<size_t>(image.width()) * image.height());
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(fft_enhance_image(copy.data(), image.width(), image.height(), 0.5));
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["median_ms"] = median(ms);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Enhance)->Arg(1)->Arg(2)->ArgName("db")->Unit(benchmark::kMillisecond)->MinTime(3.0);

size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Heap held by the ridge data of one traced template, per DB1 image: a copy
// of its traced ridges (as a clone holds them), its polyline store and the
// ridge lines drawn from the polylines. The module's own ridge list keeps
// its reservation of 9999 ridges and is not what a template carries.
void BM_TracedTemplateMemory(benchmark::State& state) {
  const auto& set = images(1);
  if (set.empty()) {
    state.SkipWithError("reference images not present");
    return;
  }
  ExtractParams params = DactyraContext::contextExtractParams();
  params.traceRidges = 1;
  OvModuleExtract module(&params, nullptr);
  double ridges = 0, points = 0, lines = 0, linePoints = 0;
  double ridgeBytes = 0, polylineBytes = 0, lineBytes = 0;
  size_t measured = 0;
  for (auto _ : state) {
    for (const Image& image : set) {
      if (module.extract(RawImage{image.pixels.data(), image.width, image.height, image.dpi, image.dpi}) != 1)
        continue;
      size_t before = heap_in_use();
      auto copy = std::make_unique<std::vector<TemplateRidge>>(*module.tracedRidges());
      ridgeBytes += static_cast<double>(heap_in_use() - before);
      before = heap_in_use();
      auto store = std::make_unique<OvTemplate>();
      store->setPolylines(module.polylinePoints(), module.polylinePointCount(), module.polylineRanges(),
                          module.polylineCount());
      polylineBytes += static_cast<double>(heap_in_use() - before);
      before = heap_in_use();
      module.buildRidgeLines();
      lineBytes += static_cast<double>(heap_in_use() - before);
      ridges += static_cast<double>(copy->size());
      for (const TemplateRidge& r : *copy) points += r.pointCount();
      lines += module.ridgeLineCount();
      for (int k = 0; k < module.ridgeLineCount(); ++k) linePoints += module.ridgeLine(k).count();
      ++measured;
    }
  }
  const double n = static_cast<double>(std::max<size_t>(measured, 1));
  state.counters["ridges"] = ridges / n;
  state.counters["ridge_points"] = points / n;
  state.counters["ridge_lines"] = lines / n;
  state.counters["ridge_line_points"] = linePoints / n;
  state.counters["traced_ridges_kB"] = ridgeBytes / n / 1000;
  state.counters["polylines_kB"] = polylineBytes / n / 1000;
  state.counters["ridge_lines_kB"] = lineBytes / n / 1000;
}
BENCHMARK(BM_TracedTemplateMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
