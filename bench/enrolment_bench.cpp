// Enrolment figures. The sample mask: the image padded by 100 pixels of 255
// and segmented, as every enrolment sample with pixels is; the FVC run cycles
// through the 80 images of FVC2002 DB1 set B (388 x 374, padded 588 x 574),
// the synthetic one is the largest padded sample, a 500 x 500 print padded to
// 700 x 700. The consolidation library: the pairwise matcher on samples as the
// enrolment reads them (format 1 of the synthetic kit) and against a large
// fused record, the link builder, and reading a sample. A consolidation of n
// samples runs n x n + n - 1 matches and a link build per merge.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/BitmapCodec.h"
#include "enrolment/ByteImage.h"
#include "enrolment/GeoTables.h"
#include "enrolment/MinutiaLinks.h"
#include "enrolment/MinutiaeSetFormats.h"
#include "enrolment/PairMatcher.h"
#include "enrolment/Segmentation.h"
#include "support/SyntheticFinger.h"
#include "support/synthetic_print.h"

namespace {


std::string data_dir() {
  const char* env = std::getenv("DACTYRA_DATA");
  return env != nullptr ? env : DACTYRA_DEFAULT_DATA_DIR;
}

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


using namespace dactyra::test;

Impression sample_impression(KitRandom& random) {
  Impression how;
  how.rotation = random.uniform(-15, 15);
  how.tx = random.uniform(-30, 30);
  how.ty = random.uniform(-30, 30);
  how.positionJitter = 2;
  how.angleJitter = 4;
  how.dropRate = 0.15;
  return how;
}

std::vector<uint8_t> sample_record(const Finger& finger, uint64_t seed) {
  KitRandom random(seed);
  return format_one_record(make_impression(finger, sample_impression(random), seed));
}

std::unique_ptr<enrol::MinutiaeSet> sample(const Finger& finger, uint64_t seed, const enrol::GeoTables& tables) {
  const std::vector<uint8_t> record = sample_record(finger, seed);
  return enrol::mset_read_v1(record.data(), record.size(), tables);
}

// A record of `count` minutiae spread like a fused template, links built.
std::unique_ptr<enrol::MinutiaeSet> dense_record(int count, uint64_t seed) {
  const Finger finger = make_finger(seed, count, 8);
  auto set = enrol::mset_new(static_cast<uint32_t>(finger.minutiae.size()) + 1, 0);
  for (const TemplateMinutia& p : finger.minutiae) {
    enrol::Minutia m;
    m.x = p.x;
    m.y = p.y;
    m.type = p.type;
    m.direction = p.angle;
    enrol::mset_add_minutia(*set, m, 0);
  }
  enrol::mset_bounds(*set);
  enrol::mset_build_links(*set, true, true, 8, 4);
  return set;
}

void BM_MatchSamples(benchmark::State& state) {
  const auto tables = enrol::geo_build_all_tables();
  const Finger finger = make_finger(7, static_cast<int>(state.range(0)));
  auto first = sample(finger, 1, *tables);
  auto second = sample(finger, 2, *tables);
  const bool genuine = state.range(1) != 0;
  auto other = sample(make_finger(8, static_cast<int>(state.range(0))), 3, *tables);
  enrol::MinutiaeSet& against = genuine ? *second : *other;
  enrol::LinkIndex index;
  std::unique_ptr<enrol::PairMatchResult> result;
  for (auto _ : state) benchmark::DoNotOptimize(enrol::cmatch_score(*first, against, enrol::consolidation_match_params(), result, &index));
}
BENCHMARK(BM_MatchSamples)->ArgsProduct({{40, 60, 100}, {0, 1}})->ArgNames({"minutiae", "genuine"})->Unit(benchmark::kMicrosecond);

void BM_MatchAgainstFused(benchmark::State& state) {
  const auto tables = enrol::geo_build_all_tables();
  auto fused = dense_record(static_cast<int>(state.range(0)), 11);
  auto one = sample(make_finger(11, 100, 8), 4, *tables);
  enrol::LinkIndex index;
  std::unique_ptr<enrol::PairMatchResult> result;
  for (auto _ : state) benchmark::DoNotOptimize(enrol::cmatch_score(*one, *fused, enrol::consolidation_match_params(), result, &index));
  state.counters["links"] = static_cast<double>(fused->linkCount);
}
BENCHMARK(BM_MatchAgainstFused)->Arg(200)->Arg(399)->ArgName("fused")->Unit(benchmark::kMicrosecond);

void BM_BuildLinks(benchmark::State& state) {
  auto set = dense_record(static_cast<int>(state.range(0)), 12);
  for (auto _ : state) benchmark::DoNotOptimize(enrol::mset_build_links(*set, true, true, 8, 4));
}
BENCHMARK(BM_BuildLinks)->Arg(100)->Arg(399)->ArgName("minutiae")->Unit(benchmark::kMicrosecond);

void BM_ReadSample(benchmark::State& state) {
  const auto tables = enrol::geo_build_all_tables();
  const std::vector<uint8_t> record = sample_record(make_finger(9, 100), 5);
  for (auto _ : state) benchmark::DoNotOptimize(enrol::mset_read_v1(record.data(), record.size(), *tables));
}
BENCHMARK(BM_ReadSample)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
