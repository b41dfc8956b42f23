// Speed of the minutiae detector on real and synthetic prints, one core.
// Each iteration processes one image; the FVC runs cycle through the 80
// images of FVC2002 DB1 set B (388 x 374), so a figure is the mean per image
// over the set and the median over the repetitions.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "acquisition/BitmapCodec.h"
#include "extraction/lfs/lfs_stages.h"
#include "support/synthetic_print.h"
#include "BenchData.h"

namespace {

// Times minutiae detection at two depths: the map and binarisation stages alone, and the full
// get_minutiae call with the release of its results. Decoded or generated images sit in
// function-local statics that are filled on first use and then stay unchanged. The benchmarks
// collect pointers to them before entering a timed loop, so loading is not measured. Both loops
// step through the pointers modulo their number, so the list must not be empty.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

const std::vector<Image>& fvc_db1() {
  static const std::vector<Image> images = [] {
    std::vector<Image> out;
    for (int finger = 101; finger <= 110; ++finger) {
      for (int take = 1; take <= 8; ++take) {
        const std::string path = data_dir() + "/fvc2002_db1_b/" + std::to_string(finger) + "_" +
                                 std::to_string(take) + ".bmp";
        std::ifstream in(path, std::ios::binary);
        unsigned char* pixels = nullptr;
        Image image;
        float dpi_x = 0, dpi_y = 0;
        // An absent or unreadable image is passed over, so the set can hold fewer than 80 entries;
        // only an empty set makes the benchmarks skip.
        if (!in || bmp_load_grey(in, &pixels, &image.width, &image.height, &dpi_x, &dpi_y) != 0) continue;
        // The pixels are copied so that the decoder's buffer can be released at once. Widening the
        // width first makes the product a size_t rather than an int.
        image.pixels.assign(pixels, pixels + static_cast<size_t>(image.width) * image.height);
        bmp_free(pixels);
        out.push_back(std::move(image));
      }
    }
    return out;
  }();
  return images;
}

const Image& synthetic_500() {
  static const Image image = [] {
    dactyra::test::PrintStyle style;
    style.noise = 12;
    style.seed = 7;
    auto print = dactyra::test::make_random_minutiae_print(500, 500, 30.0, 40, 60, 7, style);
    return Image{print.width, print.height, print.pixels};
  }();
  return image;
}

// Maps and binary image, the stages that lfs_get_binary_image_V2 runs.
void run_maps_and_binary(benchmark::State& state, const std::vector<const Image*>& images) {
  // Both outputs outlive the iterations, so storage they retain from one image is available to the
  // next. The full detector below instead hands out buffers that are released every time.
  lfs::ImageMaps maps;
  std::vector<uint8_t> binary;
  size_t next = 0;
  for (auto _ : state) {
    const Image& image = *images[next];
    // Wraps to the start after the last image: with 80 images 79 is followed by 0, and with a
    // single image the index stays 0.
    next = (next + 1) % images.size();
    const int rc = lfs::gen_maps_and_binary(maps, binary, image.pixels.data(), image.width,
                                            image.height, lfsparms_dactyra);
    if (rc != 0) state.SkipWithError("detector stages failed");
    benchmark::DoNotOptimize(binary.data());
  }
}

void BM_MapsAndBinary_FVC2002DB1(benchmark::State& state) {
  std::vector<const Image*> images;
  // Binding by reference matters: the stored addresses must be those of the static set's elements,
  // not of a loop copy that ends with each step.
  for (const auto& image : fvc_db1()) images.push_back(&image);
  if (images.empty()) {
    state.SkipWithError("FVC2002 DB1 images not found");
    return;
  }
  run_maps_and_binary(state, images);
}

void BM_MapsAndBinary_Synthetic500(benchmark::State& state) {
  // The temporary vector lives until the call returns, and the image it points to is static.
  run_maps_and_binary(state, {&synthetic_500()});
}

// With all 80 images loaded, 160 iterations make exactly two passes per repetition, so every image
// carries the same weight in the mean.
BENCHMARK(BM_MapsAndBinary_FVC2002DB1)->Unit(benchmark::kMillisecond)->Iterations(160)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MapsAndBinary_Synthetic500)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The whole detector as the extraction module calls it: maps, binary image,
// minutiae, removal, ridge counts, reliability and the handed-out copies.
void run_get_minutiae(benchmark::State& state, const std::vector<const Image*>& images) {
  size_t next = 0;
  for (auto _ : state) {
    const Image& image = *images[next];
    next = (next + 1) % images.size();
    MINUTIAE* minutiae = nullptr;
    int *quality, *direction, *low_contrast, *low_flow, *high_curve, mw, mh, bw, bh, bd;
    unsigned char* binary = nullptr;
    const int rc = get_minutiae(&minutiae, &quality, &direction, &low_contrast, &low_flow, &high_curve, &mw, &mh,
                                &binary, &bw, &bh, &bd, const_cast<unsigned char*>(image.pixels.data()),
                                image.width, image.height, 8, 19.69, &lfsparms_dactyra);
    if (rc != 0) {
      state.SkipWithError("get_minutiae failed");
      // The map pointers start out uninitialised, so leaving here keeps the frees below from
      // reading values that a failed call may not have set.
      break;
    }
    free_minutiae(minutiae);
    // The casts give the list one element type, void*, as it mixes int and unsigned char pointers.
    // Releasing these six arrays counts towards the measured time.
    for (void* p : {static_cast<void*>(quality), static_cast<void*>(direction), static_cast<void*>(low_contrast),
                    static_cast<void*>(low_flow), static_cast<void*>(high_curve), static_cast<void*>(binary)})
      std::free(p);
  }
}

void BM_GetMinutiae_FVC2002DB1(benchmark::State& state) {
  std::vector<const Image*> images;
  for (const auto& image : fvc_db1()) images.push_back(&image);
  if (images.empty()) {
    state.SkipWithError("FVC2002 DB1 images not found");
    return;
  }
  run_get_minutiae(state, images);
}

void BM_GetMinutiae_Synthetic500(benchmark::State& state) { run_get_minutiae(state, {&synthetic_500()}); }

BENCHMARK(BM_GetMinutiae_FVC2002DB1)->Unit(benchmark::kMillisecond)->Iterations(160)->Repetitions(5)
    ->ReportAggregatesOnly(true);
// No iteration count is fixed here, because every iteration handles the same image and any number
// of them gives a comparable mean.
BENCHMARK(BM_GetMinutiae_Synthetic500)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
