// eval: the FVC protocol on a folder of F_I images.
#include <filesystem>
#include <iostream>

#include "Arguments.h"
#include "Commands.h"
#include "DetCurve.h"
#include "Errors.h"
#include "FvcEvaluation.h"
#include "Library.h"
#include "OutputFile.h"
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

// One line for the images that failed to extract at a screen resolution
// their files record.
void report_screen_resolution_failures(const FvcEvaluation& evaluation, int dpi) {
  size_t count = 0;
  for (size_t i = 0; i < evaluation.samples().size(); ++i) {
    const GreyImage& image = evaluation.images()[i];
    if (evaluation.samples()[i].templ.empty() && !image.pixels.empty() && has_screen_resolution(image, dpi))
      ++count;
  }
  if (count > 0)
    std::cerr << "dactyra: " << count
              << " images that failed to extract record 72 or 96 dpi, the default of image tools and "
                 "almost never a fingerprint's resolution; give the scanner's resolution with --dpi\n";
}

}  // namespace

int run_eval(const std::vector<std::string>& words) {
  if (print_help_if_asked(words, kEvalUsage)) return kExitOk;
  Arguments args(words, {"--threads", "--det", "--dpi"}, {"--json"});
  if (args.positional().size() != 1) throw UsageError("eval takes one folder");
  const int threads = args.integer("--threads", 1, 1, 32);
  const int dpi = args.integer("--dpi", 0, 50, 5000);
  const std::string dir = args.positional()[0];
  // A curve that cannot be written fails the run before it starts.
  const auto det = args.value("--det");
  if (det) check_writable(*det);

  FvcEvaluation evaluation(dir);
  Library library;
  const std::vector<int> contexts = library.contexts(threads);
  evaluation.readImages();
  evaluation.extract(threads, [&](const GreyImage& image, int worker) {
    return extract_template(image, dpi, contexts[worker], OV_FORMAT_1);
  });
  report_screen_resolution_failures(evaluation, dpi);
  evaluation.compare(contexts);

  if (det)
    write_output_file(*det, det_svg("DET curve: " + std::filesystem::path(dir).filename().string(),
                                    evaluation.scores().detPoints()));
  print_fvc_figures(evaluation.figures(), args.flag("--json"), std::cout);
  return kExitOk;
}
