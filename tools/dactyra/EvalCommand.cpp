// eval: the FVC protocol on a folder of F_I images.
#include <filesystem>
#include <iostream>

#include "Arguments.h"
#include "Commands.h"
#include "DetCurve.h"
#include "Errors.h"
#include "FvcEvaluation.h"
#include "Library.h"
#include "dactyra.h"

namespace {

const char* kEvalUsage =
    "usage: dactyra eval DIR [--threads N] [--det FILE.svg] [--dpi N] [--json]\n"
    "DIR holds images named F_I.ext (finger F, impression I), as in the FVC sets.\n"
    "Every image is extracted once; every pair of impressions of one finger is a\n"
    "genuine comparison and every pair of images of different fingers an\n"
    "impostor one, each compared once with the verification parameters. An image\n"
    "that fails to extract takes part in its comparisons with score 0.\n"
    "Reports EER, FMR100, FMR1000, ZeroFMR, the rates at thresholds 20 and 35,\n"
    "extraction time, comparison speed and minutiae per template; --det writes\n"
    "the DET curve as SVG.\n";

}  // namespace

int run_eval(const std::vector<std::string>& words) {
  if (print_help_if_asked(words, kEvalUsage)) return kExitOk;
  Arguments args(words, {"--threads", "--det", "--dpi"}, {"--json"});
  if (args.positional().size() != 1) throw UsageError("eval takes one folder");
  const int threads = args.integer("--threads", 1, 1, 32);
  const int dpi = args.integer("--dpi", 0, 50, 5000);
  const std::string dir = args.positional()[0];

  FvcEvaluation evaluation(dir);
  Library library;
  const std::vector<int> contexts = library.contexts(threads);
  evaluation.readImages();
  evaluation.extract(threads, [&](const GreyImage& image, int worker) {
    return extract_template(image, dpi, contexts[worker], OV_FORMAT_1);
  });
  evaluation.compare(contexts);

  if (const auto det = args.value("--det")) {
    if (!write_det_svg(*det, "DET curve: " + std::filesystem::path(dir).filename().string(),
                       evaluation.scores().detPoints()))
      throw InputError(*det, "cannot be written");
  }
  print_fvc_figures(evaluation.figures(), args.flag("--json"), std::cout);
  return kExitOk;
}
