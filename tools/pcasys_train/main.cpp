// pcasys_train: trains the pattern classifier's data files on seeded
// synthetic prints of the five classes and reports how well they classify a
// held-out seeded set.
//
//   pcasys_train OUT_PREFIX [--seed N] [--prints N] [--held-out N] [--threads N]
//
// OUT_PREFIX is glued before "pnn_tmat.bin", "profvs.bin" and "procls.asc"
// exactly as the library glues its data prefix (a folder needs its '/').
// Exit codes: 0 success, 1 training or writing failed, 2 usage error.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Errors.h"
#include "Training.h"

namespace {

const char kUsage[] =
    "usage: pcasys_train OUT_PREFIX [--seed N] [--prints N] [--held-out N] [--threads N]\n"
    "Trains the classifier's data files on N synthetic prints (default 24300) of the\n"
    "classes A L R T W at their shares among fingers (3.7, 33.8, 31.7, 2.9 and 27.9 %;\n"
    "no scar prototypes) and writes OUT_PREFIX + pnn_tmat.bin, profvs.bin and\n"
    "procls.asc. The held-out set (default 500 prints, seeded apart) is classified\n"
    "for the report.\n";

// synthetic_print seeds its generator with seed * 2654435761 + index, modulo 2^32. This offset
// moves that value about 683 million away, far more than the 24300 training or 500000 held-out
// indices, so the two sets share no generator seed.
constexpr uint32_t kHeldOutSeedOffset = 1000003;

// Each class must be below 6, as it indexes counts and letters. The confusion needs six rows of
// seven columns, as evaluate builds them.
void print_report(const pcasys_train::TrainingReport& report, const std::vector<uint8_t>& classes,
                  const pcasys_train::Confusion& confusion) {
  const char* letters = "ALRSTW";
  int counts[6] = {};
  for (uint8_t c : classes) ++counts[c];
  std::printf("prototypes %d (padded to 24300):", report.prototypes);
  for (int c = 0; c < 6; ++c)
    if (counts[c]) std::printf(" %c %d", letters[c], counts[c]);
  std::printf("\n");
  std::printf("eigenvalues");
  for (size_t i = 0; i < report.eigenvalues.size() && i < 8; ++i) std::printf(" %.4g", report.eigenvalues[i]);
  std::printf("\nfeature scale %.6g (at most %.6g), leave-one-out log loss %.4f, activation error %.4f\n",
              report.scale, report.scaleCap, report.leaveOneOutLogLoss, report.leaveOneOutError);
  std::printf("held-out confusion (rows true, columns answer; - failed)\n     A    L    R    S    T    W    -\n");
  int right = 0, total = 0;
  for (int t = 0; t < 6; ++t) {
    int row = 0;
    // The row sum includes the seventh column, so failed prints lower the accuracy: 90 right, 6
    // wrong and 4 failed give 90.0 % of 100.
    for (int a = 0; a < 7; ++a) row += confusion[t][a];
    // Classes without held-out prints get no row; S is always among them, since the generator has
    // no scars.
    if (row == 0) continue;
    std::printf("%c", letters[t]);
    for (int a = 0; a < 7; ++a) std::printf(" %4d", confusion[t][a]);
    std::printf("\n");
    right += confusion[t][t];
    total += row;
  }
  // With --held-out 0 the total is 0, and the test avoids dividing by it.
  std::printf("held-out accuracy %.1f %% of %d\n", total ? 100.0 * right / total : 0.0, total);
}

int run(const std::vector<std::string>& words) {
  const Arguments args(words, {"--seed", "--prints", "--held-out", "--threads"}, {"--help", "--version"});
  if (args.flag("--help")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.flag("--version")) {
    std::cout << "pcasys_train " << pcasys::kFeatureVersion << "\n";
    return 0;
  }
  if (args.positional().size() != 1) throw UsageError("one output prefix is needed");
  const std::string prefix = args.positional()[0];
  const uint32_t seed = static_cast<uint32_t>(args.integer("--seed", 1, 0, 2147483647));
  // The upper limit is the classifier's number of prototype rows; train throws for more prints
  // than that.
  const int count = args.integer("--prints", 24300, 5, 24300);
  const int heldOut = args.integer("--held-out", 500, 0, 500000);
  const int threads = args.integer("--threads", 1, 1, 64);

  std::vector<uint8_t> classes(static_cast<size_t>(count));
  // A print's class depends on its index alone, not on the seed, so classes[i] labels arrays[i] as
  // long as both run over the same indices.
  for (int i = 0; i < count; ++i) classes[i] = static_cast<uint8_t>(pcasys_train::synthetic_class(i));
  const auto arrays = pcasys_train::orientation_arrays(count, seed, threads);
  pcasys_train::TrainingReport report;
  const pcasys::ClassifierData data = pcasys_train::train(arrays, classes, threads, &report);
  // Holds only the seed and the count, no time or thread number, so a repeated run writes the same
  // text into the matrix files.
  const std::string description = "pcasys_train seed " + std::to_string(seed) + ", " + std::to_string(count) +
                                  " synthetic prints of the classes A L R T W at their shares among fingers";
  // The files are written before the held-out test, whose result therefore cannot change them or
  // the exit code. The test uses the data in memory.
  if (!pcasys_train::write_data(data, prefix, description)) return 1;
  const auto confusion = pcasys_train::evaluate(data, heldOut, seed + kHeldOutSeedOffset, threads);
  print_report(report, classes, confusion);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Handlers are tried in order, so the usage handler stands before the general one to keep exit
  // code 2 apart from 1.
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::cerr << "pcasys_train: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "pcasys_train: " << e.what() << "\n";
    return 1;
  }
}
