/*
 * Measures how templates fused from several impressions verify compared with impression 1 alone.
 * The constructor groups the sample indices of an evaluation by finger, run() enrols the fingers
 * and then scores the probes against both kinds of template, and figures() turns the stored
 * attempts into rates for a threshold. Because the attempts are kept, figures() can be called for
 * several thresholds after one run. The evaluation is held by reference and must outlive this
 * object, with its images read and templates extracted before run().
 */
#include "FvcEnrolment.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "Json.h"
#include "Parallel.h"
#include "Progress.h"
#include "dactyra.h"

namespace {

// One probe against one finger, scored on both of the finger's templates. The scores start at 0,
// which is what an attempt against a missing template keeps.
struct Comparison {
  size_t probe;      // sample index
  size_t finger;     // index into the fingers
  bool genuine;
  int fusedScore = 0, singleScore = 0;
};

}  // namespace

FvcEnrolment::FvcEnrolment(const FvcEvaluation& evaluation, int enrolImpressions)
    : evaluation_(evaluation), enrolImpressions_(enrolImpressions) {
  const auto& samples = evaluation.samples();
  for (size_t i = 0; i < samples.size(); ++i) {
    // The samples are sorted by finger, so a change of id is enough to start a new group; unsorted
    // samples would split a finger into several.
    if (fingers_.empty() || fingers_.back().id != samples[i].finger) {
      fingers_.emplace_back();
      fingers_.back().id = samples[i].finger;
    }
    Finger& f = fingers_.back();
    const long impression = samples[i].impression;
    // A sample may serve several roles: with K = 4, impression 1 is both the single reference and
    // part of the fused template, while impression 5 is used for nothing.
    if (impression == 1) f.single = static_cast<long>(i);
    if (impression >= 1 && impression <= enrolImpressions) f.enrolled.push_back(i);
    if (impression >= kFirstProbe && impression <= kLastProbe) f.probes.push_back(i);
  }
}

void FvcEnrolment::run(const std::vector<int>& contexts, int dpi) {
  const auto& images = evaluation_.images();
  const auto& samples = evaluation_.samples();
  {
    // The block ends this progress display before the one for verification begins.
    Progress progress("enrolling", fingers_.size());
    parallel_for(fingers_.size(), static_cast<int>(contexts.size()), [&](size_t f, int worker) {
      std::vector<const GreyImage*> captures;
      // Images that could not be read have no pixels and are left out, so a finger may be enrolled
      // from fewer than K captures, or from none.
      for (size_t i : fingers_[f].enrolled)
        if (i < images.size() && !images[i].pixels.empty()) captures.push_back(&images[i]);
      // The worker number picks the context, so there must be one context per worker. Each task
      // writes only to its own finger.
      fingers_[f].fused = enrol_images(captures, dpi, contexts[worker], OV_FORMAT_1).templ;
      progress.step();
    });
  }

  // Every probe meets every finger, its own included. Ten fingers with three probes each give 10 *
  // 30 = 300 comparisons, 30 genuine and 270 impostor. The list is complete before the workers
  // start, so references into it stay valid.
  std::vector<Comparison> comparisons;
  for (size_t f = 0; f < fingers_.size(); ++f)
    for (const Finger& g : fingers_)
      for (size_t probe : g.probes) comparisons.push_back({probe, f, g.id == fingers_[f].id});
  Progress progress("verifying", comparisons.size());
  parallel_for(comparisons.size(), static_cast<int>(contexts.size()), [&](size_t c, int worker) {
    Comparison& comparison = comparisons[c];
    const Finger& finger = fingers_[comparison.finger];
    const auto& probe = samples[comparison.probe].templ;
    // The description is built only when the verification fails, which spares the string work for
    // the usual attempt.
    auto verify = [&](const std::vector<unsigned char>& reference) {
      return verify_or_zero(probe, reference, contexts[worker], [&] {
        return samples[comparison.probe].path + " against finger " + std::to_string(finger.id);
      });
    };
    comparison.fusedScore = verify(finger.fused);
    // A finger without impression 1 has single at -1; the test must come before the cast to
    // size_t, and the score stays 0.
    if (finger.single >= 0) comparison.singleScore = verify(samples[static_cast<size_t>(finger.single)].templ);
    progress.step();
  });

  // Clearing first makes a second run replace the attempts of the first. Filing them here, on one
  // thread and in list order, keeps the order of the misses independent of how the workers were
  // scheduled.
  fusedGenuine_.clear();
  fusedImpostor_.clear();
  singleGenuine_.clear();
  singleImpostor_.clear();
  for (const Comparison& c : comparisons) {
    // The file name without folder and extension names the probe in reports: "db/12_7.png" becomes
    // "12_7".
    const std::string probe = std::filesystem::path(samples[c.probe].path).stem().string();
    (c.genuine ? fusedGenuine_ : fusedImpostor_).push_back({probe, c.fusedScore});
    (c.genuine ? singleGenuine_ : singleImpostor_).push_back({probe, c.singleScore});
  }
}

