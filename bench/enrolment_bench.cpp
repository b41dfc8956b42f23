// Speed of the enrolment sample mask, one core: the image padded by 100
// pixels of 255 and segmented, as every enrolment sample with pixels is. The
// FVC run cycles through the 80 images of FVC2002 DB1 set B (388 x 374,
// padded 588 x 574); the synthetic one is the largest padded sample, a
// 500 x 500 print padded to 700 x 700.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "acquisition/BitmapCodec.h"
#include "enrolment/ByteImage.h"
#include "enrolment/Segmentation.h"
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

}  // namespace

BENCHMARK_MAIN();
