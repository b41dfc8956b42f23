#pragma once
#include <iosfwd>
#include <vector>

#include "FvcEvaluation.h"

// The pattern class and confidence (percent) a template got; class 0 when
// the image was not extracted.
struct PatternOutcome {
  int patternClass = 0;
  int confidence = 0;
};

// Per finger, the class letter and confidence of each impression and how many
// impressions share the finger's most frequent class; then the class counts
// and the mean agreement over the fingers. outcomes run parallel to samples.
void print_pattern_report(const std::vector<FvcSample>& samples, const std::vector<PatternOutcome>& outcomes,
                          std::ostream& out);
