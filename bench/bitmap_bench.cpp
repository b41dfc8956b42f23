// Bitmap codec: reading a reference print, writing and reading a VGA frame,
// and the run-length round trip.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/BitmapCodec.h"

namespace {

// Times the grey bitmap codec through in-memory streams, so disk access stays out of the figures.
// The inputs are one reference print, read whole into a string, and a synthetic VGA frame. The
// writing run encodes that frame in every iteration, while the reading run encodes it once
// beforehand and shares its timed decoding loop with the reference print.
std::string fvc_print() {
  std::ifstream in(std::string(DACTYRA_DEFAULT_DATA_DIR) + "/fvc2002_db1_b/101_1.bmp", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> vga_frame() {
  std::vector<unsigned char> p(640 * 480);
  // Vertical bars 20 pixels wide, in steps of 8: column 45 gives 45 / 20 * 8 = 16, and the last
  // column, 639, gives 248, which still fits a byte.
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<unsigned char>((i % 640) / 20 * 8);
  return p;
}

void read_grey(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    // Decoding consumes the stream, so each iteration needs a new one; copying the file into it is
    // part of the measured time.
    std::istringstream in(file);
    unsigned char* pixels = nullptr;
    int w, h;
    float dx, dy;
    if (bmp_load_grey(in, &pixels, &w, &h, &dx, &dy) != 0) state.SkipWithError("unreadable");
    benchmark::DoNotOptimize(pixels);
    bmp_free(pixels);
  }
}

void BM_ReadFvcPrint(benchmark::State& state) {
  const std::string file = fvc_print();
  // A file that cannot be opened yields an empty string, since the iterators over the failed
  // stream are equal at once.
  if (file.empty()) {
    state.SkipWithError("reference data not present");
    return;
  }
  read_grey(state, file);
}
BENCHMARK(BM_ReadFvcPrint)->Unit(benchmark::kMicrosecond);

void BM_WriteVgaFrame(benchmark::State& state) {
  const auto pixels = vga_frame();
  const bool rle = state.range(0) != 0;
  for (auto _ : state) {
    std::ostringstream out;
    bmp_save_grey(pixels.data(), 640, 480, rle, 500, 500, out);
    benchmark::DoNotOptimize(out.str().size());
  }
}
BENCHMARK(BM_WriteVgaFrame)->Arg(0)->Arg(1)->ArgNames({"rle"})->Unit(benchmark::kMicrosecond);

void BM_ReadVgaFrame(benchmark::State& state) {
  const auto pixels = vga_frame();
  std::ostringstream out;
  bmp_save_grey(pixels.data(), 640, 480, state.range(0) != 0, 500, 500, out);
  read_grey(state, out.str());
}
BENCHMARK(BM_ReadVgaFrame)->Arg(0)->Arg(1)->ArgNames({"rle"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
