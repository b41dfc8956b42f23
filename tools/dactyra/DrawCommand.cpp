// draw: a fingerprint image with its template drawn over it, or two prints
// side by side with the minutiae their comparison paired.
#include <algorithm>
#include <cstring>
#include <iostream>

#include "Arguments.h"
#include "Commands.h"
#include "Errors.h"
#include "ImageFile.h"
#include "Inputs.h"
#include "Json.h"
#include "Library.h"
#include "PictureFile.h"
#include "TemplateInfo.h"
#include "dactyra.h"

namespace {

const char* kDrawUsage =
    "usage: dactyra draw IMAGE [TEMPLATE] [-o FILE] [--dpi N] [--json]\n"
    "       dactyra draw --match A B -o FILE [--dpi N] [--json]\n"
    "Draws a template over its image: minutiae as blue dots with red direction\n"
    "strokes and rings, the edges between them in green. The template is\n"
    "extracted from the image when none is given.\n"
    "With --match, compares the two prints (A as the query) and draws them side\n"
    "by side; the minutiae and edges the comparison paired are magenta (on B's\n"
    "side, those paired when B is compared with A).\n"
    "FILE ends in .png or .bmp; the default is IMAGE's name ending in\n"
    "-minutiae.png, in the current folder.\n"
    "Exit code 0; with --match 0 when the prints match, 1 when they do not.\n";

constexpr int kGap = 8;  // white columns between the two prints

// An image with the template to draw over it.
struct DrawnPrint {
  // Kept so that a later drawing error can name the image.
  std::string path;
  GreyImage image;
  int dpi = 500;
  std::vector<unsigned char> templ;
};

// Reads the image, then gets its template from templatePath or, when that is empty, by extraction
// in context 0. A forcedDpi of 0 means that the user gave no resolution. Throws InputError when
// extraction fails, so a returned print has passed one of the two routes.
DrawnPrint load_print(const std::string& imagePath, const std::string& templatePath, int forcedDpi) {
  DrawnPrint print;
  print.path = imagePath;
  print.image = read_grey_image(imagePath);
  print.dpi = effective_dpi(print.image, forcedDpi);
  if (!templatePath.empty()) {
    // The template path goes through the same loader as verify's inputs, so an image given here is
    // extracted and its template drawn over the first image.
    print.templ = load_comparison_input(templatePath, forcedDpi, 0);
    return print;
  }
  Extraction extraction = extract_template(print.image, forcedDpi, 0, OV_FORMAT_1);
  if (extraction.result < 0)
    throw InputError(imagePath,
                     "no template: " + describe_extraction_failure(print.image, forcedDpi, extraction.result));
  print.templ = std::move(extraction.templ);
  return print;
}

// The display's picture of the print; with context 0, also what the last
// comparison on it paired.
ColourPicture draw_print(const DrawnPrint& print, int context) {
  ColourPicture picture;
  picture.width = print.image.width;
  picture.height = print.image.height;
  picture.dpi = print.dpi;
  // The display call writes into this buffer through a bare pointer, so it must have its full
  // size, 3 bytes per pixel, beforehand.
  picture.bgr.resize(3 * static_cast<size_t>(picture.width) * picture.height);
  const int result = OvBiometricDisplayRaw(print.templ.data(), print.image.pixels.data(),
                                           picture.width, picture.height, print.dpi,
                                           picture.bgr.data(), context);
  // A rejected template is reported as bad input under the image's name; other negative results
  // count as library failures.
  if (result == OV_TEMPLATE_REJECTED) throw InputError(print.path, "template cannot be read");
  if (result < 0) throw LibraryError("drawing failed: " + describe_result(result));
  return picture;
}

// Copies both pictures, top edges level, onto one white canvas. Prints of 300x400 and 280x420 give
// 588x420, the right one starting at column 308 and the left one with 20 white rows below it. The
// resolution recorded is the left print's.
ColourPicture side_by_side(const ColourPicture& left, const ColourPicture& right) {
  ColourPicture both;
  both.width = left.width + kGap + right.width;
  both.height = std::max(left.height, right.height);
  both.dpi = left.dpi;
  both.bgr.assign(3 * static_cast<size_t>(both.width) * both.height, 255);
  // Copies row by row because the canvas rows are longer than the part's; x0 is counted in pixels,
  // hence the factor 3 around the whole offset.
  const auto place = [&both](const ColourPicture& part, int x0) {
    for (int y = 0; y < part.height; ++y)
      std::memcpy(&both.bgr[3 * (static_cast<size_t>(y) * both.width + x0)],
                  &part.bgr[3 * static_cast<size_t>(y) * part.width], 3 * static_cast<size_t>(part.width));
  };
  place(left, 0);
  place(right, left.width + kGap);
  return both;
}

// Drops the folder and the last ending, so "scans/a.b.tif" gives "a.b-minutiae.png" in the current
// folder.
std::string default_output(const std::string& imagePath) {
  const size_t slash = imagePath.find_last_of('/');
  std::string name = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // A dot in first place belongs to the name: ".tif" stays whole and gives ".tif-minutiae.png".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name + "-minutiae.png";
}

size_t minutia_count(const DrawnPrint& print) {
  return describe_template(print.templ, print.path, 0).minutiae.size();
}

// Compares in both directions and draws each print right after the comparison in which it was the
// query. Only the result of A against B decides the match and the exit code; the reverse score is
// just reported.
int draw_match(const Arguments& args, int dpi) {
  const auto output = args.value("-o");
  if (!output) throw UsageError("--match needs -o FILE");
  // Checked here although write_picture checks too, so that a wrong ending fails before the
  // library is opened and the prints are extracted.
  if (!is_picture_file_name(*output)) throw UsageError("-o takes a .png or .bmp file name");
  Library library;
  const DrawnPrint a = load_print(args.positional()[0], "", dpi);
  const DrawnPrint b = load_print(args.positional()[1], "", dpi);
  int score = 0, backScore = 0;
  const int result = OvVerify(a.templ.data(), b.templ.data(), &score, 0);
  if (result < 0) throw LibraryError("comparison failed: " + describe_result(result));
  // Must come before the reverse comparison: context 0 keeps the pairing of its last comparison
  // only, and the next OvVerify replaces the one that A's drawing shows.
  const ColourPicture left = draw_print(a, 0);
  if (OvVerify(b.templ.data(), a.templ.data(), &backScore, 0) < 0)
    throw LibraryError("comparison of B with A failed");
  const ColourPicture right = draw_print(b, 0);
  write_picture(side_by_side(left, right), *output);
  int threshold = 0, rotation = 0;
  OvGetVerifyParameters(&threshold, &rotation, 0);
  if (args.flag("--json"))
    std::cout << "{\"picture\": " << json_string(*output) << ", \"score\": " << score
              << ", \"reverse_score\": " << backScore << ", \"threshold\": " << threshold
              << ", \"match\": " << (result == 1 ? "true" : "false")
              << ", \"minutiae\": [" << minutia_count(a) << ", " << minutia_count(b) << "]}\n";
  else
    std::cout << (result == 1 ? "match" : "no match") << " (score " << score << ", B with A "
              << backScore << ", threshold " << threshold << "; " << minutia_count(a) << " and "
              << minutia_count(b) << " minutiae): " << *output << "\n";
  return result == 1 ? kExitOk : kExitNoMatch;
}

}  // namespace

