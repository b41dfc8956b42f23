/*
 * Compares templates fused from several impressions of a finger with single-impression templates
 * on the same probes. The constructor lists the images and the windows over them, run fills in the
 * fused templates and both score tables, and report only reads these, so the calls go in that
 * order. Windows, scores and attempts refer to an image by its index in images_, which runs on
 * across all the sets. Printing works from the finished WindowReport alone.
 */
#include "EnrolmentWindows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "Json.h"
#include "Library.h"
#include "Parallel.h"
#include "Progress.h"
#include "dactyra.h"

// The images keep pointers into the samples and images of the evaluations, so those must outlive
// this object and must not be reallocated meanwhile. kMin must be at least 1, because the first
// and last member of a window are read without a check.
EnrolmentWindows::EnrolmentWindows(const std::vector<const FvcEvaluation*>& sets, int kMin, int kMax)
    : kMin_(kMin), kMax_(kMax) {
  std::vector<std::vector<size_t>> fingers;  // image indices in impression order
  for (const FvcEvaluation* set : sets) {
    const auto& samples = set->samples();
    long previous = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      const FvcSample& s = samples[i];
      // A change of number opens a new finger, so the impressions of one finger must be adjacent
      // in their set. The test on i covers a first sample numbered 0, the starting value of
      // previous, which would otherwise join the last finger of the set before.
      if (i == 0 || s.finger != previous) fingers.emplace_back();
      previous = s.finger;
      const std::filesystem::path path(s.path);
      std::string name = path.stem().string();
      if (sets.size() > 1) name = path.parent_path().filename().string() + "/" + name;
      // The index is taken before the push and so names the entry added next. The finger stored
      // there is the group's position over all sets, not its number, which keeps finger 101 of two
      // sets apart.
      fingers.back().push_back(images_.size());
      images_.push_back({&s, &set->images()[i], fingers.size() - 1, name});
    }
  }
  for (int k = kMin; k <= kMax; ++k) {
    for (const std::vector<size_t>& finger : fingers) {
      const size_t n = finger.size();
      if (n <= static_cast<size_t>(k)) continue;  // no impression left to verify
      for (size_t start = 0; start < n; ++start) {
        Window w;
        w.k = k;
        // Wraps around the finger: with n = 8, k = 3 and start = 6 the members are positions 6, 7
        // and 0. For impressions numbered 1 to 8 of finger 102 the name is then 102_7..1.
        for (int i = 0; i < k; ++i) w.members.push_back(finger[(start + i) % n]);
        const FvcSample& last = *images_[w.members.back()].sample;
        w.name = images_[w.members.front()].name + ".." + std::to_string(last.impression);
        windows_.push_back(std::move(w));
      }
    }
  }
}

// The name is passed as a callable, so the string is copied only if verify_or_zero asks for it.
int EnrolmentWindows::score(size_t probe, const std::vector<unsigned char>& reference, int context) const {
  return verify_or_zero(images_[probe].sample->templ, reference, context, [&] { return images_[probe].name; });
}

// The worker number picks the context, so workers share none as long as the list holds no
// duplicates. Each iteration writes only its own window, or its own column of singleScores_, so
// the results need no lock.
void EnrolmentWindows::run(const std::vector<int>& contexts, int dpi) {
  const int workers = static_cast<int>(contexts.size());
  {
    Progress progress("enrolling", windows_.size());
    parallel_for(windows_.size(), workers, [&](size_t w, int worker) {
      // Images without pixels are left out, so a window of k = 3 may be fused from two captures.
      // It still counts under k = 3, and all its members stay excluded as probes.
      std::vector<const GreyImage*> captures;
      for (size_t i : windows_[w].members)
        if (!images_[i].pixels->pixels.empty()) captures.push_back(images_[i].pixels);
      windows_[w].fused = enrol_images(captures, dpi, contexts[worker], OV_FORMAT_1).templ;
      progress.step();
    });
  }
  const size_t n = images_.size();
  {
    // Verification reads the fused templates, so it starts after the enrolment loop. The total is
    // one step per window plus one per reference image of the second loop.
    Progress progress("verifying", windows_.size() + n);
    parallel_for(windows_.size(), workers, [&](size_t w, int worker) {
      Window& window = windows_[w];
      window.fusedScores.assign(n, 0);
      for (size_t probe = 0; probe < n; ++probe) {
        // Members keep the 0 from assign; report skips the same probes, so these zeros do not
        // enter the figures.
        if (std::find(window.members.begin(), window.members.end(), probe) == window.members.end())
          window.fusedScores[probe] = score(probe, window.fused, contexts[worker]);
      }
      progress.step();
    });
    // Sized before the workers start, since they all write into it. With n = 100, probe 3 against
    // reference 7 lands at index 307; the diagonal stays 0 and is not read by report.
    singleScores_.assign(n * n, 0);
    parallel_for(n, workers, [&](size_t reference, int worker) {
      for (size_t probe = 0; probe < n; ++probe)
        if (probe != reference)
          singleScores_[probe * n + reference] = score(probe, images_[reference].sample->templ, contexts[worker]);
      progress.step();
    });
  }
}

