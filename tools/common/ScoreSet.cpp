#include "ScoreSet.h"

#include <algorithm>

ScoreSet::Rates ScoreSet::at(int threshold) const {
  const auto reached = [threshold](int s) { return s >= threshold; };
  const double falseMatches = std::count_if(impostor_.begin(), impostor_.end(), reached);
  const double trueMatches = std::count_if(genuine_.begin(), genuine_.end(), reached);
  return {impostor_.empty() ? 0.0 : falseMatches / impostor_.size(),
          genuine_.empty() ? 0.0 : 1.0 - trueMatches / genuine_.size()};
}

// Every score, and one above the highest, at which the rates may change.
std::vector<int> ScoreSet::thresholds() const {
  std::vector<int> all(genuine_);
  all.insert(all.end(), impostor_.begin(), impostor_.end());
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  all.push_back(all.empty() ? 1 : all.back() + 1);
  return all;
}

double ScoreSet::equalErrorRate() const {
  // FMR falls and FNMR rises with the threshold: t1 is the last threshold
  // with FNMR <= FMR, t2 the first with FNMR >= FMR.
  const std::vector<int> ts = thresholds();
  Rates r1{1.0, 0.0}, r2{0.0, 1.0};
  bool haveT1 = false;
  for (int t : ts) {
    const Rates r = at(t);
    if (r.fnmr <= r.fmr) {
      r1 = r;
      haveT1 = true;
    }
  }
  for (auto it = ts.rbegin(); it != ts.rend(); ++it) {
    const Rates r = at(*it);
    if (r.fnmr >= r.fmr) r2 = r;
  }
  if (!haveT1) return (r2.fmr + r2.fnmr) / 2;
  if (r1.fnmr + r1.fmr <= r2.fmr + r2.fnmr) return (r1.fnmr + r1.fmr) / 2;
  return (r2.fmr + r2.fnmr) / 2;
}

double ScoreSet::fnmrAtFmr(double maxFmr) const {
  double best = 1.0;
  for (int t : thresholds()) {
    const Rates r = at(t);
    if (r.fmr <= maxFmr) best = std::min(best, r.fnmr);
  }
  return best;
}

std::vector<std::pair<double, double>> ScoreSet::detPoints() const {
  std::vector<std::pair<double, double>> points;
  for (int t : thresholds()) {
    const Rates r = at(t);
    points.emplace_back(r.fmr, r.fnmr);
  }
  return points;
}