int run_draw(const std::vector<std::string>& words) {
  if (print_help_if_asked(words, kDrawUsage)) return kExitOk;
  Arguments args(words, {"-o", "--dpi"}, {"--match", "--json"});
  // 0 is the default and lies outside the accepted 50 to 5000, so it can stand for "not given".
  const int dpi = args.integer("--dpi", 0, 50, 5000);
  const auto& positional = args.positional();
  if (args.flag("--match")) {
    if (positional.size() != 2) throw UsageError("--match takes two images");
    return draw_match(args, dpi);
  }
  if (positional.empty() || positional.size() > 2)
    throw UsageError("draw takes an image and optionally its template");
  const std::string output = args.value("-o").value_or(default_output(positional[0]));
  if (!is_picture_file_name(output)) throw UsageError("-o takes a .png or .bmp file name");
  Library library;
  const DrawnPrint print = load_print(positional[0], positional.size() == 2 ? positional[1] : "", dpi);
  // Context -1 leaves out paired minutiae, as no comparison has been made in this mode.
  write_picture(draw_print(print, -1), output);
  if (args.flag("--json"))
    std::cout << "{\"picture\": " << json_string(output) << ", \"minutiae\": " << minutia_count(print)
              << "}\n";
  else
    std::cout << minutia_count(print) << " minutiae: " << output << "\n";
  return kExitOk;
}
