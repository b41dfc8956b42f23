// Speed of enrolment, one core.
// - The sample mask: the image padded by 100 pixels of 255 and segmented, as
//   every enrolment sample with pixels is. The FVC run cycles through the 80
//   images of FVC2002 DB1 set B (388 x 374, padded 588 x 574); the synthetic
//   one is the largest padded sample, a 500 x 500 print padded to 700 x 700.
// - Consolidation of the sample set: n samples of 100 minutiae of one
//   synthetic finger (format 1 of the kit, no pixels), and 20 FVC captures
//   with their images and masks; and a whole enrolment of 20 samples, which
//   consolidates afresh after every sample from the third on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "acquisition/BitmapCodec.h"
#include "dactyra.h"
#include "enrolment/ByteImage.h"
#include "enrolment/EnrollSampleSet.h"
#include "enrolment/Segmentation.h"
#include "support/SyntheticFinger.h"
#include "support/synthetic_print.h"
#include "BenchData.h"

namespace {

const std::vector<enrol::ByteImagePtr>& fvc_db1() {
  static const std::vector<enrol::ByteImagePtr> images = [] {
    std::vector<enrol::ByteImagePtr> out;
    for (int finger = 101; finger <= 110; ++finger) {
      for (int take = 1; take <= 8; ++take) {
        std::ifstream in(data_dir() + "/fvc2002_db1_b/" + std::to_string(finger) + "_" + std::to_string(take) + ".bmp",
                         std::ios::binary);
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        float dpiX = 0, dpiY = 0;
        if (!in || bmp_load_grey(in, &pixels, &width, &height, &dpiX, &dpiY) != 0) continue;
        out.emplace_back(enrol::img_from_buffer(pixels, width, height));
        bmp_free(pixels);
      }
    }
    return out;
  }();
  return images;
}

void sample_mask(benchmark::State& state, const std::vector<const enrol::ByteImage*>& images) {
  size_t i = 0;
  for (auto _ : state) {
    const enrol::ByteImage& image = *images[i++ % images.size()];
    enrol::ByteImagePtr padded(enrol::img_pad(image, 100, 255));
    enrol::ByteImagePtr mask(enrol::seg_fingerprint_mask(*padded));
    benchmark::DoNotOptimize(mask->pixels);
  }
}

void BM_SampleMask_FvcDb1(benchmark::State& state) {
  std::vector<const enrol::ByteImage*> images;
  for (const auto& image : fvc_db1()) images.push_back(image.get());
  if (images.empty()) {
    state.SkipWithError("FVC2002 DB1 B not found");
    return;
  }
  sample_mask(state, images);
}
BENCHMARK(BM_SampleMask_FvcDb1)->Unit(benchmark::kMillisecond);

void BM_SampleMask_Synthetic500(benchmark::State& state) {
  dactyra::test::PrintStyle style;
  style.mean = 120;
  style.amplitude = 80;
  style.noise = 8;
  const double k = 2 * 3.14159265358979 / 9;
  auto print = dactyra::test::render_phase(
      500, 500, [&](double x, double y) { return k * std::hypot(x - 250, y - 260); }, style,
      [](double x, double y) { return std::pow((x - 250) / 200, 2) + std::pow((y - 250) / 240, 2) <= 1; });
  for (size_t p = 0; p < print.pixels.size(); ++p) {
    if (!print.foreground[p]) print.pixels[p] = 255;
  }
  enrol::ByteImagePtr image(enrol::img_from_buffer(print.data(), 500, 500));
  sample_mask(state, {image.get()});
}
BENCHMARK(BM_SampleMask_Synthetic500)->Unit(benchmark::kMillisecond);

// Format-1 samples of 100 minutiae: one finger turned up to 15 degrees, moved
// up to 30 px, jittered by 2 px and 4 degrees, 15% of its minutiae unseen.
std::vector<std::vector<uint8_t>> kit_samples(int count) {
  using namespace dactyra::test;
  const Finger finger = make_finger(7, 125, 12);
  KitRandom random(77);
  std::vector<std::vector<uint8_t>> out;
  for (int s = 0; s < count; ++s) {
    Impression how = enrolment_impression(random);
    how.spuriousRate = 0.05;
    std::vector<TemplateMinutia> minutiae = make_impression(finger, how, 100 + static_cast<uint64_t>(s));
    minutiae.resize(std::min<size_t>(minutiae.size(), 100));
    out.push_back(format_one_record(minutiae));
  }
  return out;
}

int consolidate(enrol::EnrollSampleSet& set) {
  std::vector<unsigned char> out(enrol::kFusedRecordBytes);
  int size = static_cast<int>(out.size()), quality = 0, coverage = 0;
  return set.consolidate(out.data(), &size, &quality, &coverage);
}

void BM_ConsolidateKitSamples(benchmark::State& state) {
  enrol::EnrollSampleSet set;
  for (const auto& record : kit_samples(static_cast<int>(state.range(0))))
    set.addSample(nullptr, 0, 0, 500, record.data(), static_cast<int>(record.size()), 80);
  for (auto _ : state) {
    if (consolidate(set) != state.range(0)) state.SkipWithError("not every sample fused");
  }
}
BENCHMARK(BM_ConsolidateKitSamples)->Arg(3)->Arg(5)->Arg(10)->Arg(20)->ArgName("samples")->Unit(benchmark::kMillisecond);

void BM_EnrolTwentyKitSamples(benchmark::State& state) {
  const auto samples = kit_samples(20);
  for (auto _ : state) {
    enrol::EnrollSampleSet set;
    for (const auto& record : samples) {
      set.addSample(nullptr, 0, 0, 500, record.data(), static_cast<int>(record.size()), 80);
      if (set.sampleCount() >= 3) consolidate(set);
    }
  }
}
BENCHMARK(BM_EnrolTwentyKitSamples)->Unit(benchmark::kMillisecond);

// Twenty captures of finger 101 (its eight impressions in turn), with pixels:
// each sample held with its padded image and mask, as OvEnroll holds it.
void BM_ConsolidateFvcCaptures(benchmark::State& state) {
  OvInitialize();
  enrol::EnrollSampleSet set;
  for (int i = 0; i < 20; ++i) {
    std::ifstream in(data_dir() + "/fvc2002_db1_b/101_" + std::to_string(i % 8 + 1) + ".bmp", std::ios::binary);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    float dpiX = 0, dpiY = 0;
    if (!in || bmp_load_grey(in, &pixels, &width, &height, &dpiX, &dpiY) != 0) break;
    std::vector<unsigned char> templ(enrol::kFusedRecordBytes);
    int size = static_cast<int>(templ.size());
    if (OvExtractEx(pixels, width, height, 500, templ.data(), &size, 0, OV_FORMAT_1) >= 0)
      set.addSample(pixels, width, height, 500, templ.data(), size, 80);
    bmp_free(pixels);
  }
  OvFinalize();
  if (set.sampleCount() < 20) {
    state.SkipWithError("FVC2002 DB1 B not found");
    return;
  }
  int fused = 0;
  for (auto _ : state) fused = consolidate(set);
  state.counters["fused"] = fused;
}
BENCHMARK(BM_ConsolidateFvcCaptures)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
