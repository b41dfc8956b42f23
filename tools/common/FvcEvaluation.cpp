/*
 * Runs an all-against-all comparison over a folder of fingerprint images named F_I.ext and reports
 * error rates and speeds. The constructor lists and sorts the samples, then readImages(),
 * extract() and compare() must run in that order, since each works on what the one before stored.
 * figures() only reads the collected state. Images and samples share their index throughout, and
 * an image without pixels or an empty template marks a step that failed, so one bad file does not
 * end the run.
 */
#include "FvcEvaluation.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <numeric>
#include <tuple>

#include "Errors.h"
#include "Json.h"
#include "Parallel.h"
#include "Progress.h"
#include "dactyra.h"

// Takes a copy so that sorting leaves the caller's order alone. An even count averages the middle
// two: 1, 3, 8, 10 gives (3 + 8) / 2 = 5.5.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The rate is a fraction: 0.0123 becomes "1.23 %".
std::string percent(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f %%", rate * 100);
  return text;
}

// The count is the single byte at index 3, so it lies in 0..255. A shorter template, the empty one
// included, has no count, which figures() takes as a failed extraction.
std::optional<int> format1_minutiae(const std::vector<unsigned char>& templ) {
  if (templ.size() < 4) return std::nullopt;
  return templ[3];
}

// OvVerify gets bare pointers without lengths, so empty templates must be turned away before the
// call. They score 0 like a plain mismatch, while a negative result is an error and throws.
int verify_or_zero(const std::vector<unsigned char>& probe, const std::vector<unsigned char>& reference, int context,
                   const std::function<std::string()>& what) {
  if (probe.empty() || reference.empty()) return 0;
  int score = 0;
  const int result = OvVerify(probe.data(), reference.data(), &score, context);
  if (result < 0) throw LibraryError("verification of " + what() + " failed: " + describe_result(result));
  return score;
}

// "12_3.PNG" gives finger 12 and impression 3. The first underscore and the last dot are the
// borders, so "1_2_3.png" fails on the digits of "2_3". On false, finger may already have been
// written, so callers should use the outputs only on true.
bool parse_fvc_sample_name(const std::string& file, long* finger, long* impression) {
  const size_t underscore = file.find('_');
  const size_t dot = file.rfind('.');
  if (underscore == std::string::npos || dot == std::string::npos || dot < underscore) return false;
  auto digits = [&](size_t from, size_t to, long* value) {
    // Nine digits at most fit even a 32-bit long, so stol below cannot overflow and throw.
    if (from >= to || to - from > 9) return false;
    for (size_t i = from; i < to; ++i)
      if (!std::isdigit(static_cast<unsigned char>(file[i]))) return false;
    *value = std::stol(file.substr(from, to - from));
    return true;
  };
  std::string extension = file.substr(dot + 1);
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool image = extension == "bmp" || extension == "png" || extension == "pgm" ||
                     extension == "tif" || extension == "tiff";
  return image && digits(0, underscore, finger) && digits(underscore + 1, dot, impression);
}

FvcEvaluation::FvcEvaluation(const std::string& dir) {
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) throw InputError(dir, "not found");
  if (!std::filesystem::is_directory(dir, ec)) throw InputError(dir, "not a folder");
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    // A new sample for each entry, so numbers half parsed from a rejected name cannot leak into
    // the next one.
    FvcSample sample;
    if (entry.is_regular_file() &&
        parse_fvc_sample_name(entry.path().filename().string(), &sample.finger, &sample.impression)) {
      sample.path = entry.path().string();
      samples_.push_back(std::move(sample));
    }
  }
  // If the folder cannot be opened, the iterator equals the end and the loop is skipped; this
  // check tells that case from an empty folder.
  if (ec) throw InputError(dir, ec.message());
  // Directory order is unspecified. The numeric sort puts finger 2 before finger 10 and keeps the
  // impressions of a finger adjacent, which the finger counting in figures() and the grouping in
  // FvcEnrolment rely on.
  std::sort(samples_.begin(), samples_.end(), [](const FvcSample& a, const FvcSample& b) {
    return std::tie(a.finger, a.impression) < std::tie(b.finger, b.impression);
  });
  if (samples_.size() < 2) throw InputError(dir, "holds fewer than two images named F_I.ext");
}

