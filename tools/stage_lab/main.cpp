// stage_lab: extraction with the optional stages a context leaves off, for
// measuring and looking at them. Links the library's core.
//
//   stage_lab eval DIR [STAGES] [--threads N] [--dpi N] [--det FILE.svg] [--json]
//   stage_lab draw IMAGE -o FILE.png [STAGES] [--dpi N]
//
// eval runs the FVC protocol of `dactyra eval` on a folder of F_I images with
// the chosen stages on; draw extracts one image so and draws its template
// over the working image: the library's display draws the minutiae (cores
// and deltas among them), and the tool rings cores in red and marks deltas
// with orange triangles. With --classify, eval also lists the pattern class of
// every impression and how well each finger's impressions agree. With
// --trace, draw writes the template in format 3 and draws the polylines it
// carries, read back from it, in green, ringing the minutiae tied to a traced
// ridge in yellow (eval keeps format 1). Exit codes: 0 success, 2 usage
// error, 3 unreadable input or failed extraction.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Arguments.h"
#include "DetCurve.h"
#include "Errors.h"
#include "FvcEvaluation.h"
#include "Library.h"
#include "OutputFile.h"
#include "PatternReport.h"
#include "PictureFile.h"
#include "StageExtractor.h"
#include "Stages.h"
#include "dactyra.h"
#include "templates/OvTemplate.h"

namespace {

std::string usage() {
  return "usage: stage_lab eval DIR [STAGES] [--threads N] [--dpi N] [--det FILE.svg] [--json]\n"
         "       stage_lab draw IMAGE -o FILE.png [STAGES] [--dpi N]\n"
         "STAGES, any of:\n" +
         stage_usage();
}

std::set<std::string> with_stages(std::set<std::string> names, const std::set<std::string>& stages) {
  names.insert(stages.begin(), stages.end());
  return names;
}

int run_eval(const std::vector<std::string>& words) {
  const Arguments args(words, with_stages({"--threads", "--dpi", "--det"}, stage_valued_options()),
                       with_stages({"--json"}, stage_flags()));
  if (args.positional().size() != 1) throw UsageError("eval takes one folder");
  const int threads = args.integer("--threads", 1, 1, 32);
  const int dpi = args.integer("--dpi", 0, 50, 5000);
  const std::string dir = args.positional()[0];
  const ExtractParams params = stage_params(args);
  const auto det = args.value("--det");
  if (det) check_writable(*det);  // before the run, so that a bad path fails at once

  FvcEvaluation evaluation(dir);
  Library library;
  const std::vector<int> contexts = library.contexts(threads);
  std::vector<std::unique_ptr<StageExtractor>> extractors;
  for (int w = 0; w < threads; ++w) extractors.push_back(std::make_unique<StageExtractor>(params));
  evaluation.readImages();
  std::vector<PatternOutcome> patterns(evaluation.samples().size());
  evaluation.extract(threads, [&](const GreyImage& image, int worker) {
    Extraction e = extractors[worker]->extract(image, dpi);
    const OvModuleExtract& module = extractors[worker]->module();
    if (e.result >= 0)
      patterns[static_cast<size_t>(&image - evaluation.images().data())] = {module.patternClass(),
                                                                           module.classConfidence()};
    return e;
  });
  evaluation.compare(contexts);
  if (det) {
    const std::string title = std::filesystem::path(dir).filename().string() + ", stages: " + stage_names(args);
    write_output_file(*det, det_svg("DET curve: " + title, evaluation.scores().detPoints()));
  }
  if (!args.flag("--json")) std::cout << "stages: " << stage_names(args) << "\n";
  print_fvc_figures(evaluation.figures(), args.flag("--json"), std::cout);
  if (params.classify && !args.flag("--json")) print_pattern_report(evaluation.samples(), patterns, std::cout);
  return kExitOk;
}

// Marks drawn over the display's picture.
class Marker {
 public:
  explicit Marker(ColourPicture& picture) : p_(picture) {}

