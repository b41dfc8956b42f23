// The pattern classifier on arbitrary images (segmentation, enhancement,
// orientation, core search, network), as the extraction module's classify
// setting runs it on a tool's input files. Classifier data of the full shape
// the classifier reads are written once to a fresh folder; their values vary
// so that the network's distances and the classes they pick vary too.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "extraction/pcasys/pcasys.h"
#include "extraction/pcasys/pcasys_files.h"
#include "extraction/pcasys/pcasys_stages.h"

namespace {

class ClassifierData {
 public:
  ClassifierData() {
    char pattern[] = "/tmp/fuzz_pcasys_image_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder_ = pattern;
    const std::string prefix = folder_ + "/";
    std::vector<float> transform(64 * 1680), prototypes(24300 * 64);
    for (size_t i = 0; i < transform.size(); ++i) transform[i] = static_cast<float>((i * 37 % 101) - 50) / 500.0f;
    for (size_t i = 0; i < prototypes.size(); ++i) prototypes[i] = static_cast<float>((i * 53 % 89) - 44) / 50.0f;
    std::vector<uint8_t> classes(24300);
    for (size_t i = 0; i < classes.size(); ++i) classes[i] = static_cast<uint8_t>(i % 6);
    const bool written =
        pcasys::pcasys_matrix_write(prefix + "pnn_tmat.bin", 64, 1680, transform.data(),
                                    std::string("fuzz data; ") + pcasys::kFeatureVersion) &&
        pcasys::pcasys_matrix_write(prefix + "profvs.bin", 24300, 64, prototypes.data(), "fuzz data") &&
        pcasys::pcasys_classes_write(prefix + "procls.asc", {"A", "L", "R", "S", "T", "W"}, classes.data(),
                                     static_cast<int>(classes.size()));
    if (!written || pcasys_classifier_init(prefix.c_str()) != 0) std::abort();
  }
  ~ClassifierData() {
    pcasys_classifier_free();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::string folder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ClassifierData loaded;
  if (size < 6) return 0;
  // Sides from below the classifier's raster up to about twice it.
  const int width = 1 + (data[0] | (data[1] << 8)) % 1100;
  const int height = 1 + (data[2] | (data[3] << 8)) % 1000;
  const bool smooth = data[4] & 1;
  data += 5;
  size -= 5;

  // Pixels repeat the rest of the input, optionally as a coarse pattern so
  // that the segmenter finds a print more often than in noise.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = smooth ? static_cast<size_t>((y / 8) * 64 + x / 8) : static_cast<size_t>(y) * width + x;
      pixels[static_cast<size_t>(y) * width + x] = data[i % size];
    }

  int cls = -7;
  float conf = -7.0f;
  const int result = pcasys_classify_image(pixels.data(), width, height, &cls, &conf);
  if (result == 0) {
    if (cls < 0 || cls > 5 || !std::isfinite(conf) || conf < 0.0f || conf > 1.0f) std::abort();
  } else if (result != -2 || cls != -7 || conf != -7.0f) {
    std::abort();
  }
  return 0;
}
