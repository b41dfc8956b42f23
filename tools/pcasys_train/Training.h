#pragma once
// Training of the pattern classifier's data files from labelled prints: the
// registered orientation arrays of the classifier's own front end, their
// Karhunen-Loeve basis, a feature scale chosen by leave-one-out activation
// error, and the prototypes. Deterministic: the same prints give
// byte-identical files.
#include <cstdint>
#include <string>
#include <vector>

#include "extraction/pcasys/pcasys_files.h"
#include "extraction/pcasys/pcasys_stages.h"

namespace pcasys_train {

// A labelled grey image; cls is a class index of "ALRSTW" (never 3, scar).
struct LabelledPrint {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  int cls = 0;
};

// Seeded synthetic prints of the five classes, interleaved at the classes'
// shares among fingers (arch 3.7 %, left loop 33.8 %, right loop 31.7 %,
// tented arch 2.9 %, whorl 27.9 %), at the sizes the extraction module hands
// over (512 x 480, 500 x 500, 388 x 374, 260 x 492, 400 x 400). Print i
// depends on seed and i only.
LabelledPrint synthetic_print(uint32_t seed, int index);
// The class index of synthetic print `index`.
int synthetic_class(int index);

// The registered orientation arrays (1680 values each) of synthetic prints
// 0..count-1 of the seed, in their order, computed on `threads` threads.
std::vector<std::vector<float>> orientation_arrays(int count, uint32_t seed, int threads);

struct TrainingReport {
  std::vector<double> eigenvalues;  // largest first
  double scale = 1;                 // the transform's factor over the unit basis
  double scaleCap = 1;              // the largest scale that keeps far prints answered
  double leaveOneOutError = 1;      // mean 1 - normalised activation of the true class
  double leaveOneOutLogLoss = 0;    // mean -log of it, which the scale minimises
  int prototypes = 0;               // real prototypes, before padding
};

// The data the classifier reads, trained from orientation arrays and their
// classes. The prototype set is padded to the classifier's 24300 rows with
// rows far from every print (every feature 1e4), whose kernels are exactly 0.
pcasys::ClassifierData train(const std::vector<std::vector<float>>& arrays,
                             const std::vector<uint8_t>& classes, int threads, TrainingReport* report);

// Writes pnn_tmat.bin, profvs.bin and procls.asc with the prefix glued before
// each name; false after a fatalerr line.
bool write_data(const pcasys::ClassifierData& data, const std::string& prefix,
                const std::string& description);

// The classification of synthetic prints 0..count-1 of the seed with the
// data, as the library classifies a working image: each print's true class,
// the answer (-1 when classification failed) and the answer's confidence.
struct Answer {
  int truth = 0;
  int cls = -1;
  float confidence = 0;
};
std::vector<Answer> classify_prints(const pcasys::ClassifierData& data, int count, uint32_t seed, int threads);

// Their confusion counts [true][answer]: six answer columns, and a seventh
// for prints whose classification failed.
using Confusion = std::vector<std::vector<int>>;
Confusion evaluate(const pcasys::ClassifierData& data, int count, uint32_t seed, int threads);

}  // namespace pcasys_train
