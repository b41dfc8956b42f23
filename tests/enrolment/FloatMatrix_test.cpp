/*
 * Checks single-precision matrices stored row by row, from creation and products to the
 * least-squares solve used for affine fits. Two helpers turn flat lists into matrices and back, so
 * results can be compared whole. Matrices come back as raw pointers that the caller owns, hence
 * the FloatMatrixPtr wrappers, and null stands for a refused size or range. The solver also
 * reports a status, because a solve can fail and still return a matrix. Random affine maps then
 * measure how exact the fits are.
 */
#include "enrolment/FloatMatrix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace enrol {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatNear;
using ::testing::Pointwise;

// The size is given as columns, then rows, and the values run row by row. There must be no more
// than columns x rows values, as the copy does not check the room in data.
FloatMatrixPtr matrix_of(int columns, int rows, const std::vector<float>& values) {
  FloatMatrixPtr m(mat_new(columns, rows));
  std::copy(values.begin(), values.end(), m->data);
  return m;
}

std::vector<float> values_of(const FloatMatrix& m) {
  return std::vector<float>(m.data, m.data + static_cast<size_t>(m.columns) * m.rows);
}

TEST(FloatMatrix, RecordsProductAndTranspose) {
  EXPECT_EQ(mat_new(-1, 2), nullptr);
  EXPECT_EQ(mat_new(2, -1), nullptr);
  // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits; it must be refused and not end as a tiny
  // allocation. Zero columns, by contrast, give a valid empty matrix.
  EXPECT_EQ(mat_new(65536, 65536), nullptr);
  FloatMatrixPtr empty(mat_new(0, 3));
  ASSERT_NE(empty, nullptr);
  mat_free(nullptr);

  FloatMatrixPtr a = matrix_of(3, 2, {1, 2, 3, 4, 5, 6});  // 2 rows of 3
  // Rows lie one after another without gaps, so row 1 starts three floats in. at() takes the row
  // first, unlike mat_new, which takes the columns first.
  EXPECT_EQ(a->rowTable[1], a->data + 3);
  EXPECT_EQ(a->at(1, 0), 4);
  FloatMatrixPtr t(mat_transpose(*a));
  EXPECT_EQ(t->columns, 2);
  EXPECT_EQ(t->rows, 3);
  EXPECT_THAT(values_of(*t), ElementsAre(1, 4, 2, 5, 3, 6));
  FloatMatrixPtr product(mat_multiply(*a, *t));
  EXPECT_EQ(product->columns, 2);
  EXPECT_EQ(product->rows, 2);
  // Each entry is a product of two rows of a: 1 + 4 + 9 = 14, 4 + 10 + 18 = 32, 16 + 25 + 36 = 77.
  // Multiplying a by itself is refused, since 3 columns do not meet 2 rows.
  EXPECT_THAT(values_of(*product), ElementsAre(14, 32, 32, 77));
  EXPECT_EQ(mat_multiply(*a, *a), nullptr);
  mat_fill(*a, -2.5f);
  EXPECT_THAT(values_of(*a), ::testing::Each(-2.5f));
}

TEST(FloatMatrix, PivotStepsInvertWithoutExchangingRows) {
  FloatMatrixPtr diagonal = matrix_of(2, 2, {2, 0, 0, 4});
  EXPECT_TRUE(mat_invert_pivot(*diagonal, 0));
  EXPECT_TRUE(mat_invert_pivot(*diagonal, 1));
  EXPECT_THAT(values_of(*diagonal), ElementsAre(0.5f, 0, 0, 0.25f));

  FloatMatrixPtr full = matrix_of(3, 3, {4, 7, 2, 3, 6, 1, 2, 5, 3});  // determinant 9
  // Each step works in place on what the one before left, and the inverse stands only after the
  // last. The pivots here are 4, then 6 - 7 x 3 / 4 = 0.75, then 3; their product is the
  // determinant.
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(mat_invert_pivot(*full, k));
  const std::vector<float> inverse = {13 / 9.f, -11 / 9.f, -5 / 9.f, -7 / 9.f, 8 / 9.f, 2 / 9.f,
                                      3 / 9.f,  -6 / 9.f,  3 / 9.f};
  EXPECT_THAT(values_of(*full), Pointwise(FloatNear(1e-5f), inverse));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Pivots that are zero, tiny with either sign, or NaN are refused, as is a k outside 0 to 1. The
  // matrix {0, 1, 1, 0} has an inverse, but not one reachable without exchanging rows.
  const struct {
    std::vector<float> values;
    int k;
  } refused[] = {{{0, 1, 1, 0}, 0}, {{5e-11f, 1, 1, 0}, 0}, {{-5e-11f, 1, 1, 0}, 0}, {{nan, 1, 1, 0}, 0},
                 {{1, 1, 1, 1}, 2},   {{1, 1, 1, 1}, -1}};
  for (const auto& c : refused) {
    FloatMatrixPtr m = matrix_of(2, 2, c.values);
    EXPECT_FALSE(mat_invert_pivot(*m, c.k)) << c.values[0] << " k " << c.k;
    // A refused step must leave the matrix as it was. The bytes are compared because NaN is not
    // equal to itself.
    EXPECT_EQ(std::memcmp(m->data, c.values.data(), sizeof(float) * 4), 0);
  }
}

