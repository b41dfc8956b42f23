#pragma once
#include <cstddef>
#include <utility>
#include <vector>

// Genuine and impostor comparison scores and the error rates they give. A
// comparison matches when its score reaches the threshold.
class ScoreSet {
 public:
  void addGenuine(int score) { genuine_.push_back(score); }
  void addImpostor(int score) { impostor_.push_back(score); }
  size_t genuineCount() const { return genuine_.size(); }
  size_t impostorCount() const { return impostor_.size(); }

  struct Rates {
    double fmr;   // impostor scores at or above the threshold
    double fnmr;  // genuine scores below it
  };
  Rates at(int threshold) const;

  // Equal error rate, as the FVC campaigns define it: the midpoint of the
  // interval where the two curves cross.
  double equalErrorRate() const;
  // Lowest FNMR over the thresholds whose FMR is at most maxFmr.
  double fnmrAtFmr(double maxFmr) const;
  // (FMR, FNMR) at every threshold that changes either, lowest threshold
  // first.
  std::vector<std::pair<double, double>> detPoints() const;

 private:
  std::vector<int> thresholds() const;

  std::vector<int> genuine_;
  std::vector<int> impostor_;
};
