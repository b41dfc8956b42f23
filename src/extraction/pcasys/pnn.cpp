// Probabilistic neural network: each class's activation is the sum of
// Gaussian kernels exp(-osf |f - p|^2) over its prototypes. Far from every
// prototype the kernels underflow to 0, which means no answer (class 0 with
// confidence 0); that is kept on purpose rather than rescued by a
// log-sum-exp.
#include <cmath>

#include "extraction/pcasys/pcasys_stages.h"

namespace pcasys {

PnnResult pnn(const std::vector<float>& features, const std::vector<float>& prototypes,
              const std::vector<uint8_t>& classes, int nprotos, int nfeats, int nclasses,
              double osf) {
  double sums[kNumClasses] = {};
  for (int i = 0; i < nprotos; ++i) {
    const float* proto = &prototypes[static_cast<size_t>(i) * nfeats];
    double d2 = 0;
    for (int j = 0; j < nfeats; ++j) {
      const double d = static_cast<double>(features[j]) - proto[j];
      d2 += d * d;
    }
    const int c = classes[i];
    if (c < nclasses && c < kNumClasses) sums[c] += std::exp(-osf * d2);
  }
  PnnResult result;
  double total = 0;
  for (int c = 0; c < nclasses && c < kNumClasses; ++c) {
    total += sums[c];
    if (sums[c] > sums[result.cls]) result.cls = c;
  }
  if (total <= 0) return result;
  for (int c = 0; c < nclasses && c < kNumClasses; ++c)
    result.activations[c] = static_cast<float>(sums[c] / total);
  result.confidence = static_cast<float>(sums[result.cls] / total);
  return result;
}

}  // namespace pcasys