TEST(FloatMatrix, LeastSquaresReportsHowTheSolveWent) {
  const float inf = std::numeric_limits<float>::infinity();
  // For the line the normal equations are 5a + 3b = 13 and 3a + 3b = 9, giving 2 and 1. For the
  // dependent columns the second pivot is 20 - 10 x 10 / 5 = 0, so the solve stops there.
  const struct {
    const char* name;
    int columns, rows;
    std::vector<float> a;
    std::vector<float> b;
    SolveStatus status;
    std::vector<float> solution;
  } cases[] = {
      // The line y = 2x + 1 through (0, 1), (1, 3), (2, 5), rows (x, 1).
      {"line", 2, 3, {0, 1, 1, 1, 2, 1}, {1, 3, 5}, SolveStatus::kSolved, {2, 1}},
      {"square", 2, 2, {3, 1, 1, 2}, {9, 8}, SolveStatus::kSolved, {2, 3}},
      {"overdetermined mean", 1, 4, {1, 1, 1, 1}, {1, 2, 3, 6}, SolveStatus::kSolved, {3}},
      {"zero column", 2, 3, {0, 1, 0, 1, 0, 1}, {1, 3, 5}, SolveStatus::kPivotRefused, {}},
      {"dependent columns", 2, 2, {1, 2, 2, 4}, {1, 2}, SolveStatus::kPivotRefused, {}},
      {"infinite target", 2, 2, {3, 1, 1, 2}, {inf, 8}, SolveStatus::kNotFinite, {}},
  };
  for (const auto& c : cases) {
    FloatMatrixPtr a = matrix_of(c.columns, c.rows, c.a);
    FloatMatrixPtr b = matrix_of(1, c.rows, c.b);
    // Starts at a status that no case expects, so a call that left it unset would fail.
    SolveStatus status = SolveStatus::kSizeMismatch;
    FloatMatrixPtr x(mat_least_squares(*a, *b, &status));
    // A failed solve still returns a matrix of the full size. Callers have to look at the status,
    // as a non-null result does not mean a usable solution.
    ASSERT_NE(x, nullptr) << c.name;
    EXPECT_EQ(x->columns, 1);
    EXPECT_EQ(x->rows, c.columns);
    EXPECT_EQ(status, c.status) << c.name;
    if (!c.solution.empty()) {
      EXPECT_THAT(values_of(*x), Pointwise(FloatNear(1e-5f), c.solution)) << c.name;
    }
  }
  FloatMatrixPtr a = matrix_of(2, 3, {0, 1, 1, 1, 2, 1});
  SolveStatus status = SolveStatus::kSolved;
  // The target must be one column with as many rows as a. Here it has two columns; the next call
  // gives it two rows instead of three. Both return null.
  EXPECT_EQ(mat_least_squares(*a, *matrix_of(2, 3, {1, 1, 1, 1, 1, 1}), &status), nullptr);
  EXPECT_EQ(status, SolveStatus::kSizeMismatch);
  EXPECT_EQ(mat_least_squares(*a, *matrix_of(1, 2, {1, 1}), &status), nullptr);
  EXPECT_EQ(status, SolveStatus::kSizeMismatch);
  FloatMatrixPtr unchecked(mat_least_squares(*a, *matrix_of(1, 3, {1, 3, 5}), nullptr));
  EXPECT_NE(unchecked, nullptr);
}

struct Affine {
  double a, b, c, d, e, f;  // u = a x + b y + c, v = d x + e y + f
};

// The 2n x 6 system of an affine fit: rows (x, y, 1, 0, 0, 0 | u) and
// (0, 0, 0, x, y, 1 | v).
FloatMatrixPtr solve_affine(const std::vector<double>& xs, const std::vector<double>& ys, const Affine& map,
                            SolveStatus* status) {
  // xs and ys must have the same length. The six unknowns come out in the order of Affine's
  // fields, a to f.
  const int n = static_cast<int>(xs.size());
  FloatMatrixPtr a(mat_new(6, 2 * n)), b(mat_new(1, 2 * n));
  // Each row sets three of its six columns, so the other three have to be zero beforehand.
  mat_fill(*a, 0);
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(xs[i]), y = static_cast<float>(ys[i]);
    float* u = a->rowTable[2 * i];
    float* v = a->rowTable[2 * i + 1];
    u[0] = x, u[1] = y, u[2] = 1;
    v[3] = x, v[4] = y, v[5] = 1;
    b->at(2 * i, 0) = static_cast<float>(map.a * xs[i] + map.b * ys[i] + map.c);
    b->at(2 * i + 1, 0) = static_cast<float>(map.d * xs[i] + map.e * ys[i] + map.f);
  }
  return FloatMatrixPtr(mat_least_squares(*a, *b, status));
}

