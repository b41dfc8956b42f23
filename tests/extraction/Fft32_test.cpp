#include "extraction/enhance/Fft32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kN = Fft32::kSize;
constexpr double kPi = 3.14159265358979323846;

// The transform as its definition gives it, sign as asked.
std::vector<ComplexCell> naive_dft(const std::vector<ComplexCell>& x, int sign) {
  std::vector<ComplexCell> out(kN);
  for (int k = 0; k < kN; ++k) {
    double re = 0, im = 0;
    for (int j = 0; j < kN; ++j) {
      const double a = sign * 2 * kPi * j * k / kN;
      re += x[j].re * std::cos(a) - x[j].im * std::sin(a);
      im += x[j].re * std::sin(a) + x[j].im * std::cos(a);
    }
    out[k] = {re, im};
  }
  return out;
}

void expect_near(const std::vector<ComplexCell>& got, const std::vector<ComplexCell>& want, const char* what) {
  for (int k = 0; k < kN; ++k) {
    EXPECT_NEAR(got[k].re, want[k].re, 1e-9) << what << " bin " << k;
    EXPECT_NEAR(got[k].im, want[k].im, 1e-9) << what << " bin " << k;
  }
}

TEST(Fft32, ForwardIsTheUnscaledTransformWithMinusSign) {
  // A delta at 1 gives e^(-2 pi i k / 32): bin 1 is cos - i sin, so the
  // imaginary part tells the sign.
  std::vector<ComplexCell> delta(kN, {0, 0});
  delta[1] = {1, 0};
  std::vector<ComplexCell> row = delta;
  Fft32::forward(row.data());
  EXPECT_NEAR(row[1].re, std::cos(2 * kPi / kN), 1e-12);
  EXPECT_NEAR(row[1].im, -std::sin(2 * kPi / kN), 1e-12);
  // A cosine of 3 cycles puts 16 (half of 32, unscaled) in bins 3 and 29.
  std::vector<ComplexCell> cosine(kN);
  for (int j = 0; j < kN; ++j) cosine[j] = {std::cos(2 * kPi * 3 * j / kN), 0};
  row = cosine;
  Fft32::forward(row.data());
  for (int k = 0; k < kN; ++k) {
    EXPECT_NEAR(row[k].re, k == 3 || k == 29 ? 16.0 : 0.0, 1e-9) << k;
    EXPECT_NEAR(row[k].im, 0.0, 1e-9) << k;
  }
}

TEST(Fft32, BothDirectionsAgreeWithTheDefinitionAndRoundTripToThirtyTwoTimes) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> value(-100, 100);
  std::vector<ComplexCell> x(kN);
  for (ComplexCell& c : x) c = {value(random), value(random)};
  std::vector<ComplexCell> forward = x, backward = x;
  Fft32::forward(forward.data());
  Fft32::backward(backward.data());
  expect_near(forward, naive_dft(x, -1), "forward");
  expect_near(backward, naive_dft(x, +1), "backward");
  Fft32::backward(forward.data());
  std::vector<ComplexCell> scaled(kN);
  for (int j = 0; j < kN; ++j) scaled[j] = {32 * x[j].re, 32 * x[j].im};
  expect_near(forward, scaled, "round trip");
}

}  // namespace