EnrolmentFigures FvcEnrolment::figures(int threshold) const {
  EnrolmentFigures f;
  f.enrolImpressions = enrolImpressions_;
  f.threshold = threshold;
  f.fingers = fingers_.size();
  // The conditional picks which counter to raise; an empty fused template is a failure to enrol.
  for (const Finger& finger : fingers_) (finger.fused.empty() ? f.failures : f.enrolled) += 1;
  f.genuine = fusedGenuine_.size();
  f.impostor = fusedImpostor_.size();
  // With threshold 20, genuine scores 10, 35 and 50 give one miss and an FNMR of 1/3; impostor
  // scores 5 and 20 give an FMR of 1/2, because a score equal to the threshold counts as a match.
  // Without attempts a rate is 0, not a division by zero.
  auto rates = [threshold](const std::vector<Attempt>& genuine, const std::vector<Attempt>& impostor) {
    EnrolmentRates r;
    std::vector<double> scores;
    for (const Attempt& a : genuine) {
      scores.push_back(a.score);
      if (a.score < threshold) r.misses.push_back(a.probe + " (" + std::to_string(a.score) + ")");
    }
    const size_t matches = std::count_if(impostor.begin(), impostor.end(),
                                         [threshold](const Attempt& a) { return a.score >= threshold; });
    r.fnmr = genuine.empty() ? 0 : static_cast<double>(r.misses.size()) / genuine.size();
    r.fmr = impostor.empty() ? 0 : static_cast<double>(matches) / impostor.size();
    r.lowestGenuine = scores.empty() ? 0 : static_cast<int>(*std::min_element(scores.begin(), scores.end()));
    r.medianGenuine = median(scores);
    for (const Attempt& a : impostor) r.highestImpostor = std::max(r.highestImpostor, a.score);
    return r;
  };
  f.fused = rates(fusedGenuine_, fusedImpostor_);
  f.single = rates(singleGenuine_, singleImpostor_);
  return f;
}

// Both forms show the fused and the single figures side by side; the JSON gives rates as
// fractions, the table as percentages.
void print_enrolment_figures(const EnrolmentFigures& f, bool json, std::ostream& out) {
  // The separator goes before every item but the first. Quoting is for JSON, where a miss must be
  // an escaped string.
  auto join = [](const std::vector<std::string>& items, const std::string& separator, bool quoted) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i ? separator : "") + (quoted ? json_string(items[i]) : items[i]);
    return text;
  };
  if (json) {
    auto side = [&](const EnrolmentRates& r) {
      return "{\"fnmr\": " + json_number(r.fnmr) + ", \"fmr\": " + json_number(r.fmr) +
             ", \"lowest_genuine\": " + std::to_string(r.lowestGenuine) +
             ", \"median_genuine\": " + json_number(r.medianGenuine) +
             ", \"highest_impostor\": " + std::to_string(r.highestImpostor) + ", \"misses\": [" + join(r.misses, ", ", true) +
             "]}";
    };
    out << "{\"enrol_impressions\": " << f.enrolImpressions << ", \"threshold\": " << f.threshold
        << ", \"fingers\": " << f.fingers << ", \"enrolled\": " << f.enrolled << ", \"fte\": " << f.failures
        << ", \"genuine\": " << f.genuine << ", \"impostor\": " << f.impostor << ", \"fused\": " << side(f.fused)
        << ", \"impression_1\": " << side(f.single) << "}\n";
    return;
  }
  // The rows share this buffer, and snprintf cuts a longer row to 159 characters, the newline
  // included.
  char line[160];
  auto row = [&](const std::string& label, const std::string& fused, const std::string& single) {
    std::snprintf(line, sizeof line, "%-32s %-14s %s\n", label.c_str(), fused.c_str(), single.c_str());
    out << line;
  };
  auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return std::string(text);
  };
  const std::string at = "threshold " + std::to_string(f.threshold) + ": ";
  row("fingers", std::to_string(f.fingers), "");
  row("enrolled from impressions 1.." + std::to_string(f.enrolImpressions), std::to_string(f.enrolled), "");
  row("failures to enrol", std::to_string(f.failures), "");
  row("genuine attempts (6..8)", std::to_string(f.genuine), "");
  row("impostor attempts", std::to_string(f.impostor), "");
  row("", "fused", "impression 1");
  row(at + "FNMR", percent(f.fused.fnmr), percent(f.single.fnmr));
  row(at + "FMR", percent(f.fused.fmr), percent(f.single.fmr));
  row("lowest genuine score", std::to_string(f.fused.lowestGenuine), std::to_string(f.single.lowestGenuine));
  row("median genuine score", number(f.fused.medianGenuine), number(f.single.medianGenuine));
  row("highest impostor score", std::to_string(f.fused.highestImpostor), std::to_string(f.single.highestImpostor));
  // Lists may be longer than a line.
  std::snprintf(line, sizeof line, "%-32s ", "misses, fused");
  // The list goes straight to the stream, so only the padded label has to fit the buffer.
  out << line << join(f.fused.misses, ", ", false) << "\n";
  std::snprintf(line, sizeof line, "%-32s ", "misses, impression 1");
  out << line << join(f.single.misses, ", ", false) << "\n";
}
