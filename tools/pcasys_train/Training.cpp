#include "Training.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "Parallel.h"
#include "synthetic_print.h"

extern "C" void dsyevr_(const char* jobz, const char* range, const char* uplo, const int* n, double* a,
                        const int* lda, const double* vl, const double* vu, const int* il, const int* iu,
                        const double* abstol, int* m, double* w, double* z, const int* ldz, int* isuppz,
                        double* work, const int* lwork, int* iwork, const int* liwork, int* info);

namespace pcasys_train {

namespace {

PcasysParams builtin() {
  PcasysParams p;
  pcasys_parms_pnn(&p);
  return p;
}

// The shape the classifier reads: the orientation array's length, the
// features of a print (the transform's rows, the prototypes' columns) and
// the prototype rows.
constexpr int kLength = pcasys::kOrientationArrayLength;
const int kFeatures = builtin().trnsfrm_nrows_use;
const int kPrototypeRows = builtin().pnn.nprotos_use;
constexpr float kFarAway = 1e4f;
constexpr int kCovarianceSamples = 4000;
constexpr int kScaleProbes = 1000;
// The scale is capped so that a print this many times farther (in squared
// distance) from its nearest prototype than all but 1 % of the training
// prints still has kernels above double underflow: real prints sit farther
// from synthetic prototypes than synthetic prints do, and would otherwise get
// no answer at all.
constexpr double kUnseenMargin = 4;
constexpr double kLargestExponent = 700;
constexpr double kLeastProbability = 1e-4;

// The five classes the generator makes, with their class indices and their
// shares among fingers. In a probabilistic neural network the prototype
// counts act as the class priors: at these shares its normalised
// activations are the classes' probabilities for prints as fingers come,
// and a print that could be a loop or an arch (a partial print without its
// core, say) is more likely the loop.
constexpr struct {
  dactyra::test::PatternKind kind;
  int cls;
  double share;
} kClasses[] = {{dactyra::test::PatternKind::kArch, 0, 0.037},
                {dactyra::test::PatternKind::kLeftLoop, 1, 0.338},
                {dactyra::test::PatternKind::kRightLoop, 2, 0.317},
                {dactyra::test::PatternKind::kTentedArch, 4, 0.029},
                {dactyra::test::PatternKind::kWhorl, 5, 0.279}};

// The golden ratio's fractional part: index i takes the class whose share
// covers frac(i x this), which interleaves the classes evenly at their
// shares in any run of indices.
constexpr double kGoldenFraction = 0.6180339887498949;

constexpr int kSizes[][2] = {{512, 480}, {500, 500}, {388, 374}, {260, 492}, {400, 400}};

// Indices spread evenly over 0..count-1, at most `limit` of them.
std::vector<int> spread(int count, int limit) {
  std::vector<int> out;
  const int n = std::min(count, limit);
  for (int i = 0; i < n; ++i) out.push_back(static_cast<int>(static_cast<long long>(i) * count / n));
  return out;
}

// The top eigenvectors of the covariance of the sampled arrays, largest
// eigenvalue first, each signed so that its largest component is positive.
std::vector<std::vector<double>> principal_axes(const std::vector<std::vector<float>>& arrays, int threads,
                                                std::vector<double>* eigenvalues) {
  const std::vector<int> sample = spread(static_cast<int>(arrays.size()), kCovarianceSamples);
  std::vector<double> mean(kLength, 0.0);
  for (int i : sample)
    for (int j = 0; j < kLength; ++j) mean[j] += arrays[i][j];
  for (double& m : mean) m /= static_cast<double>(sample.size());
  // Column-major for LAPACK; the lower triangle is filled row by row, each
  // row summed in sample order on one thread.
  std::vector<double> cov(static_cast<size_t>(kLength) * kLength, 0.0);
  parallel_for(kLength, threads, [&](size_t a, int) {
    for (int b = 0; b <= static_cast<int>(a); ++b) {
      double s = 0;
      for (int i : sample) s += (arrays[i][a] - mean[a]) * (arrays[i][b] - mean[b]);
      cov[static_cast<size_t>(b) * kLength + a] = s / static_cast<double>(sample.size());
    }
  });
  const int n = kLength, il = n - kFeatures + 1, iu = n;
  const double unused = 0, abstol = 0;
  int m = 0, info = 0;
  std::vector<double> w(n), z(static_cast<size_t>(n) * kFeatures);
  std::vector<int> isuppz(2 * kFeatures);
  int lwork = -1, liwork = -1, iworkSize = 0;
  double workSize = 0;
  dsyevr_("V", "I", "L", &n, cov.data(), &n, &unused, &unused, &il, &iu, &abstol, &m, w.data(), z.data(), &n,
          isuppz.data(), &workSize, &lwork, &iworkSize, &liwork, &info);
  lwork = static_cast<int>(workSize);
  liwork = iworkSize;
  std::vector<double> work(static_cast<size_t>(lwork));
  std::vector<int> iwork(static_cast<size_t>(liwork));
  dsyevr_("V", "I", "L", &n, cov.data(), &n, &unused, &unused, &il, &iu, &abstol, &m, w.data(), z.data(), &n,
          isuppz.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
  if (info != 0 || m != kFeatures) throw std::runtime_error("eigenvectors of the covariance failed");
  std::vector<std::vector<double>> axes;
  eigenvalues->clear();
  for (int k = m - 1; k >= 0; --k) {  // ascending from LAPACK
    std::vector<double> e(z.begin() + static_cast<long>(k) * n, z.begin() + static_cast<long>(k + 1) * n);
    const auto big = std::max_element(e.begin(), e.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    if (*big < 0)
      for (double& v : e) v = -v;
    axes.push_back(std::move(e));
    eigenvalues->push_back(w[k]);
  }
  return axes;
}

// How well the network answers the probes, each left out of the
// prototypes, for squared distances at unit scale multiplied by scale^2:
// the mean of 1 - the normalised activation of the true class, and the mean
// of minus its logarithm (the log loss, which a confident wrong answer costs
// dearly: no probe counts for more than minus the log of kLeastProbability).
struct LeaveOneOut {
  double activationError = 0;
  double logLoss = 0;
};

LeaveOneOut leave_one_out(const std::vector<std::vector<float>>& distances, const std::vector<int>& probes,
                          const std::vector<uint8_t>& classes, double scale, double osf, int threads) {
  std::vector<double> truth(probes.size());
  parallel_for(probes.size(), threads, [&](size_t p, int) {
    double sums[pcasys::kNumClasses] = {}, total = 0;
    for (size_t j = 0; j < classes.size(); ++j) {
      if (static_cast<int>(j) == probes[p]) continue;
      const double a = std::exp(-osf * scale * scale * distances[p][j]);
      sums[classes[j]] += a;
      total += a;
    }
    truth[p] = total > 0 ? sums[classes[static_cast<size_t>(probes[p])]] / total : 0;
  });
  LeaveOneOut out;
  for (double t : truth) {
    out.activationError += (1 - t) / static_cast<double>(probes.size());
    out.logLoss -= std::log(std::max(t, kLeastProbability)) / static_cast<double>(probes.size());
  }
  return out;
}

}  // namespace

namespace {

const auto& class_of(int index) {
  const double position = std::fmod((index + 0.5) * kGoldenFraction, 1.0);
  double covered = 0;
  for (const auto& c : kClasses) {
    covered += c.share;
    if (position < covered) return c;
  }
  return kClasses[4];
}

}  // namespace

LabelledPrint synthetic_print(uint32_t seed, int index) {
  const auto& c = class_of(index);
  const auto& size = kSizes[index % 5];
  dactyra::test::SyntheticPrint p = dactyra::test::make_pattern_print(
      c.kind, size[0], size[1], seed * 2654435761u + static_cast<uint32_t>(index));
  return {p.width, p.height, std::move(p.pixels), c.cls};
}

int synthetic_class(int index) { return class_of(index).cls; }

std::vector<std::vector<float>> orientation_arrays(int count, uint32_t seed, int threads) {
  const PcasysParams p = builtin();
  std::vector<std::vector<float>> arrays(static_cast<size_t>(count));
  std::vector<pcasys::SegmenterScratch> scratch(static_cast<size_t>(threads));
  parallel_for(static_cast<size_t>(count), threads, [&](size_t i, int worker) {
    const LabelledPrint print = synthetic_print(seed, static_cast<int>(i));
    const pcasys::Raster8 raster = pcasys::padded_raster(print.pixels.data(), print.width, print.height);
    pcasys::Features f;
    if (!pcasys::pcasys_features(raster, p, scratch[static_cast<size_t>(worker)], &f))
      throw std::runtime_error("a print could not be segmented");
    arrays[i] = std::move(f.oa);
  });
  return arrays;
}

pcasys::ClassifierData train(const std::vector<std::vector<float>>& arrays, const std::vector<uint8_t>& classes,
                             int threads, TrainingReport* report) {
  const PcasysParams p = builtin();
  const int count = static_cast<int>(arrays.size());
  if (count < 2 || count > kPrototypeRows || classes.size() != arrays.size())
    throw std::runtime_error("training needs 2 to " + std::to_string(kPrototypeRows) + " labelled prints");
  const std::vector<std::vector<double>> axes = principal_axes(arrays, threads, &report->eigenvalues);

  // Features at unit scale, then the scale that minimises the leave-one-out
  // log loss, by golden-section search on log scale. The activation error
  // would choose a far sharper network: on prints as regular as synthetic
  // ones it keeps falling as the kernels narrow, and the network then
  // answers every print, however unlike the prototypes, with certainty.
  std::vector<std::vector<double>> unit(static_cast<size_t>(count), std::vector<double>(kFeatures));
  parallel_for(static_cast<size_t>(count), threads, [&](size_t i, int) {
    for (int k = 0; k < kFeatures; ++k) {
      double s = 0;
      for (int j = 0; j < kLength; ++j) s += axes[k][j] * arrays[i][j];
      unit[i][k] = s;
    }
  });
  const std::vector<int> probes = spread(count, kScaleProbes);
  std::vector<std::vector<float>> distances(probes.size(), std::vector<float>(static_cast<size_t>(count)));
  parallel_for(probes.size(), threads, [&](size_t q, int) {
    for (int j = 0; j < count; ++j) {
      double d2 = 0;
      for (int k = 0; k < kFeatures; ++k) {
        const double d = unit[static_cast<size_t>(probes[q])][k] - unit[j][k];
        d2 += d * d;
      }
      distances[q][j] = static_cast<float>(d2);
    }
  });
  auto error_at = [&](double logScale) {
    return leave_one_out(distances, probes, classes, std::exp(logScale), p.pnn.osf, threads).logLoss;
  };
  double lo = std::log(1e-3), hi = std::log(1e2);
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
  double fa = error_at(a), fb = error_at(b);
  for (int i = 0; i < 30; ++i) {
    if (fa <= fb) {
      hi = b;
      b = a;
      fb = fa;
      a = hi - ratio * (hi - lo);
      fa = error_at(a);
    } else {
      lo = a;
      a = b;
      fa = fb;
      b = lo + ratio * (hi - lo);
      fb = error_at(b);
    }
  }
  std::vector<double> nearest;
  for (size_t q = 0; q < probes.size(); ++q) {
    double best = std::numeric_limits<double>::infinity();
    for (int j = 0; j < count; ++j)
      if (j != probes[q]) best = std::min(best, static_cast<double>(distances[q][j]));
    nearest.push_back(best);
  }
  std::sort(nearest.begin(), nearest.end());
  const double typical = nearest[std::min(nearest.size() - 1, nearest.size() * 99 / 100)];
  report->scaleCap = typical > 0 ? std::sqrt(kLargestExponent / (p.pnn.osf * kUnseenMargin * typical)) : 1e2;
  report->scale = std::min(std::exp((lo + hi) / 2), report->scaleCap);
  const LeaveOneOut chosen = leave_one_out(distances, probes, classes, report->scale, p.pnn.osf, threads);
  report->leaveOneOutError = chosen.activationError;
  report->leaveOneOutLogLoss = chosen.logLoss;
  report->prototypes = count;

  pcasys::ClassifierData data;
  data.transformRows = kFeatures;
  data.transformCols = kLength;
  data.transform.resize(static_cast<size_t>(kFeatures) * kLength);
  for (int k = 0; k < kFeatures; ++k)
    for (int j = 0; j < kLength; ++j)
      data.transform[static_cast<size_t>(k) * kLength + j] = static_cast<float>(report->scale * axes[k][j]);
  // The prototypes through the library's own projection, so that they are
  // rounded as classified images are.
  data.prototypes.assign(static_cast<size_t>(kPrototypeRows) * kFeatures, kFarAway);
  data.classes.assign(kPrototypeRows, 0);
  parallel_for(static_cast<size_t>(count), threads, [&](size_t i, int) {
    std::vector<float> f;
    pcasys::trnsfrm(data.transform, kFeatures, kLength, arrays[i], &f);
    std::copy(f.begin(), f.end(), data.prototypes.begin() + static_cast<long>(i) * kFeatures);
  });
  std::copy(classes.begin(), classes.end(), data.classes.begin());
  return data;
}

bool write_data(const pcasys::ClassifierData& data, const std::string& prefix, const std::string& description) {
  const PcasysParams p = builtin();
  const std::string text = description + "; " + pcasys::kFeatureVersion;
  return pcasys::pcasys_matrix_write(prefix + p.trnsfrm_matrix_file, data.transformRows, data.transformCols,
                                     data.transform.data(), text) &&
         pcasys::pcasys_matrix_write(prefix + p.prototypes_file, kPrototypeRows, kFeatures,
                                     data.prototypes.data(), text) &&
         pcasys::pcasys_classes_write(prefix + p.classes_file, pcasys::class_names(p.pnn.cls_str),
                                      data.classes.data(), static_cast<int>(data.classes.size()));
}

std::vector<Answer> classify_prints(const pcasys::ClassifierData& data, int count, uint32_t seed, int threads) {
  const PcasysParams p = builtin();
  std::vector<Answer> answers(static_cast<size_t>(count));
  std::vector<pcasys::SegmenterScratch> scratch(static_cast<size_t>(threads));
  parallel_for(static_cast<size_t>(count), threads, [&](size_t i, int worker) {
    const LabelledPrint print = synthetic_print(seed, static_cast<int>(i));
    const pcasys::Raster8 raster = pcasys::padded_raster(print.pixels.data(), print.width, print.height);
    Answer& a = answers[i];
    a.truth = print.cls;
    if (!pcasys::classify_raster(raster, p, data, scratch[static_cast<size_t>(worker)], &a.cls, &a.confidence))
      a.cls = -1;
  });
  return answers;
}

Confusion evaluate(const pcasys::ClassifierData& data, int count, uint32_t seed, int threads) {
  Confusion confusion(pcasys::kNumClasses, std::vector<int>(pcasys::kNumClasses + 1, 0));
  for (const Answer& a : classify_prints(data, count, seed, threads))
    ++confusion[a.truth][a.cls < 0 ? pcasys::kNumClasses : a.cls];
  return confusion;
}

}  // namespace pcasys_train