namespace {

// The scores of one kind of template in one group of windows.
struct ScoreLists {
  std::vector<double> genuine;
  std::vector<int> impostor;
  size_t templates = 0, minutiae = 0;

  void add_template(const std::vector<unsigned char>& templ) {
    const auto count = format1_minutiae(templ);
    // A template without a count is left out of both sums, so it does not pull the mean down.
    if (!count) return;
    ++templates;
    minutiae += *count;
  }

  // A score equal to the threshold is a match: at threshold 40, a genuine 40 is no miss and an
  // impostor 40 is a false match.
  WindowRates rates(int threshold, int tailFrom) const {
    WindowRates r;
    r.misses = std::count_if(genuine.begin(), genuine.end(), [&](double s) { return s < threshold; });
    r.falseMatches = std::count_if(impostor.begin(), impostor.end(), [&](int s) { return s >= threshold; });
    r.highImpostors = std::count_if(impostor.begin(), impostor.end(), [&](int s) { return s >= tailFrom; });
    // An empty list gives 0, which can also be a real score, so read it together with the number
    // of attempts.
    r.lowestGenuine = genuine.empty() ? 0 : static_cast<int>(*std::min_element(genuine.begin(), genuine.end()));
    r.medianGenuine = median(genuine);
    r.highestImpostor = impostor.empty() ? 0 : *std::max_element(impostor.begin(), impostor.end());
    r.minutiae = templates ? static_cast<double>(minutiae) / templates : 0;
    return r;
  }
};

}  // namespace

WindowReport EnrolmentWindows::report(int threshold, int tailFrom) const {
  WindowReport report;
  report.threshold = threshold;
  report.tailFrom = tailFrom;
  const size_t n = images_.size();
  // One pass more than there are sizes: with sizes 2 to 4, k runs to 5, and that last pass takes
  // every window and is stored as k = 0.
  for (int k = kMin_; k <= kMax_ + 1; ++k) {
    const bool all = k > kMax_;
    WindowFigures f;
    f.k = all ? 0 : k;
    ScoreLists fused, single;
    for (const Window& w : windows_) {
      if (!all && w.k != k) continue;
      ++f.templates;
      f.failures += w.fused.empty();
      const size_t first = w.members.front();
      fused.add_template(w.fused);
      single.add_template(images_[first].sample->templ);
      for (size_t probe = 0; probe < n; ++probe) {
        // Skips all members for the single template too, not just its own image, so that both
        // lists hold the same attempts.
        if (std::find(w.members.begin(), w.members.end(), probe) != w.members.end()) continue;
        const int fusedScore = w.fusedScores[probe], singleScore = singleScores_[probe * n + first];
        const bool genuine = images_[probe].finger == images_[first].finger;
        if (genuine) {
          ++f.genuine;
          fused.genuine.push_back(fusedScore);
          single.genuine.push_back(singleScore);
        } else {
          ++f.impostor;
          fused.impostor.push_back(fusedScore);
          single.impostor.push_back(singleScore);
        }
        // The lists are filled in the last pass only; otherwise each attempt would appear once for
        // its size and once more for the total.
        if (!all) continue;
        const WindowAttempt attempt{w.name, images_[probe].name, fusedScore};
        if (genuine && fusedScore < threshold) report.fusedMisses.push_back(attempt);
        if (!genuine && fusedScore >= threshold) report.fusedFalseMatches.push_back(attempt);
        // A first impression starts one window per size its finger allows, so with sizes 2 to 4
        // the same pair can be listed three times.
        if (!genuine && singleScore >= threshold)
          report.singleFalseMatches.push_back({images_[first].name, images_[probe].name, singleScore});
      }
    }
    f.fused = fused.rates(threshold, tailFrom);
    f.single = single.rates(threshold, tailFrom);
    report.bySize.push_back(f);
  }
  return report;
}

