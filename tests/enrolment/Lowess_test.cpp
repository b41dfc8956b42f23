#include "enrolment/Lowess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace enrol {
namespace {

struct Smoothed {
  std::vector<double> ys, rw, res;
};

Smoothed smooth(const std::vector<double>& x, const std::vector<double>& y, double span, int steps = 0,
                double delta = 0) {
  Smoothed s{std::vector<double>(x.size(), -777), std::vector<double>(x.size()), std::vector<double>(x.size())};
  lowess_smooth(x.data(), y.data(), static_cast<int>(x.size()), span, steps, delta, s.ys.data(), s.rw.data(),
                s.res.data());
  return s;
}

std::vector<double> counting(int n) {
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = i + 1;
  return x;
}

std::vector<double> noise(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> value(0, 100);
  std::vector<double> y(n);
  for (double& v : y) v = value(rng);
  return y;
}

TEST(Lowess, WindowIsTheTruncatedSpanOfThePointsAtLeastTwo) {
  // One far point makes every local fit a weighted mean (the spread of a
  // window is below 0.001 of the range). A window of 2 then gives the first
  // point weight 1 and its neighbour, at the window's edge, weight 0: the
  // first value is kept. A window of 3 mixes the neighbour in.
  const struct {
    int n;
    double span;
    bool firstKept;
  } cases[] = {{20, 0.1, true}, {29, 0.1, true}, {30, 0.1, false}, {5, 0.0, true}, {5, -3, true},
               {5, std::nan(""), true}, {8, 1e300, false}};
  for (const auto& c : cases) {
    const std::vector<double> y = noise(c.n, 3);
    std::vector<double> x = counting(c.n);
    x.back() = 1e6;
    const Smoothed s = smooth(x, y, c.span);
    EXPECT_EQ(s.ys[0] == y[0], c.firstKept) << c.n << " points, span " << c.span;
  }
  const Smoothed one = smooth({4}, {9}, 0.1);
  EXPECT_EQ(one.ys[0], 9);
  std::vector<double> untouched = {-1};
  lowess_smooth(nullptr, nullptr, 0, 0.1, 0, 0, untouched.data(), nullptr, nullptr);
  EXPECT_EQ(untouched[0], -1);
}

TEST(Lowess, LinesStayLinesAndTiesShareOneFit) {
  const std::vector<double> x = counting(60);
  std::vector<double> y;
  for (double v : x) y.push_back(3 * v - 7);
  for (int steps : {0, 2}) {
    const Smoothed s = smooth(x, y, 0.1, steps);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(s.ys[i], y[i], 1e-9) << i;
  }

  std::vector<double> tied = {1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const std::vector<double> values = noise(12, 5);
  const Smoothed s = smooth(tied, values, 0.5);
  EXPECT_EQ(s.ys[2], s.ys[3]);
  EXPECT_NE(values[2], values[3]);
  for (size_t i = 0; i < tied.size(); ++i) EXPECT_DOUBLE_EQ(s.res[i], values[i] - s.ys[i]);
}

TEST(Lowess, RobustnessStepsDiscountAnOutlier) {
  const std::vector<double> x = counting(50);
  std::vector<double> y;
  for (double v : x) y.push_back(0.5 * v + std::sin(v));
  y[25] += 200;
  const Smoothed plain = smooth(x, y, 0.3, 0);
  const Smoothed robust = smooth(x, y, 0.3, 3);
  const double pulledPlain = std::fabs(plain.ys[24] - (0.5 * 25 + std::sin(25.0)));
  const double pulledRobust = std::fabs(robust.ys[24] - (0.5 * 25 + std::sin(25.0)));
  EXPECT_GT(pulledPlain, 10);
  EXPECT_LT(pulledRobust, 2);
  EXPECT_EQ(robust.rw[25], 0);
  EXPECT_GT(robust.rw[10], 0.5);
  EXPECT_EQ(plain.rw[25], 1);  // no robustness step, no weights
}

TEST(Lowess, DeltaInterpolatesBetweenFits) {
  const std::vector<double> x = counting(40);
  std::vector<double> y;
  for (double v : x) y.push_back(v * v / 10);
  const Smoothed s = smooth(x, y, 0.3, 0, 3.0);
  // Fits at x = 1, 4, 7, ...; the two points between are on the chord.
  for (int i = 0; i + 3 < 40; i += 3) {
    EXPECT_NEAR(s.ys[i + 1], (2 * s.ys[i] + s.ys[i + 3]) / 3, 1e-9) << i;
    EXPECT_NEAR(s.ys[i + 2], (s.ys[i] + 2 * s.ys[i + 3]) / 3, 1e-9) << i;
  }
  const Smoothed every = smooth(x, y, 0.3, 0, 0.0);
  EXPECT_GT(std::fabs(every.ys[1] - (2 * every.ys[0] + every.ys[3]) / 3), 1e-6);
}

TEST(Lowess, PointFitTakesInTiesBeyondTheWindowAndRefusesZeroWeights) {
  // At x = 3 over the window 0..2, h = 3: the point beyond the window at
  // x = 4 lies within 0.999 h and counts, the one at 9 does not.
  const std::vector<double> x = {0, 3, 4, 4, 9};
  std::vector<double> y = {1, 2, 3, 4, 5}, w(5), rw(5, 1.0);
  double fit = 0, changed = 0;
  ASSERT_EQ(lowess_fit_point(x.data(), y.data(), 5, 3, &fit, 0, 2, w.data(), false, rw.data()), 1);
  y[3] = 40;
  lowess_fit_point(x.data(), y.data(), 5, 3, &changed, 0, 2, w.data(), false, rw.data());
  EXPECT_NE(fit, changed);
  y[4] = 500;
  double again = 0;
  lowess_fit_point(x.data(), y.data(), 5, 3, &again, 0, 2, w.data(), false, rw.data());
  EXPECT_EQ(again, changed);

  std::vector<double> none(5, 0.0);
  fit = -1;
  EXPECT_EQ(lowess_fit_point(x.data(), y.data(), 5, 3, &fit, 0, 2, w.data(), true, none.data()), 0);
  EXPECT_EQ(fit, -1);
}

}  // namespace
}  // namespace enrol
