// eval: the FVC protocol on a folder of F_I images.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <numeric>
#include <optional>
#include <tuple>

#include "Arguments.h"
#include "Commands.h"
#include "DetCurve.h"
#include "Errors.h"
#include "ImageFile.h"
#include "Json.h"
#include "Library.h"
#include "OutputFile.h"
#include "Parallel.h"
#include "Progress.h"
#include "ScoreSet.h"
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

struct Sample {
  std::string path;
  long finger;
  long impression;
  std::vector<unsigned char> templ;  // empty when extraction failed
  double milliseconds = 0;
};

// "F_I.ext" with decimal F and I and an image extension, else false.
bool parse_sample_name(const std::string& file, long* finger, long* impression) {
  const size_t underscore = file.find('_');
  const size_t dot = file.rfind('.');
  if (underscore == std::string::npos || dot == std::string::npos || dot < underscore) return false;
  auto digits = [&](size_t from, size_t to, long* value) {
    if (from >= to || to - from > 9) return false;
    for (size_t i = from; i < to; ++i)
      if (!std::isdigit(static_cast<unsigned char>(file[i]))) return false;
    *value = std::stol(file.substr(from, to - from));
    return true;
  };
  std::string extension = file.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool image = extension == "bmp" || extension == "png" || extension == "pgm" ||
                     extension == "tif" || extension == "tiff";
  return image && digits(0, underscore, finger) && digits(underscore + 1, dot, impression);
}

std::vector<Sample> find_samples(const std::string& dir) {
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) throw InputError(dir, "not found");
  if (!std::filesystem::is_directory(dir, ec)) throw InputError(dir, "not a folder");
  std::vector<Sample> samples;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    long finger = 0, impression = 0;
    if (entry.is_regular_file() && parse_sample_name(entry.path().filename().string(), &finger, &impression))
      samples.push_back({entry.path().string(), finger, impression, {}, 0});
  }
  if (ec) throw InputError(dir, ec.message());
  std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) {
    return std::tie(a.finger, a.impression) < std::tie(b.finger, b.impression);
  });
  if (samples.size() < 2) throw InputError(dir, "holds fewer than two images named F_I.ext");
  return samples;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string percent(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f %%", rate * 100);
  return text;
}

}  // namespace

