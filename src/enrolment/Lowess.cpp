#include "enrolment/Lowess.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace enrol {
namespace {

double cube(double v) { return v * v * v; }

// Window size: max(2, min(n, trunc(span x n))), with no allowance for
// rounding, so 0.1 x 29 gives 2.
int window_size(double span, int n) {
  const double size = std::trunc(span * n);
  if (!(size > 2)) return 2;  // also for a NaN span
  return size >= n ? n : static_cast<int>(size);
}

double median_of(std::vector<double>& values) {
  const size_t half = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + half, values.end());
  const double upper = values[half];
  if (values.size() % 2 == 1) return upper;
  const double lower = *std::max_element(values.begin(), values.begin() + half);
  return (lower + upper) / 2;
}

// Bisquare weights of the residuals for the next pass; false when the
// residuals are only rounding noise (6 x their median below 1e-7 of the mean
// ordinate), where weighting by them would throw good points away.
bool robustness_weights(const double* y, const double* res, int n, double* rw) {
  std::vector<double> magnitudes(res, res + n);
  for (double& m : magnitudes) m = std::fabs(m);
  const double cmad = 6 * median_of(magnitudes);
  double scale = 0;
  for (int i = 0; i < n; ++i) scale += std::fabs(y[i]) / n;
  if (cmad < 1e-7 * scale) return false;
  const double c1 = 0.001 * cmad, c9 = 0.999 * cmad;
  for (int i = 0; i < n; ++i) {
    const double r = std::fabs(res[i]);
    rw[i] = r <= c1 ? 1.0 : r <= c9 ? std::pow(1 - (r / cmad) * (r / cmad), 2) : 0.0;
  }
  return true;
}

}  // namespace

int lowess_fit_point(const double* x, const double* y, int n, double xs, double* ys, int nleft, int nright,
                     double* w, bool useRobustnessWeights, const double* rw) {
  if (nleft < 0 || nright < nleft || nright >= n) return 0;
  const double range = x[n - 1] - x[0];
  const double h = std::max(xs - x[nleft], x[nright] - xs);
  const double h9 = 0.999 * h, h1 = 0.001 * h;
  double sum = 0;
  int j = nleft;
  for (; j < n; ++j) {
    w[j] = 0;
    const double r = std::fabs(x[j] - xs);
    if (r <= h9) {
      w[j] = r <= h1 ? 1.0 : cube(1 - cube(r / h));
      if (useRobustnessWeights) w[j] *= rw[j];
      sum += w[j];
    } else if (x[j] > xs) {
      break;
    }
  }
  const int nrt = j - 1;  // the last point taken in
  if (sum <= 0) return 0;
  for (j = nleft; j <= nrt; ++j) w[j] /= sum;
  if (h > 0) {
    double mean = 0;
    for (j = nleft; j <= nrt; ++j) mean += w[j] * x[j];
    double spread = 0;
    for (j = nleft; j <= nrt; ++j) spread += w[j] * (x[j] - mean) * (x[j] - mean);
    if (std::sqrt(spread) > 0.001 * range) {
      const double slope = (xs - mean) / spread;
      for (j = nleft; j <= nrt; ++j) w[j] *= slope * (x[j] - mean) + 1;
    }
  }
  double fit = 0;
  for (j = nleft; j <= nrt; ++j) fit += w[j] * y[j];
  *ys = fit;
  return 1;
}

void lowess_smooth(const double* x, const double* y, int n, double span, int robustnessSteps, double delta,
                   double* ys, double* rw, double* res) {
  if (n < 1) return;
  if (n == 1) {
    ys[0] = y[0];
    return;
  }
  const int ns = window_size(span, n);
  std::fill_n(rw, n, 1.0);
  for (int pass = 0; pass <= std::max(robustnessSteps, 0); ++pass) {
    int nleft = 0, nright = ns - 1, last = -1, i = 0;
    for (;;) {
      while (nright < n - 1 && x[i] - x[nleft] > x[nright + 1] - x[i]) {
        ++nleft;
        ++nright;
      }
      // res is the point fit's scratch for its local weights.
      if (!lowess_fit_point(x, y, n, x[i], &ys[i], nleft, nright, res, pass > 0, rw)) ys[i] = y[i];
      if (last < i - 1) {
        // Fits skipped within delta: interpolate between the last two fits.
        const double gap = x[i] - x[last];
        for (int j = last + 1; j < i; ++j) {
          const double a = (x[j] - x[last]) / gap;
          ys[j] = a * ys[i] + (1 - a) * ys[last];
        }
      }
      last = i;
      const double cut = x[last] + delta;
      for (i = last + 1; i < n; ++i) {
        if (x[i] > cut) break;
        if (x[i] == x[last]) {
          ys[i] = ys[last];
          last = i;
        }
      }
      i = std::max(last + 1, i - 1);
      if (last >= n - 1) break;
    }
    for (int k = 0; k < n; ++k) res[k] = y[k] - ys[k];
    if (pass == robustnessSteps || !robustness_weights(y, res, n, rw)) break;
  }
}

}  // namespace enrol