// An unreadable file is reported and gets an empty image in its place; without that placeholder
// all later images would shift against their samples.
void FvcEvaluation::readImages() {
  Progress progress("reading", samples_.size());
  images_.clear();
  for (const FvcSample& s : samples_) {
    try {
      images_.push_back(read_grey_image(s.path));
    } catch (const InputError& e) {
      std::cerr << "dactyra: " << e.what() << "\n";
      images_.emplace_back();
    }
    progress.step();
  }
}

// The extractor gets the worker number so that it can use resources of its own per thread. Samples
// without a readable image are skipped and their template is left as it was.
void FvcEvaluation::extract(int threads, const Extractor& extract) {
  Progress progress("extracting", samples_.size());
  parallel_for(samples_.size(), threads, [&](size_t i, int worker) {
    if (i < images_.size() && !images_[i].pixels.empty()) {
      Extraction e = extract(images_[i], worker);
      samples_[i].milliseconds = e.milliseconds;
      // A negative result drops whatever the extractor put in the template, so later steps need
      // only test for empty.
      samples_[i].templ = e.result >= 0 ? std::move(e.templ) : std::vector<unsigned char>();
    }
    progress.step();
  });
}

// Compares each unordered pair once: 4 samples give 4 * 3 / 2 = 6 pairs. A pair is genuine when
// both samples come from the same finger.
void FvcEvaluation::compare(const std::vector<int>& contexts) {
  struct Pair {
    size_t a, b;
    bool genuine;
    int score = 0;
  };
  std::vector<Pair> pairs;
  for (size_t a = 0; a < samples_.size(); ++a)
    for (size_t b = a + 1; b < samples_.size(); ++b)
      pairs.push_back({a, b, samples_[a].finger == samples_[b].finger});

  const int workers = static_cast<int>(contexts.size());
  // One slot per worker lets the threads add up time and counts without a lock; the sums are
  // formed after the parallel part.
  std::vector<double> seconds(workers, 0.0);
  std::vector<size_t> compared(workers, 0);
  {
    Progress progress("comparing", pairs.size());
    parallel_for(pairs.size(), workers, [&](size_t i, int worker) {
      Pair& p = pairs[i];
      const auto& query = samples_[p.a].templ;
      const auto& reference = samples_[p.b].templ;
      // A pair with a missing template keeps score 0. It still enters the score set below, so
      // failed extractions raise the FNMR, but it is left out of the speed figures.
      if (!query.empty() && !reference.empty()) {
        const auto start = std::chrono::steady_clock::now();
        const int result = OvVerify(query.data(), reference.data(), &p.score, contexts[worker]);
        seconds[worker] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++compared[worker];
        if (result < 0)
          throw LibraryError("comparison of " + samples_[p.a].path + " with " + samples_[p.b].path +
                             " failed: " + describe_result(result));
      }
      progress.step();
    });
  }
  // Starting from an empty set makes a repeated call replace the old scores. It is filled on this
  // thread only, after the workers are done.
  scores_ = ScoreSet();
  for (const Pair& p : pairs) p.genuine ? scores_.addGenuine(p.score) : scores_.addImpostor(p.score);
  compareSeconds_ = std::accumulate(seconds.begin(), seconds.end(), 0.0);
  compared_ = std::accumulate(compared.begin(), compared.end(), size_t{0});
}