TEST(FloatMatrix, LeastSquaresRecoversRandomAffineMaps) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int trial = 0; trial < 100; ++trial) {
    // Well-conditioned: 12 points spread over [-10, 10]^2.
    const Affine map{2 * unit(rng), 2 * unit(rng), 5 * unit(rng), 2 * unit(rng), 2 * unit(rng), 5 * unit(rng)};
    std::vector<double> xs, ys;
    for (int i = 0; i < 12; ++i) xs.push_back(10 * unit(rng)), ys.push_back(10 * unit(rng));
    SolveStatus status;
    FloatMatrixPtr fit = solve_affine(xs, ys, map, &status);
    ASSERT_EQ(status, SolveStatus::kSolved);
    EXPECT_THAT(values_of(*fit), Pointwise(FloatNear(1e-3f), std::vector<float>{
        float(map.a), float(map.b), float(map.c), float(map.d), float(map.e), float(map.f)}))
        << "trial " << trial;
  }
}

TEST(FloatMatrix, LeastSquaresAlignsPointsOfAPaddedFrameWellWithinAPixel) {
  // What the alignment fits: 5 to 104 minutiae of a 700 x 700 padded frame
  // turned by up to 30 degrees, scaled by up to 5 % and moved by up to 60 px.
  // The normal equations in single precision hold sums up to about 5 x 10^7;
  // the mapped points still land within 0.002 px (measured), so truncating
  // the mapped coordinates, not the solve, limits the alignment.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(-1, 1);
  double worst = 0;
  for (int trial = 0; trial < 100; ++trial) {
    // 0.52 radians is just under 30 degrees.
    const double t = 0.52 * unit(rng), s = 1 + 0.05 * unit(rng);
    const Affine map{s * std::cos(t), -s * std::sin(t), 60 * unit(rng), s * std::sin(t), s * std::cos(t), 60 * unit(rng)};
    std::vector<double> xs, ys;
    for (int i = 0; i < 5 + trial; ++i) xs.push_back(350 + 350 * unit(rng)), ys.push_back(350 + 350 * unit(rng));
    SolveStatus status;
    FloatMatrixPtr fit = solve_affine(xs, ys, map, &status);
    ASSERT_EQ(status, SolveStatus::kSolved);
    const float* p = fit->data;
    for (size_t i = 0; i < xs.size(); ++i) {
      // The error is measured in double against the unrounded points, so it includes the rounding
      // of the inputs to float as well as that of the solve.
      const double du = p[0] * xs[i] + p[1] * ys[i] + p[2] - (map.a * xs[i] + map.b * ys[i] + map.c);
      const double dv = p[3] * xs[i] + p[4] * ys[i] + p[5] - (map.d * xs[i] + map.e * ys[i] + map.f);
      worst = std::max(worst, std::hypot(du, dv));
    }
  }
  std::printf("worst mapped point error %.3f px\n", worst);
  EXPECT_LT(worst, 0.02);
}

TEST(FloatMatrix, OfferedSearchesAndCopies) {
  FloatMatrixPtr m = matrix_of(3, 2, {1, 7, 2, 7, 0, 7});
  int column = -9, row = -9;
  // The value 7 occurs three times; the first in row order wins, at column 1 of row 0.
  EXPECT_EQ(mat_argmax(*m, &column, &row), 7);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(mat_max(*m), 7);
  FloatMatrixPtr negative = matrix_of(2, 1, {-3, -1});
  // An all-negative matrix shows that the search does not start from 0.
  EXPECT_EQ(mat_max(*negative), -1);
  FloatMatrixPtr empty(mat_new(0, 0));
  EXPECT_EQ(mat_argmax(*empty, &column, &row), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(column, -1);
  EXPECT_EQ(row, -1);

  // The ranges are columns 1 to 3 and rows 1 to 2, with the ends left out. A range that leaves the
  // matrix gives null and is not clipped.
  FloatMatrixPtr cut(mat_crop(*m, 1, 3, 1, 2));
  EXPECT_THAT(values_of(*cut), ElementsAre(0, 7));
  EXPECT_EQ(mat_crop(*m, 0, 4, 0, 1), nullptr);
  EXPECT_EQ(mat_crop(*m, 0, 1, -1, 1), nullptr);
  FloatMatrixPtr canvas = matrix_of(3, 2, {0, 0, 0, 0, 0, 0});
  // Pasting does clip. At column 2, row -1, the values 1 and 2 fall above the canvas and 4 to the
  // right of it, so only 3 lands, at column 2 of row 0.
  mat_paste(*canvas, *matrix_of(2, 2, {1, 2, 3, 4}), 2, -1);
  EXPECT_THAT(values_of(*canvas), ElementsAre(0, 0, 3, 0, 0, 0));

  const std::string path = ::testing::TempDir() + "matrix_dump.txt";
  ASSERT_EQ(mat_write_text(*matrix_of(2, 1, {1.5f, -20}), path), 1);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Each value takes eight characters with four decimals, followed by a space, also before the
  // line end.
  EXPECT_EQ(text.str(), "  1.5000 -20.0000 \n");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace enrol
