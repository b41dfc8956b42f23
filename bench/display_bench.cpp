// The biometric display: a template of 40 minutiae with its graph drawn over
// a grey print, into a caller's buffer and into a new bitmap.
#include <benchmark/benchmark.h>

#include <vector>

#include "display/BiometricDisplay.h"
#include "ovgdi.h"
#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

namespace {

// Times drawing a template over a uniform grey image, once into a buffer that is reused and once
// into a bitmap created and deleted in each iteration. The template is laid out by arithmetic,
// given its graph and serialised before timing starts, so the display receives record bytes as its
// input.
std::vector<unsigned char> forty_minutiae() {
  std::vector<TemplateMinutia> minutiae;
  for (int i = 0; i < 40; ++i) {
    TemplateMinutia m;
    // Eight columns by five rows with a small offset: i = 39 gives x = 30 + 294 + 9 = 333 and y =
    // 30 + 280 + 14 = 324, inside the smallest picture used, 388 x 374.
    m.x = static_cast<int16_t>(30 + (i % 8) * 42 + (i * 7) % 11);
    m.y = static_cast<int16_t>(30 + (i / 8) * 70 + (i * 13) % 17);
    m.angle = static_cast<int16_t>((i * 47) % 360);
    minutiae.push_back(m);
  }
  OvTemplate tpl(256, 1024);
  tpl.setFromArrays(minutiae.data(), nullptr, static_cast<int>(minutiae.size()), 0);
  tpl.buildGraph();
  std::vector<unsigned char> bytes(64 * 1024);
  // Passed in as the buffer's capacity and read back as the record's length, to which the buffer
  // is then cut.
  int size = static_cast<int>(bytes.size());
  writeTemplateById(tpl, bytes.data(), &size, kFormat1);
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

void BM_RenderIntoBuffer(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const auto templ = forty_minutiae();
  const std::vector<unsigned char> grey(static_cast<size_t>(width) * height, 128);
  // Three bytes per pixel: 388 x 374 needs 435336.
  std::vector<unsigned char> picture(3 * grey.size());
  BiometricDisplay display;
  if (state.range(2)) display.setColors(OV_COLOR_NONE, OV_COLOR_NONE, OV_COLOR_NONE, OV_COLOR_NONE,
                                        OV_COLOR_NONE, OV_COLOR_NONE);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        display.render(nullptr, templ.data(), grey.data(), width, height, 500, picture.data()));
    // Makes the compiler treat the picture's bytes as observed; the call above covers only the
    // returned value.
    benchmark::ClobberMemory();
  }
}
// Third argument 1: every colour off, so only the template is read and the
// grey copied.
BENCHMARK(BM_RenderIntoBuffer)
    ->Args({388, 374, 0})
    ->Args({640, 480, 0})
    ->Args({388, 374, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_RenderToBitmap(benchmark::State& state) {
  const auto templ = forty_minutiae();
  const std::vector<unsigned char> grey(388 * 374, 128);
  BiometricDisplay display;
  HDC dc = OvGdiCreateDC();
  for (auto _ : state) {
    HBITMAP bitmap = nullptr;
    benchmark::DoNotOptimize(
        display.renderToHandle(nullptr, templ.data(), grey.data(), 388, 374, 500, dc, &bitmap));
    // Deleted inside the loop so that bitmaps do not pile up over the iterations; the device
    // context is shared by them all and goes last.
    OvGdiDeleteBitmap(bitmap);
  }
  OvGdiDeleteDC(dc);
}
BENCHMARK(BM_RenderToBitmap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