int run_eval(const std::vector<std::string>& words) {
  if (print_help_if_asked(words, kEvalUsage)) return kExitOk;
  Arguments args(words, {"--threads", "--det", "--dpi"}, {"--json"});
  if (args.positional().size() != 1) throw UsageError("eval takes one folder");
  const int threads = args.integer("--threads", 1, 1, 32);
  const int dpi = args.integer("--dpi", 0, 50, 5000);
  const std::string dir = args.positional()[0];
  // Opened first: a curve that cannot be written fails the run before it
  // starts, not after it.
  std::optional<OutputFile> det;
  if (const auto detPath = args.value("--det")) det.emplace(*detPath);

  std::vector<Sample> samples = find_samples(dir);
  Library library;
  const std::vector<int> contexts = library.contexts(threads);

  // Images are decoded first, one at a time (the bitmap reader is one
  // library-wide source), then extracted in parallel.
  std::vector<GreyImage> images;
  {
    Progress progress("reading", samples.size());
    for (const Sample& s : samples) {
      // An image that cannot be read counts as a failure to extract.
      try {
        images.push_back(read_grey_image(s.path));
      } catch (const InputError& e) {
        std::cerr << "dactyra: " << e.what() << "\n";
        images.emplace_back();
      }
      progress.step();
    }
  }
  {
    Progress progress("extracting", samples.size());
    parallel_for(samples.size(), threads, [&](size_t i, int worker) {
      if (!images[i].pixels.empty()) {
        Extraction e = extract_template(images[i], dpi, contexts[worker], OV_FORMAT_1);
        samples[i].milliseconds = e.milliseconds;
        if (e.result >= 0) samples[i].templ = std::move(e.templ);
      }
      progress.step();
    });
  }
  size_t screenResolutionFailures = 0;
  for (size_t i = 0; i < samples.size(); ++i)
    if (samples[i].templ.empty() && !images[i].pixels.empty() && has_screen_resolution(images[i], dpi))
      ++screenResolutionFailures;
  if (screenResolutionFailures > 0)
    std::cerr << "dactyra: " << screenResolutionFailures
              << " images that failed to extract record 72 or 96 dpi, the default of image tools and "
                 "almost never a fingerprint's resolution; give the scanner's resolution with --dpi\n";

  struct Pair {
    size_t a, b;
    bool genuine;
    int score = 0;
  };
  std::vector<Pair> pairs;
  std::vector<long> fingers;
  for (size_t a = 0; a < samples.size(); ++a) {
    if (fingers.empty() || fingers.back() != samples[a].finger) fingers.push_back(samples[a].finger);
    for (size_t b = a + 1; b < samples.size(); ++b)
      pairs.push_back({a, b, samples[a].finger == samples[b].finger});
  }

  std::vector<double> compareSeconds(threads, 0.0);
  std::vector<size_t> compared(threads, 0);
  {
    Progress progress("comparing", pairs.size());
    parallel_for(pairs.size(), threads, [&](size_t i, int worker) {
      Pair& p = pairs[i];
      const auto& query = samples[p.a].templ;
      const auto& reference = samples[p.b].templ;
      if (!query.empty() && !reference.empty()) {
        const auto start = std::chrono::steady_clock::now();
        const int result = OvVerify(query.data(), reference.data(), &p.score, contexts[worker]);
        compareSeconds[worker] +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++compared[worker];
        if (result < 0) throw LibraryError("comparison of " + samples[p.a].path + " with " +
                                           samples[p.b].path + " failed: " + describe_result(result));
      }
      progress.step();
    });
  }

  ScoreSet scores;
  for (const Pair& p : pairs) p.genuine ? scores.addGenuine(p.score) : scores.addImpostor(p.score);

  std::vector<double> times;
  size_t failures = 0, minutiae = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    if (!images[i].pixels.empty()) times.push_back(s.milliseconds);
    if (s.templ.size() < 4) ++failures;
    else minutiae += s.templ[3];  // format 1 keeps the minutia count in byte 3
  }
  const double totalSeconds = std::accumulate(compareSeconds.begin(), compareSeconds.end(), 0.0);
  const size_t totalCompared = std::accumulate(compared.begin(), compared.end(), size_t{0});

  const double eer = scores.equalErrorRate();
  const double fmr100 = scores.fnmrAtFmr(0.01);
  const double fmr1000 = scores.fnmrAtFmr(0.001);
  const double zeroFmr = scores.fnmrAtFmr(0.0);
  const ScoreSet::Rates at20 = scores.at(20), at35 = scores.at(35);
  const double msMedian = median(times);
  const double msMean = times.empty() ? 0 : std::accumulate(times.begin(), times.end(), 0.0) / times.size();
  const double perSecond = totalSeconds > 0 ? totalCompared / totalSeconds : 0;
  const size_t extracted = samples.size() - failures;
  const double minutiaeMean = extracted ? static_cast<double>(minutiae) / extracted : 0;

  if (det) det->commit(det_svg("DET curve: " + std::filesystem::path(dir).filename().string(), scores.detPoints()));

  if (args.flag("--json")) {
    std::cout << "{\"images\": " << samples.size() << ", \"fingers\": " << fingers.size()
              << ", \"genuine\": " << scores.genuineCount() << ", \"impostor\": " << scores.impostorCount()
              << ", \"fte\": " << failures << ", \"eer\": " << json_number(eer)
              << ", \"fmr100\": " << json_number(fmr100) << ", \"fmr1000\": " << json_number(fmr1000)
              << ", \"zerofmr\": " << json_number(zeroFmr) << ", \"at_threshold\": {\"20\": {\"fnmr\": "
              << json_number(at20.fnmr) << ", \"fmr\": " << json_number(at20.fmr)
              << "}, \"35\": {\"fnmr\": " << json_number(at35.fnmr) << ", \"fmr\": " << json_number(at35.fmr)
              << "}}, \"extract_ms_median\": " << json_number(msMedian)
              << ", \"extract_ms_mean\": " << json_number(msMean)
              << ", \"compare_per_s_thread\": " << json_number(perSecond)
              << ", \"minutiae_mean\": " << json_number(minutiaeMean) << "}\n";
    return kExitOk;
  }
  char line[128];
  auto row = [&](const char* label, const std::string& value) {
    std::snprintf(line, sizeof line, "%-30s %s\n", label, value.c_str());
    std::cout << line;
  };
  auto fixed = [](double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return std::string(text);
  };
  row("images", std::to_string(samples.size()));
  row("fingers", std::to_string(fingers.size()));
  row("genuine comparisons", std::to_string(scores.genuineCount()));
  row("impostor comparisons", std::to_string(scores.impostorCount()));
  row("failures to extract", std::to_string(failures));
  row("EER", percent(eer));
  row("FMR100 (FNMR at FMR <= 1%)", percent(fmr100));
  row("FMR1000 (FNMR at FMR <= 0.1%)", percent(fmr1000));
  row("ZeroFMR (FNMR at FMR = 0)", percent(zeroFmr));
  row("threshold 20: FNMR / FMR", percent(at20.fnmr) + " / " + percent(at20.fmr));
  row("threshold 35: FNMR / FMR", percent(at35.fnmr) + " / " + percent(at35.fmr));
  row("extraction ms median / mean", fixed(msMedian, 2) + " / " + fixed(msMean, 2));
  row("comparisons per s per thread", fixed(perSecond, 0));
  row("minutiae per template", fixed(minutiaeMean, 1));
  return kExitOk;
}
