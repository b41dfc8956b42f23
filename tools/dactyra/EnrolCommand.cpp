// enrol: several captures of one finger fused into one template.
#include <iostream>

#include "Arguments.h"
#include "Commands.h"
#include "Errors.h"
#include "ImageFile.h"
#include "Json.h"
#include "Library.h"
#include "OutputFile.h"
#include "dactyra.h"

namespace {

// Also the point from which outcome() expects a fusion, besides being the least number of images
// accepted.
constexpr size_t kMinCaptures = 3;
constexpr size_t kMaxCaptures = 20;

const char* kEnrolUsage =
    "usage: dactyra enrol IMAGE... -o FILE [--format 1|2|3|classic|iso|ansi] [--dpi N] [--json]\n"
    "Enrols 3 to 20 captures of one finger (Windows bitmap, PNG, PGM or TIFF) and\n"
    "writes the template the library fused from them to FILE (format 1 unless\n"
    "--format says otherwise). From the third capture on, every capture the\n"
    "library takes is fused with the others; a capture it refuses is reported\n"
    "and left out. Each capture's outcome is shown on standard error; the last\n"
    "line gives the enrolment quality class (0 lowest to 3 best), the fused\n"
    "quality, the bytes and the file. --dpi overrides the resolution the files\n"
    "record (500 when they record none).\n"
    "Exit code 0 when a template was written, 1 when the captures did not fuse\n"
    "(nothing is written), 3 when an image cannot be read (nothing is written).\n";

// Words for one capture's result. held must already include this capture: the first two accepted
// ones arrive with 1 and 2 and read "held", while a third that did not fuse arrives with 3 and is
// said to match too few others. Fusion is tested first, so its class is shown whatever the count.
std::string outcome(const EnrolStep& step, size_t held) {
  if (step.fused) return "fused (class " + std::to_string(step.result) + ")";
  if (step.result < 0) return "refused: " + describe_result(step.result);
  return held < kMinCaptures ? "held" : "held, not fused: too few of the captures match";
}

}  // namespace

int run_enrol(const std::vector<std::string>& words) {
  if (print_help_if_asked(words, kEnrolUsage)) return kExitOk;
  Arguments args(words, {"-o", "--format", "--dpi"}, {"--json"});
  const auto& paths = args.positional();
  if (paths.size() < kMinCaptures || paths.size() > kMaxCaptures)
    throw UsageError("enrol takes 3 to 20 images of one finger");
  const auto output = args.value("-o");
  if (!output) throw UsageError("enrol needs -o FILE");
  // Parsed before any image is read, like the other options, so that a wrong format costs no work.
  const int format = format_code(args.value("--format").value_or("1"));
  const int dpi = args.integer("--dpi", 0, 50, 5000);
  // A file that cannot be written fails before any capture is taken.
  check_writable(*output);

  // All images are read before the library is opened, so an unreadable one ends the run with
  // nothing enrolled or written.
  std::vector<GreyImage> images;
  for (const std::string& path : paths) images.push_back(read_grey_image(path));
  // The pointers are taken in a second loop because push_back may move the elements of images;
  // that vector must not grow from here on.
  std::vector<const GreyImage*> captures;
  for (const GreyImage& image : images) captures.push_back(&image);

  Library library;
  size_t held = 0;
  const Enrolment enrolment = enrol_images(captures, dpi, 0, format, [&](size_t i, const EnrolStep& step) {
    // Adds 1 for each capture that was not refused, fused or not, and does so before outcome()
    // reads the count.
    held += step.result >= 0;
    std::cerr << i + 1 << "/" << paths.size() << " " << paths[i] << ": " << outcome(step, held) << "\n";
  });
  const bool json = args.flag("--json");
  // An empty template is how a failed fusion shows. With --json, standard output still gets a
  // valid object, the explanation goes to standard error, and the exit code is that of a
  // non-match.
  if (enrolment.templ.empty()) {
    if (json) std::cout << "{\"template\": null}\n";
    std::cerr << "dactyra enrol: the captures did not fuse; nothing written\n";
    return kExitNoMatch;
  }
  // Only reached with a fused template, so an earlier file of that name survives a run that did
  // not fuse.
  write_output_file(*output, enrolment.templ);
  if (json)
    std::cout << "{\"quality_class\": " << enrolment.qualityClass << ", \"quality\": " << enrolment.quality
              << ", \"bytes\": " << enrolment.templ.size() << ", \"template\": " << json_string(*output) << "}\n";
  else
    std::cout << "quality class " << enrolment.qualityClass << ", quality " << enrolment.quality << ", "
              << enrolment.templ.size() << " bytes -> " << *output << "\n";
  return kExitOk;
}
