#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "FvcEvaluation.h"

// How one kind of template verifies in the enrolment-window check.
struct WindowRates {
  size_t misses = 0;         // genuine attempts below the threshold
  size_t falseMatches = 0;   // impostor attempts at or above it
  size_t highImpostors = 0;  // impostor attempts at or above the tail's start
  int lowestGenuine = 0;
  double medianGenuine = 0;
  int highestImpostor = 0;
  double minutiae = 0;  // mean per template, cores and deltas counted
};

// The figures of the windows of one size (or of all sizes, k = 0).
struct WindowFigures {
  int k = 0;
  size_t templates = 0, failures = 0;  // failures to enrol
  size_t genuine = 0, impostor = 0;    // attempts per kind of template
  WindowRates fused, single;           // single: the window's first impression alone
};

// One attempt at or beyond a limit, for the lists.
struct WindowAttempt {
  std::string window;  // "102_1..3", the folder named first when several are read
  std::string probe;
  int score = 0;
};

struct WindowReport {
  int threshold = 0, tailFrom = 0;
  std::vector<WindowFigures> bySize;  // one per K, then all sizes together
  std::vector<WindowAttempt> fusedMisses, fusedFalseMatches, singleFalseMatches;
};

// A wider enrolment check than `dactyra eval --enrol K`: every window of K
// consecutive impressions of every finger (taken cyclically, so that each
// impression starts as many windows as any other), K = kMin..kMax, is
// enrolled into one fused template. Every impression of the finger outside
// the window is a genuine attempt and every image of every other finger, of
// every set read, an impostor one, against the fused template and against
// the window's first impression alone. A missing template or probe scores 0.
class EnrolmentWindows {
 public:
  // The evaluations hold the read images and their format-1 templates; a
  // finger is a finger number of one set.
  EnrolmentWindows(const std::vector<const FvcEvaluation*>& sets, int kMin, int kMax);

  // Enrols every window and verifies, one worker per context.
  void run(const std::vector<int>& contexts, int dpi);

  WindowReport report(int threshold, int tailFrom) const;

 private:
  struct Image {
    const FvcSample* sample;
    const GreyImage* pixels;
    size_t finger;
    std::string name;  // "105_7", or "db1/105_7" (the folder first) with several sets
  };
  struct Window {
    int k = 0;
    std::vector<size_t> members;  // image indices, the first impression first
    std::string name;
    std::vector<unsigned char> fused;
    std::vector<int> fusedScores;  // per image; members score 0
  };

  int score(size_t probe, const std::vector<unsigned char>& reference, int context) const;

  std::vector<Image> images_;
  std::vector<Window> windows_;
  std::vector<int> singleScores_;  // images x images: probe row, reference column
  int kMin_, kMax_;
};

// The report as a table with its lists, or as one JSON object.
void print_window_report(const WindowReport& report, bool json, std::ostream& out);
