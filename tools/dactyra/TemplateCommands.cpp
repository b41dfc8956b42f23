// extract, convert and info.
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "Arguments.h"
#include "Commands.h"
#include "Errors.h"
#include "ImageFile.h"
#include "Json.h"
#include "Library.h"
#include "OutputFile.h"
#include "TemplateInfo.h"
#include "dactyra.h"

namespace {

// Three subcommands, extract, convert and info, each called by main with the words after the
// command name and each returning the exit code. All of them answer a help request first, then
// check their options, and only then create the Library object and touch the input, so a usage
// mistake ends the run before any template work. run_convert and run_info handle one template and
// let errors propagate to main's handlers. run_extract takes many images and turns a FileError
// into a message for that image, then goes on with the next.
const char* kExtractUsage =
    "usage: dactyra extract IMAGE... [--format 1|2|3|classic|iso|ansi] [--dpi N]\n"
    "                       [-o FILE | --out-dir DIR] [--json]\n"
    "Extracts a template from each image (Windows bitmap, PNG, PGM or TIFF) and\n"
    "reports its quality class (0 low, 1 medium, 2 good). --dpi overrides the\n"
    "resolution the file records (500 when it records none). -o names the\n"
    "template file of a single image; --out-dir writes one file per image.\n"
    "Exit code 0 when every image gave a template, 3 otherwise.\n";

const char* kConvertUsage =
    "usage: dactyra convert TEMPLATE --format 1|2|3|classic|iso|ansi -o FILE [--json]\n"
    "Reads a template in any supported format and writes it in another.\n";

const char* kInfoUsage =
    "usage: dactyra info TEMPLATE [--json]\n"
    "Shows a template's format, size, minutiae (x, y, type, angle, quality)\n"
    "and number of edges.\n";

const char* type_name(int type) { return type == 1 ? "ending" : type == 2 ? "bifurcation" : "other"; }

}  // namespace

int run_extract(const std::vector<std::string>& words) {
  if (print_help_if_asked(words, kExtractUsage)) return kExitOk;
  Arguments args(words, {"--format", "--dpi", "-o", "--out-dir"}, {"--json"});
  const auto& images = args.positional();
  if (images.empty()) throw UsageError("extract needs at least one image");
  const int format = format_code(args.value("--format").value_or("1"));
  // 0 lies outside the accepted 50 to 5000, so it can only mean that --dpi was absent; it is
  // passed on as it is to extract_template.
  const int dpi = args.integer("--dpi", 0, 50, 5000);
  const auto single = args.value("-o");
  const auto outDir = args.value("--out-dir");
  if (single && outDir) throw UsageError("use -o or --out-dir, not both");
  if (single && images.size() != 1) throw UsageError("-o takes one image; use --out-dir for several");
  if (outDir) {
    // The error_code overload does not throw, and a directory that already exists is no error. A
    // failure here ends the whole command before the first image, unlike a failed write in the
    // loop.
    std::error_code ec;
    std::filesystem::create_directories(*outDir, ec);
    if (ec) throw OutputError(*outDir, ec.message());
  }

  Library library;
  bool allExtracted = true;
  const bool json = args.flag("--json");
  // The JSON array is printed piece by piece: the bracket here, a comma before each element but
  // the first, and the closing bracket after the loop.
  if (json) std::cout << "[";
  for (size_t i = 0; i < images.size(); ++i) {
    const std::string& path = images[i];
    // Fresh for each image, because the reporting below reads them as state: an empty error means
    // success, an empty written means that no file was asked for.
    std::string error, written;
    Extraction extraction;
    try {
      const GreyImage image = read_grey_image(path);
      extraction = extract_template(image, dpi, 0, format);
      // One field carries two things: a negative result is a failure code, any other is the
      // quality class that gets printed.
      if (extraction.result < 0) {
        error = path + ": " + describe_extraction_failure(image, dpi, extraction.result);
      } else if (single || outDir) {
        // With --out-dir out, scans/a.png becomes out/a plus the extension of the chosen format;
        // the image's own folder and extension are dropped.
        written = single ? *single
                         : (std::filesystem::path(*outDir) /
                            (std::filesystem::path(path).stem().string() + format_extension(format)))
                               .string();
        write_output_file(written, extraction.templ);
      }
    } catch (const FileError& e) {
      error = e.what();
    }
    // Once false this stays false, so one failed image decides the exit code even when later ones
    // succeed.
    allExtracted = allExtracted && error.empty();
    // With --json a failure becomes an element of the array on stdout; in text mode it goes to
    // stderr, apart from the results.
    if (json) {
      std::cout << (i ? "," : "") << "\n  {\"image\": " << json_string(path);
      if (error.empty())
        std::cout << ", \"quality_class\": " << extraction.result << ", \"bytes\": " << extraction.templ.size()
                  << ", \"template\": " << (written.empty() ? "null" : json_string(written));
      else
        std::cout << ", \"error\": " << json_string(error);
      std::cout << "}";
    } else if (error.empty()) {
      std::cout << path << ": quality class " << extraction.result << ", " << extraction.templ.size()
                << " bytes" << (written.empty() ? "" : " -> " + written) << "\n";
    } else {
      std::cerr << "dactyra: " << error << "\n";
    }
  }
  if (json) std::cout << "\n]\n";
  return allExtracted ? kExitOk : kExitUnreadable;
}