  void dot(int x, int y, unsigned char r, unsigned char g, unsigned char b, int size = 2) {
    for (int dy = 0; dy < size; ++dy)
      for (int dx = 0; dx < size; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= p_.width || py >= p_.height) continue;
        unsigned char* c = &p_.bgr[3 * (static_cast<size_t>(py) * p_.width + px)];
        c[0] = b;
        c[1] = g;
        c[2] = r;
      }
  }
  void line(double x0, double y0, double x1, double y1, unsigned char r, unsigned char g, unsigned char b,
            int size = 2) {
    const int steps = static_cast<int>(std::ceil(std::hypot(x1 - x0, y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      dot(static_cast<int>(std::lround(x0 + t * (x1 - x0))), static_cast<int>(std::lround(y0 + t * (y1 - y0))), r, g, b,
          size);
    }
  }
  void ring(int x, int y, double radius, unsigned char r, unsigned char g, unsigned char b) {
    for (int i = 0; i < 60; ++i) {
      const double a = i * 2 * M_PI / 60, c = (i + 1) * 2 * M_PI / 60;
      line(x + radius * std::cos(a), y + radius * std::sin(a), x + radius * std::cos(c), y + radius * std::sin(c), r, g,
           b, 1);
    }
  }
  // A red ring with a cross at its centre.
  void core(int x, int y) {
    for (double radius : {11.0, 12.0}) {
      for (int i = 0; i < 90; ++i) {
        const double a = i * 2 * M_PI / 90, b = (i + 1) * 2 * M_PI / 90;
        line(x + radius * std::cos(a), y + radius * std::sin(a), x + radius * std::cos(b),
             y + radius * std::sin(b), 230, 0, 0);
      }
    }
    line(x - 5, y, x + 5, y, 230, 0, 0);
    line(x, y - 5, x, y + 5, 230, 0, 0);
  }
  // An orange triangle standing on its base.
  void delta(int x, int y) {
    for (double side : {14.0, 16.0}) {
      const double top = y - side * 0.66, bottom = y + side * 0.5, half = side * 0.6;
      line(x, top, x - half, bottom, 255, 130, 0);
      line(x - half, bottom, x + half, bottom, 255, 130, 0);
      line(x + half, bottom, x, top, 255, 130, 0);
    }
  }

 private:
  ColourPicture& p_;
};

// Draws the polylines of a format 3 template, as read back from it, in green
// (vertices lighter) and rings the minutiae tied to a traced ridge
// in yellow; returns the counts for the report line, with the points of the
// ridge lines drawn from the polylines.
std::string draw_polylines(const std::vector<unsigned char>& templ, const OvModuleExtract& module, Marker& marker) {
  OvTemplate read(nullptr);
  if (!read.deserializa(templ.data(), templ.size()))
    throw LibraryError("the traced template does not read back");
  const int dx = module.offsetX(), dy = module.offsetY();
  for (int k = 0; k < read.polylineCount(); ++k) {
    const PolylineRange range = read.polylineRanges()[k];
    for (int i = range.first; i <= range.last; ++i) {
      const PolylinePoint p = read.polylinePoints()[i];
      if (i > range.first) {
        const PolylinePoint q = read.polylinePoints()[i - 1];
        marker.line(q.x - dx, q.y - dy, p.x - dx, p.y - dy, 0, 190, 0, 1);
      }
      marker.dot(p.x - dx, p.y - dy, 150, 255, 150, 1);
    }
  }
  int tied = 0;
  for (int i = 0; i < read.minutiaCount(); ++i) {
    const TemplateMinutia& m = read.minutia(i);
    if (m.ridgeLine == 0) continue;
    marker.ring(m.x - dx, m.y - dy, 6, 255, 220, 0);
    ++tied;
  }
  // The ridge lines the matcher's ridge refinement would draw from them.
  read.buildRidgeLines();
  int linePoints = 0;
  for (int k = 0; k < read.ridgeLineCount(); ++k) linePoints += read.ridgeLine(k).count();
  return "; " + std::to_string(read.polylineCount()) + " polylines of " + std::to_string(read.polylinePointCount()) +
         " vertices, " + std::to_string(linePoints) + " ridge-line points, " + std::to_string(tied) +
         " minutiae tied to a ridge";
}

int run_draw(const std::vector<std::string>& words) {
  const Arguments args(words, with_stages({"-o", "--dpi"}, stage_valued_options()), stage_flags());
  if (args.positional().size() != 1) throw UsageError("draw takes one image");
  const auto output = args.value("-o");
  if (!output || !is_picture_file_name(*output)) throw UsageError("draw needs -o FILE.png or FILE.bmp");
  const int dpi = args.integer("--dpi", 0, 50, 5000);
  const std::string path = args.positional()[0];

  Library library;
  const GreyImage image = read_grey_image(path);
  const ExtractParams params = stage_params(args);
  const bool traced = params.traceRidges != 0;
  StageExtractor extractor(params);
  const Extraction extraction = extractor.extract(image, dpi, traced ? kFormat3 : kFormat1);
  if (extraction.result != kExtractOk)
    throw InputError(path, "extraction failed with module code " + std::to_string(extraction.result));
  OvModuleExtract& module = extractor.module();
  const WorkingImage& work = module.workImage();

  // Minutiae with their directions, without the edges between them.
  OvSetBiometricDisplayColors(0xFF0000, 0xFF00FF, OV_COLOR_NONE, OV_COLOR_NONE, 0x0000FF, 0xFF00FF);
  ColourPicture picture;
  picture.width = work.width();
  picture.height = work.height();
  picture.bgr.resize(3 * static_cast<size_t>(picture.width) * picture.height);
  const int drawn = OvBiometricDisplayRaw(extraction.templ.data(), work.pixels(), picture.width,
                                          picture.height, 500, picture.bgr.data(), -1);
  if (drawn < 0) throw LibraryError("drawing failed: " + describe_result(drawn));
  Marker marker(picture);
  std::string ridges;
  if (traced) ridges = draw_polylines(extraction.templ, module, marker);
  int cores = 0, deltas = 0, minutiae = 0;
  std::string points;
  for (int i = 0; i < module.minutiaCount(); ++i) {
    const TemplateMinutia& m = module.minutia(i);
    const int x = m.x - module.offsetX(), y = m.y - module.offsetY();
    if (m.type == kCore) {
      marker.core(x, y);
      ++cores;
      points += " core (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    } else if (m.type == kDelta) {
      marker.delta(x, y);
      ++deltas;
      points += " delta (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    } else {
      ++minutiae;
    }
  }
  write_picture(picture, *output);
  std::cout << path << " (stages: " << stage_names(args) << "): " << minutiae << " minutiae, " << cores
            << " cores, " << deltas << " deltas;" << (points.empty() ? " none" : points) << ridges << ": " << *output
            << "\n";
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    (argc < 2 ? std::cerr : std::cout) << usage();
    return argc < 2 ? kExitUsage : kExitOk;
  }
  const std::string command = argv[1];
  const std::vector<std::string> words(argv + 2, argv + argc);
  try {
    if (command == "eval") return run_eval(words);
    if (command == "draw") return run_draw(words);
    std::cerr << "stage_lab: unknown command '" << command << "'\n" << usage();
    return kExitUsage;
  } catch (const UsageError& e) {
    std::cerr << "stage_lab " << command << ": " << e.what() << "\n" << usage();
    return kExitUsage;
  } catch (const std::exception& e) {
    std::cerr << "stage_lab: " << e.what() << "\n";
    return kExitUnreadable;
  }
}