FvcFigures FvcEvaluation::figures() const {
  FvcFigures f;
  f.images = samples_.size();
  std::vector<double> times;
  size_t minutiae = 0;
  for (size_t i = 0; i < samples_.size(); ++i) {
    const FvcSample& s = samples_[i];
    // Counts a finger wherever the number changes from the sample before, which is right only
    // because the samples are sorted.
    if (i == 0 || samples_[i - 1].finger != s.finger) ++f.fingers;
    // Images that were never read have no extraction time; counting their zeros would pull the
    // median and mean down.
    if (i < images_.size() && !images_[i].pixels.empty()) times.push_back(s.milliseconds);
    if (const auto count = format1_minutiae(s.templ)) minutiae += *count;
    else ++f.failures;
  }
  f.genuine = scores_.genuineCount();
  f.impostor = scores_.impostorCount();
  f.eer = scores_.equalErrorRate();
  f.fmr100 = scores_.fnmrAtFmr(0.01);
  f.fmr1000 = scores_.fnmrAtFmr(0.001);
  f.zeroFmr = scores_.fnmrAtFmr(0.0);
  f.at20 = scores_.at(20);
  f.at35 = scores_.at(35);
  f.extractMsMedian = median(times);
  f.extractMsMean = times.empty() ? 0 : std::accumulate(times.begin(), times.end(), 0.0) / times.size();
  // The seconds are summed over all workers, so this is the speed of one thread: two workers doing
  // 500 comparisons in 0.5 s each give 1000 / 1.0 = 1000. The time covers the library calls alone.
  f.comparisonsPerSecond = compareSeconds_ > 0 ? compared_ / compareSeconds_ : 0;
  const size_t extracted = f.images - f.failures;
  // Averages over the samples that have a template, not over all images; with none the mean is 0.
  f.minutiaeMean = extracted ? static_cast<double>(minutiae) / extracted : 0;
  return f;
}

void print_fvc_figures(const FvcFigures& f, bool json, std::ostream& out) {
  if (json) {
    out << "{\"images\": " << f.images << ", \"fingers\": " << f.fingers << ", \"genuine\": " << f.genuine
        << ", \"impostor\": " << f.impostor << ", \"fte\": " << f.failures << ", \"eer\": " << json_number(f.eer)
        << ", \"fmr100\": " << json_number(f.fmr100) << ", \"fmr1000\": " << json_number(f.fmr1000)
        << ", \"zerofmr\": " << json_number(f.zeroFmr) << ", \"at_threshold\": {\"20\": {\"fnmr\": "
        << json_number(f.at20.fnmr) << ", \"fmr\": " << json_number(f.at20.fmr)
        << "}, \"35\": {\"fnmr\": " << json_number(f.at35.fnmr) << ", \"fmr\": " << json_number(f.at35.fmr)
        << "}}, \"extract_ms_median\": " << json_number(f.extractMsMedian)
        << ", \"extract_ms_mean\": " << json_number(f.extractMsMean)
        << ", \"compare_per_s_thread\": " << json_number(f.comparisonsPerSecond)
        << ", \"minutiae_mean\": " << json_number(f.minutiaeMean) << "}\n";
    return;
  }
  // One buffer serves all rows; snprintf cuts a row at 127 characters.
  char line[128];
  auto row = [&](const char* label, const std::string& value) {
    std::snprintf(line, sizeof line, "%-30s %s\n", label, value.c_str());
    out << line;
  };
  // The precision is passed through the asterisk in the format, so each row can choose its number
  // of decimals.
  auto fixed = [](double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return std::string(text);
  };
  row("images", std::to_string(f.images));
  row("fingers", std::to_string(f.fingers));
  row("genuine comparisons", std::to_string(f.genuine));
  row("impostor comparisons", std::to_string(f.impostor));
  row("failures to extract", std::to_string(f.failures));
  row("EER", percent(f.eer));
  row("FMR100 (FNMR at FMR <= 1%)", percent(f.fmr100));
  row("FMR1000 (FNMR at FMR <= 0.1%)", percent(f.fmr1000));
  row("ZeroFMR (FNMR at FMR = 0)", percent(f.zeroFmr));
  row("threshold 20: FNMR / FMR", percent(f.at20.fnmr) + " / " + percent(f.at20.fmr));
  row("threshold 35: FNMR / FMR", percent(f.at35.fnmr) + " / " + percent(f.at35.fmr));
  row("extraction ms median / mean", fixed(f.extractMsMedian, 2) + " / " + fixed(f.extractMsMean, 2));
  row("comparisons per s per thread", fixed(f.comparisonsPerSecond, 0));
  row("minutiae per template", fixed(f.minutiaeMean, 1));
}