void print_window_report(const WindowReport& report, bool json, std::ostream& out) {
  // Joins the entries without brackets. An empty list gives an empty string, which the JSON branch
  // turns into a valid [].
  auto attempts = [&](const std::vector<WindowAttempt>& list) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
      const WindowAttempt& a = list[i];
      if (json) {
        text += std::string(i ? ", " : "") + "{\"window\": " + json_string(a.window) +
                ", \"probe\": " + json_string(a.probe) + ", \"score\": " + std::to_string(a.score) + "}";
      } else {
        text += std::string(i ? ", " : "") + a.window + " / " + a.probe + " (" + std::to_string(a.score) + ")";
      }
    }
    return text;
  };
  if (json) {
    auto rates = [](const WindowRates& r) {
      return "{\"misses\": " + std::to_string(r.misses) + ", \"false_matches\": " + std::to_string(r.falseMatches) +
             ", \"impostor_tail\": " + std::to_string(r.highImpostors) +
             ", \"lowest_genuine\": " + std::to_string(r.lowestGenuine) +
             ", \"median_genuine\": " + json_number(r.medianGenuine) +
             ", \"highest_impostor\": " + std::to_string(r.highestImpostor) +
             ", \"minutiae\": " + json_number(r.minutiae) + "}";
    };
    out << "{\"threshold\": " << report.threshold << ", \"tail_from\": " << report.tailFrom << ", \"sizes\": [";
    for (size_t i = 0; i < report.bySize.size(); ++i) {
      const WindowFigures& f = report.bySize[i];
      // The total row has k = 0 and is written as the string "all", so a reader of the JSON must
      // accept both a number and a string for k.
      out << (i ? ", " : "") << "{\"k\": " << (f.k ? std::to_string(f.k) : "\"all\"")
          << ", \"templates\": " << f.templates << ", \"fte\": " << f.failures << ", \"genuine\": " << f.genuine
          << ", \"impostor\": " << f.impostor << ", \"fused\": " << rates(f.fused)
          << ", \"first_impression\": " << rates(f.single) << "}";
    }
    out << "], \"fused_misses\": [" << attempts(report.fusedMisses) << "], \"fused_false_matches\": ["
        << attempts(report.fusedFalseMatches) << "], \"first_impression_false_matches\": ["
        << attempts(report.singleFalseMatches) << "]}\n";
    return;
  }
  char line[200];
  std::snprintf(line, sizeof line, "threshold %d, impostor tail from %d; each cell fused / first impression\n",
                report.threshold, report.tailFrom);
  out << line;
  // The widths match those of the row format below; change both together or the columns no longer
  // line up.
  std::snprintf(line, sizeof line, "%-4s %9s %4s %8s %9s %11s %13s %11s %10s %9s %13s %13s\n", "K", "templates",
                "fte", "genuine", "impostor", "misses", "false matches", "tail", "highest", "lowest", "median",
                "minutiae");
  out << line;
  for (const WindowFigures& f : report.bySize) {
    // %g prints whole counts without decimals, as in "3 / 12", but keeps six significant digits,
    // so 1234567 appears as 1.23457e+06.
    auto pair = [](double a, double b) {
      char text[40];
      std::snprintf(text, sizeof text, "%g / %g", a, b);
      return std::string(text);
    };
    // The strings behind the c_str() calls are temporaries that live until this full statement
    // ends, so they must stay inside the call. Mean minutiae are rounded to one decimal: 41.26
    // becomes 41.3.
    std::snprintf(line, sizeof line, "%-4s %9zu %4zu %8zu %9zu %11s %13s %11s %10s %9s %13s %13s\n",
                  f.k ? std::to_string(f.k).c_str() : "all", f.templates, f.failures, f.genuine, f.impostor,
                  pair(f.fused.misses, f.single.misses).c_str(),
                  pair(f.fused.falseMatches, f.single.falseMatches).c_str(),
                  pair(f.fused.highImpostors, f.single.highImpostors).c_str(),
                  pair(f.fused.highestImpostor, f.single.highestImpostor).c_str(),
                  pair(f.fused.lowestGenuine, f.single.lowestGenuine).c_str(),
                  pair(f.fused.medianGenuine, f.single.medianGenuine).c_str(),
                  pair(std::round(f.fused.minutiae * 10) / 10, std::round(f.single.minutiae * 10) / 10).c_str());
    out << line;
  }
  out << "fused misses: " << attempts(report.fusedMisses) << "\n";
  out << "fused false matches: " << attempts(report.fusedFalseMatches) << "\n";
  out << "first-impression false matches: " << attempts(report.singleFalseMatches) << "\n";
}
