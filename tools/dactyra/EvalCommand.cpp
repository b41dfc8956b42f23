// eval: the FVC protocol on a folder of F_I images.
#include <filesystem>
#include <iostream>

#include "Arguments.h"
#include "Commands.h"
#include "DetCurve.h"
#include "Errors.h"
#include "FvcEnrolment.h"
#include "FvcEvaluation.h"
#include "Library.h"
#include "OutputFile.h"
#include "dactyra.h"

namespace {

const char* kEvalUsage =
    "usage: dactyra eval DIR [--threads N] [--det FILE.svg] [--dpi N] [--json]\n"
    "       dactyra eval DIR --enrol K [--threads N] [--dpi N] [--json]\n"
    "DIR holds images named F_I.ext (finger F, impression I), as in the FVC sets.\n"
    "Every image is extracted once; every pair of impressions of one finger is a\n"
    "genuine comparison and every pair of images of different fingers an\n"
    "impostor one, each compared once with the verification parameters. An image\n"
    "that fails to extract takes part in its comparisons with score 0.\n"
    "Reports EER, FMR100, FMR1000, ZeroFMR, the rates at thresholds 20 and 35,\n"
    "extraction time, comparison speed and minutiae per template; --det writes\n"
    "the DET curve as SVG.\n"
    "\n"
    "--enrol K (3 to 5) runs the enrolment protocol instead: per finger,\n"
    "impressions 1..K are enrolled into one fused template; impressions 6..8 of\n"
    "the finger are verified against it and against impression 1 alone, and\n"
    "impressions 6..8 of every other finger against both. Reports the failures to\n"
    "enrol and, for the fused templates beside impression 1, FNMR and FMR at\n"
    "threshold 20, the lowest and median genuine scores, the highest impostor\n"
    "score and the genuine attempts missed.\n";

// The verification threshold of the library's contexts.
constexpr int kEnrolThreshold = 20;

// One line for the images that failed to extract at a screen resolution
// their files record.
void report_screen_resolution_failures(const FvcEvaluation& evaluation, int dpi) {
  // samples() and images() are parallel: index i is the same impression in both. An empty template
  // marks a failed extraction, and images without pixels are passed over since resolution cannot
  // be what failed them.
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

// Runs the stages in a fixed order: read the images, extract every template, then either the
// enrolment protocol or the all-pairs comparison. Both of these work on the templates that
// extract() left in evaluation. Option errors are thrown before the folder is touched.
int run_eval(const std::vector<std::string>& words) {
  if (print_help_if_asked(words, kEvalUsage)) return kExitOk;
  Arguments args(words, {"--threads", "--det", "--dpi", "--enrol"}, {"--json"});
  if (args.positional().size() != 1) throw UsageError("eval takes one folder");
  const int threads = args.integer("--threads", 1, 1, 32);
  const int dpi = args.integer("--dpi", 0, 50, 5000);
  // The default 0 lies outside the accepted 3 to 5 and so means that the enrolment protocol is
  // off.
  const int enrol = args.integer("--enrol", 0, 3, 5);
  // The curve is drawn from the all-pairs scores, which an enrolment run never computes, so the
  // two options exclude each other.
  if (enrol && args.value("--det")) throw UsageError("--det draws the all-pairs run, not --enrol");
  const std::string dir = args.positional()[0];
  // A curve that cannot be written fails the run before it starts.
  const auto det = args.value("--det");
  if (det) check_writable(*det);

  FvcEvaluation evaluation(dir);
  Library library;
  // One library context per thread; the worker number passed to the extraction callback indexes
  // this list and must stay below threads.
  const std::vector<int> contexts = library.contexts(threads);
  evaluation.readImages();
  evaluation.extract(threads, [&](const GreyImage& image, int worker) {
    return extract_template(image, dpi, contexts[worker], OV_FORMAT_1);
  });
  // Reported before either protocol starts, so the hint about --dpi appears ahead of the
  // comparisons, whose scores the failed images pull down.
  report_screen_resolution_failures(evaluation, dpi);
  if (enrol) {
    // Takes the evaluation with its images read and extracted, so it cannot move above extract().
    // The early return skips compare() and the figures that depend on it.
    FvcEnrolment enrolment(evaluation, enrol);
    enrolment.run(contexts, dpi);
    print_enrolment_figures(enrolment.figures(kEnrolThreshold), args.flag("--json"), std::cout);
    return kExitOk;
  }
  evaluation.compare(contexts);

  // detPoints() needs the scores that compare() has just collected. The title uses only the last
  // part of the folder's path: "sets/DB1" gives "DET curve: DB1".
  if (det)
    write_output_file(*det, det_svg("DET curve: " + std::filesystem::path(dir).filename().string(),
                                    evaluation.scores().detPoints()));
  print_fvc_figures(evaluation.figures(), args.flag("--json"), std::cout);
  return kExitOk;
}