int run_convert(const std::vector<std::string>& words) {
  if (print_help_if_asked(words, kConvertUsage)) return kExitOk;
  Arguments args(words, {"--format", "-o"}, {"--json"});
  if (args.positional().size() != 1) throw UsageError("convert takes one template");
  const auto formatName = args.value("--format");
  const auto output = args.value("-o");
  if (!formatName || !output) throw UsageError("convert needs --format and -o");
  const int format = format_code(*formatName);
  const std::string& path = args.positional()[0];
  Library library;
  // The output is written only after the conversion has returned, so a refused template throws
  // before the output file is touched.
  const auto converted = convert_template(read_file_bytes(path, kMaxTemplateFile), path, 0, format);
  write_output_file(*output, converted);
  if (args.flag("--json"))
    std::cout << "{\"template\": " << json_string(*output) << ", \"format\": " << json_string(*formatName)
              << ", \"bytes\": " << converted.size() << "}\n";
  else
    std::cout << path << " -> " << *output << " (format " << *formatName << ", " << converted.size()
              << " bytes)\n";
  return kExitOk;
}

int run_info(const std::vector<std::string>& words) {
  if (print_help_if_asked(words, kInfoUsage)) return kExitOk;
  Arguments args(words, {}, {"--json"});
  if (args.positional().size() != 1) throw UsageError("info takes one template");
  const std::string& path = args.positional()[0];
  Library library;
  // The format and byte count describe the file as given, while the minutiae and image size come
  // from an ISO conversion of it and the edge count from an ANSI one.
  const TemplateInfo info = describe_template(read_file_bytes(path, kMaxTemplateFile), path, 0);
  if (args.flag("--json")) {
    std::cout << "{\"format\": " << json_string(info.format) << ", \"bytes\": " << info.bytes
              << ", \"image_width\": " << info.imageWidth << ", \"image_height\": " << info.imageHeight
              << ", \"edges\": " << info.edges << ", \"minutiae\": [";
    for (size_t i = 0; i < info.minutiae.size(); ++i) {
      const MinutiaInfo& m = info.minutiae[i];
      std::cout << (i ? ", " : "") << "{\"x\": " << m.x << ", \"y\": " << m.y << ", \"type\": "
                << json_string(type_name(m.type)) << ", \"angle\": " << m.angle
                << ", \"quality\": " << m.quality << "}";
    }
    std::cout << "]}\n";
    return kExitOk;
  }
  std::cout << "format   " << info.format << "\nbytes    " << info.bytes << "\nimage    "
            << info.imageWidth << " x " << info.imageHeight << "\nminutiae " << info.minutiae.size()
            << "\nedges    " << info.edges << "\n\n    x     y  type         angle  quality\n";
  for (const MinutiaInfo& m : info.minutiae) {
    // A row takes 41 characters with its newline (5+1+5+2+12+1+5+2+7+1): x and y are masked to 14
    // bits, so at most 16383, and the longest type name has 11 letters. Keep the widths in step
    // with the heading above.
    char line[80];
    std::snprintf(line, sizeof line, "%5d %5d  %-12s %5d  %7d\n", m.x, m.y, type_name(m.type), m.angle,
                  m.quality);
    std::cout << line;
  }
  return kExitOk;
}
