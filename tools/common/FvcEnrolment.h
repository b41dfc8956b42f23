#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "FvcEvaluation.h"

// How the fused templates of an enrolment run, or impression 1 alone, verify.
struct EnrolmentRates {
  double fnmr = 0;          // genuine attempts below the threshold
  double fmr = 0;           // impostor attempts at or above it
  int lowestGenuine = 0;    // lowest genuine score
  double medianGenuine = 0;
  int highestImpostor = 0;          // the margin below the threshold
  std::vector<std::string> misses;  // "probe (score)" of the genuine attempts below it
};

// What an enrolment run reports.
struct EnrolmentFigures {
  int enrolImpressions = 0;  // impressions 1..K enrolled
  int threshold = 0;
  size_t fingers = 0, enrolled = 0, failures = 0;  // failures to enrol
  size_t genuine = 0, impostor = 0;                // attempts per template kind
  EnrolmentRates fused, single;                    // single: impression 1 alone
};

// The enrolment protocol on a folder of F_I images: per finger, impressions
// 1..K are enrolled into one fused template; impressions 6..8 of the finger
// are verified against it and against impression 1 alone (genuine), and
// impressions 6..8 of every other finger against both (impostor). An attempt
// against a template that is missing (a failure to enrol, or impression 1 not
// extracted) scores 0, as does a probe that was not extracted.
class FvcEnrolment {
 public:
  static constexpr int kFirstProbe = 6;
  static constexpr int kLastProbe = 8;

  // The evaluation holds the read images and their format-1 templates.
  FvcEnrolment(const FvcEvaluation& evaluation, int enrolImpressions);

  // Enrols every finger, one worker per context, then verifies.
  void run(const std::vector<int>& contexts, int dpi);

  EnrolmentFigures figures(int threshold) const;

 private:
  struct Attempt {
    std::string probe;
    int score = 0;
  };
  struct Finger {
    long id = 0;
    std::vector<size_t> enrolled;  // sample indices of impressions 1..K
    std::vector<size_t> probes;    // of impressions 6..8
    long single = -1;              // sample index of impression 1
    std::vector<unsigned char> fused;
  };

  const FvcEvaluation& evaluation_;
  int enrolImpressions_;
  std::vector<Finger> fingers_;
  std::vector<Attempt> fusedGenuine_, fusedImpostor_, singleGenuine_, singleImpostor_;
};

// The figures as a table of lines, or as one JSON object.
void print_enrolment_figures(const EnrolmentFigures& figures, bool json, std::ostream& out);
