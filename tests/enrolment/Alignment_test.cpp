// Alignment geometry: turns, affine fits and their inverse, warps, the pairing
// of aligned records, convex hulls, the inside test and areas.
#include "enrolment/Alignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "enrolment/GeoTables.h"

namespace enrol {
namespace {

struct Point {
  // Holds picture coordinates, with y growing downwards. The direction is in degrees and may be
  // left out of a brace list where a test only needs positions.
  int x, y;
  int direction = 0;
};

// Stores the points in list order, so the index of a point in the brace list is the minutia index
// that a test names in its pairs. Coordinates are narrowed to 16 bits, which limits test values to
// -32768..32767.
std::unique_ptr<MinutiaeSet> record_of(const std::vector<Point>& points) {
  auto set = mset_new(static_cast<uint32_t>(points.size()), 0);
  for (const Point& p : points) {
    Minutia& m = set->minutiae[set->minutiaCount++];
    m.x = static_cast<int16_t>(p.x);
    m.y = static_cast<int16_t>(p.y);
    m.direction = static_cast<int16_t>(p.direction);
  }
  // Runs after the loop because it works on the finished set of minutiae. A test that edits
  // minutiae later does not come through here again.
  mset_bounds(*set);
  return set;
}

std::vector<PackedPos> packed(const std::vector<Point>& points) {
  std::vector<PackedPos> out;
  for (const Point& p : points) out.push_back(pos_pack(p.x, p.y));
  return out;
}

std::vector<Point> unpacked(const std::vector<PackedPos>& points) {
  std::vector<Point> out;
  for (PackedPos p : points) out.push_back({pos_column(p), pos_row(p)});
  return out;
}

// The direction is left out on purpose of the comparison: a packed position carries only column
// and row, so points that come back from unpacked() have direction 0.
bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
// GoogleTest finds this by argument-dependent lookup and uses it to show coordinates instead of
// raw bytes when a hull comparison fails.
void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

// Six values for u = a x + b y + c and v = d x + e y + f, stored in one column in that order.
// Indices 2 and 5 are therefore the offsets.
FloatMatrixPtr affine(float a, float b, float c, float d, float e, float f) {
  FloatMatrixPtr map(mat_new(1, 6));
  const float values[6] = {a, b, c, d, e, f};
  std::copy(values, values + 6, map->data);
  return map;
}

// One point per row, x in column 0 and y in column 1. mat_new takes the number of columns first,
// while at() takes the row first.
FloatMatrixPtr points_matrix(const std::vector<std::pair<float, float>>& points) {
  FloatMatrixPtr m(mat_new(2, static_cast<int>(points.size())));
  for (size_t i = 0; i < points.size(); ++i) {
    m->at(static_cast<int>(i), 0) = points[i].first;
    m->at(static_cast<int>(i), 1) = points[i].second;
  }
  return m;
}

// The other layout for a point: a single column with x in row 0 and y in row 1, as the matrix
// forms of the map and unmap calls take it and give it back.
FloatMatrixPtr column_point(float x, float y) {
  FloatMatrixPtr point(mat_new(1, 2));
  point->at(0, 0) = x;
  point->at(1, 0) = y;
  return point;
}

// Keeps both counts equal to the lengths of their vectors. Without rotations the result has no
// link pairs at all, which is the empty case of the mean rotation.
PairMatchResult result_with_pairs(const std::vector<MinutiaPair>& pairs, const std::vector<int>& rotations = {}) {
  PairMatchResult r;
  r.minutiaPairs = pairs;
  r.minutiaPairCount = static_cast<uint32_t>(pairs.size());
  for (int rotation : rotations) {
    LinkPair p;
    p.rotation = static_cast<int16_t>(rotation);
    r.linkPairs.push_back(p);
  }
  r.linkPairCount = static_cast<uint32_t>(r.linkPairs.size());
  return r;
}

// The mean is a plain sum divided by the count, without any wrap at 180: 179 + 179 - 179 = 179,
// and 179 / 3 gives 59. The case -7 / 2 = -3 tells truncation from flooring, which would give -4.
TEST(Alignment, MeanRotationTruncatesTowardZeroAndIsZeroWithoutLinkPairs) {
  const struct {
    std::vector<int> rotations;
    int mean;
  } cases[] = {{{3, 4}, 3}, {{-3, -4}, -3}, {{10, -5, 1}, 2}, {{179, 179, -179}, 59}, {{}, 0}};
  for (const auto& c : cases) {
    PairMatchResult r = result_with_pairs({}, c.rotations);
    // A value that no case expects, so the case without link pairs passes only if the function
    // writes 0 itself.
    r.rotation = 77;
    fusion_mean_rotation(r);
    EXPECT_EQ(r.rotation, c.mean) << c.rotations.size();
  }
}

// The table fixes the rounding as well as the sense of the turn. Products are shifted right by 8,
// which floors, so the 45 degree case gives 2 in x but -3 in y although both have the size 2.12.
TEST(Alignment, IntegerTurnsAboutACentreAreCounterClockwiseInThePicture) {
  const auto trig = geo_build_trig_table();
  const struct {
    int x, y, angle, cx, cy, outX, outY;
  } cases[] = {
      {10, 0, 90, 0, 0, 0, -10},     // right of the centre turns to above it (y down)
      {10, 0, -90, 0, 0, 0, 10},     // -90 is 270
      {110, 50, 180, 100, 50, 90, 50},
      {10, 0, 0, 0, 0, 10, 0},
      {3, 0, 45, 0, 0, 2, -3},  // 256 sin 45 = 181: 3 x 181 >> 8 = 2; -543 >> 8 = -3 (floor)
  };
  for (const auto& c : cases) {
    // The turn is made in place, so it works on copies and the case keeps its input.
    int x = c.x, y = c.y;
    rotate_point_about(x, y, c.angle, c.cx, c.cy, *trig);
    EXPECT_EQ(x, c.outX) << c.angle;
    EXPECT_EQ(y, c.outY) << c.angle;
  }
}

// The turned points fit a centre at (500, 500): the offset (10, 0) becomes (0, -10) and (0, 20)
// becomes (20, 0). Partner less turned point is then (0, -10) for the first pair and (10, 0) for
// the second, with the mean (5, -5).
TEST(Alignment, MeanTranslationIsThePartnersLessTheTurnedFirstMinutiae) {
  const auto trig = geo_build_trig_table();
  auto first = record_of({{510, 500}, {500, 520}});
  auto second = record_of({{500, 480}, {530, 500}});
  PairMatchResult r = result_with_pairs({{0, 0}, {1, 1}});
  r.rotation = 90;  // (510, 500) -> (500, 490), (500, 520) -> (520, 500)
  fusion_mean_translation(r, *first, *second, *trig);
  EXPECT_EQ(r.dx, (0 + 10) / 2);
  EXPECT_EQ(r.dy, (-10 + 0) / 2);
  PairMatchResult none = result_with_pairs({});
  // Preset so that a result without pairs has to be given a zero translation, not merely left as
  // it was.
  none.dx = none.dy = 9;
  fusion_mean_translation(none, *first, *second, *trig);
  EXPECT_EQ(none.dx, 0);
  EXPECT_EQ(none.dy, 0);
}

// Draws a map, makes exact target points with it, and expects the fit to return the same six
// values. The fixed seed repeats the draws from run to run.
TEST(Alignment, AffineFitRecoversRandomMapsAndUnmapsWhatItMaps) {
  std::mt19937 random(20);
  std::uniform_real_distribution<float> angle(-0.5f, 0.5f), scale(0.9f, 1.1f), shear(-0.05f, 0.05f),
      shift(-150.0f, 150.0f), position(0.0f, 700.0f);
  for (int trial = 0; trial < 50; ++trial) {
    // The angle is in radians, about 29 degrees either way. With these ranges of scale and shear
    // the determinant ae - bd stays above 0.7, so no drawn map comes near the folded ones that the
    // fit refuses.
    const float t = angle(random), s = scale(random);
    const float a = s * std::cos(t), b = -s * std::sin(t) + shear(random), c = shift(random);
    const float d = s * std::sin(t) + shear(random), e = s * std::cos(t), f = shift(random);
    // From 3 to 22 points. Three is the smallest number that determines six values, so the exact
    // and the overdetermined fit are both covered.
    const int n = 3 + trial % 20;
    std::vector<std::pair<float, float>> source, target;
    for (int i = 0; i < n; ++i) {
      const float x = position(random), y = position(random);
      source.emplace_back(x, y);
      target.emplace_back(a * x + b * y + c, d * x + e * y + f);
    }
    const FloatMatrixPtr map(fit_affine(*points_matrix(source), *points_matrix(target)));
    ASSERT_NE(map, nullptr) << trial;
    const float expected[6] = {a, b, c, d, e, f};
    for (int v = 0; v < 6; ++v) {
      const float tolerance = v == 2 || v == 5 ? 0.2f : 1e-3f;  // offsets in pixels
      EXPECT_NEAR(map->at(v, 0), expected[v], tolerance) << trial << " value " << v;
    }
    for (const auto& p : source) {
      // Both directions use the fitted map, so its small errors against the drawn values cancel.
      // That is why the round trip can be held to 0.01 pixel while the offsets above are allowed
      // 0.2.
      const FloatMatrixPtr mapped(affine_map_point_matrix(*map, *column_point(p.first, p.second)));
      ASSERT_NE(mapped, nullptr);
      const FloatMatrixPtr back(affine_unmap_point(*map, *mapped));
      ASSERT_NE(back, nullptr);
      EXPECT_NEAR(back->at(0, 0), p.first, 0.01f);
      EXPECT_NEAR(back->at(1, 0), p.second, 0.01f);
    }
  }
}

// The cases fail for different reasons: too few distinct points, sources on or almost on one line,
// targets on one line, or a value that is not a number. In "onto a line" the sources are good, but
// the fit would be u = v = x + y, whose determinant is 0 and which could not be undone.
TEST(Alignment, DegenerateFitsGiveNoMap) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    std::vector<std::pair<float, float>> source, target;
  } cases[] = {
      {"two points", {{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}},
      {"collinear", {{0, 0}, {10, 10}, {20, 20}, {30, 30}}, {{5, 5}, {15, 15}, {25, 25}, {35, 35}}},
      {"repeated", {{7, 7}, {7, 7}, {7, 7}}, {{1, 2}, {3, 4}, {5, 6}}},
      {"two of three repeated", {{200, 200}, {204, 200}, {200, 200}}, {{200, 200}, {204, 200}, {200, 200}}},
      {"nearly collinear", {{0, 0}, {100, 0}, {200, 0.5f}, {300, 0}}, {{0, 0}, {100, 0}, {200, 0.5f}, {300, 0}}},
      {"onto a line", {{0, 0}, {10, 0}, {0, 10}}, {{0, 0}, {10, 10}, {10, 10}}},
      {"not finite", {{0, 0}, {10, 0}, {nan, 10}}, {{0, 0}, {10, 0}, {0, 10}}},
  };
  for (const auto& c : cases) {
    // The raw pointer goes into an owner before the comparison, so a matrix returned by mistake is
    // released as well.
    EXPECT_EQ(FloatMatrixPtr(fit_affine(*points_matrix(c.source), *points_matrix(c.target))), nullptr) << c.what;
  }
  // Pairs of records give the same answer: collinear matched minutiae are not mergeable.
  auto line = record_of({{100, 100}, {110, 110}, {120, 120}});
  EXPECT_EQ(FloatMatrixPtr(fit_affine_pairs(*line, *line, result_with_pairs({{0, 0}, {1, 1}, {2, 2}}))), nullptr);
  // Index 7 is past the end of the three-point record. The pair must not be read, and a fit has to
  // be refused here too.
  EXPECT_EQ(FloatMatrixPtr(fit_affine_pairs(*line, *line, result_with_pairs({{0, 0}, {1, 1}, {2, 7}}))), nullptr);
}

TEST(Alignment, FitOfPairsCarriesTheSecondRecordOntoTheFirst) {
  auto first = record_of({{130, 120}, {210, 140}, {160, 230}, {250, 260}});
  auto second = record_of({{100, 100}, {180, 120}, {130, 210}, {220, 240}});  // first moved by (-30, -20)
  // The second record is the source and the first the target, so the offsets come out as +30 and
  // +20.
  const FloatMatrixPtr map(fit_affine_pairs(*first, *second, result_with_pairs({{0, 0}, {1, 1}, {2, 2}, {3, 3}})));
  ASSERT_NE(map, nullptr);
  EXPECT_NEAR(map->at(2, 0), 30.0f, 0.01f);
  EXPECT_NEAR(map->at(5, 0), 20.0f, 0.01f);
  // Applying it to a copy of the first record carries it into the second's frame.
  mset_apply_affine(*first, *map);
  for (uint32_t i = 0; i < 4; ++i) {
    // One pixel of slack is needed because coordinates are truncated: a fitted offset a hair above
    // 30 turns 130 into 99.99, which is stored as 99 and not 100.
    EXPECT_NEAR(first->minutiae[i].x, second->minutiae[i].x, 1);
    EXPECT_NEAR(first->minutiae[i].y, second->minutiae[i].y, 1);
  }
}

// The map is applied backwards: each minutia goes to the point that the map would send onto it.
// With u = x + 0.5 that means subtracting 0.5.
TEST(Alignment, ApplyingAMapTruncatesHoldsTheRangeAndClearsMatched) {
  auto set = record_of({{10, 10, 45}, {-10, 7, 300}});
  // Set beforehand so that the sum of 0 below shows that applying a map resets the flags.
  set->minutiae[0].matched = set->minutiae[1].matched = 1;
  // u = x + 0.5: the points map back to (9.5, 10) and (-10.5, 7), truncated toward zero.
  ASSERT_TRUE(mset_apply_affine(*set, *affine(1, 0, 0.5f, 0, 1, 0)));
  EXPECT_EQ(set->minutiae[0].x, 9);
  EXPECT_EQ(set->minutiae[1].x, -10);
  EXPECT_EQ(set->minutiae[0].direction, 45);
  EXPECT_EQ(set->minutiae[1].direction, 300);
  EXPECT_EQ(set->minutiae[0].matched + set->minutiae[1].matched, 0);
  // A wild but usable map sends the points beyond 16 bits: they are held at the ends.
  auto far = record_of({{100, 10}, {-100, 7}});
  // Undoing u = x / 1000 multiplies by 1000, so 100 becomes 100000 and -100 becomes -100000. A
  // bare cast to 16 bits would wrap these to unrelated positions. The determinant of 1e-3 is still
  // accepted.
  ASSERT_TRUE(mset_apply_affine(*far, *affine(1e-3f, 0, 0, 0, 1, 0)));
  EXPECT_EQ(far->minutiae[0].x, std::numeric_limits<int16_t>::max());
  EXPECT_EQ(far->minutiae[1].x, std::numeric_limits<int16_t>::min());
  EXPECT_EQ(far->minutiae[1].y, 7);
  // A map that folds the plane is refused and changes nothing.
  auto kept = record_of({{10, 10}});
  // Here ae - bd = 1 x 1 - 1 x 1 = 0, so there is no inverse to apply. The return value reports
  // it, and x is still 10 after both refused calls.
  EXPECT_FALSE(mset_apply_affine(*kept, *affine(1, 1, 0, 1, 1, 0)));
  EXPECT_FALSE(mset_apply_affine(*kept, *affine(1e-4f, 0, 0, 0, 1e-4f, 0)));  // |ae - bd| = 1e-8
  EXPECT_EQ(kept->minutiae[0].x, 10);
}

// The map runs from output pixel to source pixel, so a negative offset moves the picture to the
// right. Source pixels hold 10 to 21 in row order, which lets a value name the place it was read
// from.
TEST(Alignment, WarpSamplesTheSourceAtTheMappedPixelWithTruncation) {
  ByteImagePtr source(img_new(4, 3));
  for (int i = 0; i < 12; ++i) source->pixels[i] = static_cast<uint8_t>(10 + i);
  // Identity: a copy, and the background where the output is larger.
  ByteImagePtr same(img_warp_affine(*source, 5, 3, *affine(1, 0, 0, 0, 1, 0), 255));
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->rows[2][3], 21);
  EXPECT_EQ(same->rows[0][4], 255);
  // Half a pixel to the left: trunc(-0.5) is 0, so column 0 reads source column 0.
  ByteImagePtr left(img_warp_affine(*source, 4, 3, *affine(1, 0, -0.5f, 0, 1, 0), 0));
  EXPECT_EQ(left->rows[1][0], 14);
  // Output column 1 reads trunc(0.5) = 0, so source column 0 shows twice, and column 3 reads
  // trunc(2.5) = 2, which is 14 + 2 = 16.
  EXPECT_EQ(left->rows[1][1], 14);
  EXPECT_EQ(left->rows[1][3], 16);
  // A full pixel to the left: column 0 falls outside.
  ByteImagePtr outside(img_warp_affine(*source, 4, 3, *affine(1, 0, -1.0f, 0, 1, 0), 7));
  EXPECT_EQ(outside->rows[0][0], 7);
  EXPECT_EQ(outside->rows[0][1], 10);
  // A map that is not finite leaves the background.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Converting a NaN to an integer is undefined in C++, so the coordinate has to be rejected
  // before it is used as an index.
  ByteImagePtr none(img_warp_affine(*source, 2, 2, *affine(nan, 0, 0, 0, 1, 0), 3));
  EXPECT_EQ(none->rows[1][1], 3);
}

// Matched pairs go first and are held only to the distance, strictly below the limit of 8: their
// directions 0 and 200 do not matter. The remaining minutiae must also agree in direction,
// measured around the circle, so 358 and 3 differ by 5.
TEST(Alignment, PairingTakesCloseMatchedPairsThenTheFirstCloseSimilarMinutia) {
  const struct {
    const char* what;
    std::vector<Point> c, a;
    std::vector<MinutiaPair> matched;
    std::vector<MinutiaPair> pairs;
  } cases[] = {
      {"matched pair 7.8 px apart is taken", {{100, 100, 0}}, {{105, 106, 200}}, {{0, 0}}, {{0, 0}}},
      {"matched pair 8 px apart is not", {{100, 100, 0}}, {{108, 100, 200}}, {{0, 0}}, {}},
      {"358 and 3 degrees differ by 5", {{100, 100, 358}}, {{103, 100, 3}}, {}, {{0, 0}}},
      {"10 and 20 degrees do not pair", {{100, 100, 10}}, {{103, 100, 20}}, {}, {}},
      {"the first close minutia in order", {{100, 100, 90}}, {{140, 100, 90}, {104, 100, 95}, {101, 100, 90}}, {}, {{0, 1}}},
      {"a matched one is passed over", {{100, 100, 90}, {102, 100, 90}}, {{101, 100, 90}, {104, 100, 90}},
       {{1, 0}}, {{1, 0}, {0, 1}}},
  };
  for (const auto& c : cases) {
    auto aligned = record_of(c.c), accumulated = record_of(c.a);
    std::vector<int> ci, ai;
    // The order of the output is part of the check. In the last case the pair (1, 0) comes first
    // because it was matched, and minutia 0 then passes over the nearer but taken partner at 1 px
    // for the one at 4 px.
    const int n = fusion_pair_minutiae(*aligned, *accumulated, 8, result_with_pairs(c.matched), ci, ai);
    ASSERT_EQ(n, static_cast<int>(c.pairs.size())) << c.what;
    ASSERT_EQ(ci.size(), c.pairs.size());
    for (size_t p = 0; p < c.pairs.size(); ++p) {
      EXPECT_EQ(ci[p], c.pairs[p].first) << c.what;
      EXPECT_EQ(ai[p], c.pairs[p].second) << c.what;
    }
  }
}

TEST(Alignment, PairingMarksBothEndsOfMatchedPairsAndOnlyTheAccumulatedEndOfTheOthers) {
  auto aligned = record_of({{100, 100, 90}, {200, 200, 90}, {300, 300, 0}});
  auto accumulated = record_of({{101, 101, 80}, {203, 200, 92}, {300, 300, 90}});
  aligned->minutiae[2].matched = accumulated->minutiae[2].matched = 1;  // cleared first
  std::vector<int> ci, ai;
  // Pair (0, 0) is taken as matched although its directions differ by 10. Minutiae 1 and 1 follow,
  // being 3 px and 2 degrees apart. The third ones share a position but differ by 90 degrees.
  EXPECT_EQ(fusion_pair_minutiae(*aligned, *accumulated, 8, result_with_pairs({{0, 0}}), ci, ai), 2);
  EXPECT_EQ(aligned->minutiae[0].matched, 1);
  // Minutia 1 of the aligned record has found a partner and still keeps 0. Code that reads this
  // flag cannot use it to tell whether an aligned minutia was paired.
  EXPECT_EQ(aligned->minutiae[1].matched, 0);
  EXPECT_EQ(aligned->minutiae[2].matched, 0);
  EXPECT_EQ(accumulated->minutiae[0].matched, 1);
  EXPECT_EQ(accumulated->minutiae[1].matched, 1);
  EXPECT_EQ(accumulated->minutiae[2].matched, 0);
  // A hostile result naming one minutia twice, or none of the records, pairs it once.
  std::vector<int> again, againA;
  // The repeated (0, 0) counts once, (9, -1) lies outside both records and is dropped, and the
  // second pair is found by distance again. The marks left by the first call do not get in the
  // way.
  EXPECT_EQ(fusion_pair_minutiae(*aligned, *accumulated, 8, result_with_pairs({{0, 0}, {0, 0}, {9, -1}}), again, againA), 2);
}

TEST(Alignment, FollowingThePairsClosesTheirResidualsAndLeavesFarMinutiaeOnTheMap) {
  // C matches A up to a local bend of 12 px around (200, 200); the minutia at
  // (600, 600) is far from every pair, (203, 206) is unmatched near them.
  auto aligned = record_of({{190, 190}, {210, 190}, {200, 215}, {203, 206}, {600, 600}, {400, 200}});
  auto accumulated = record_of({{202, 190}, {222, 190}, {212, 215}, {400, 260}});
  PairMatchResult r = result_with_pairs({{0, 0}, {1, 1}, {2, 2}, {5, 3}});  // the last is 60 px off: no partner
  mset_follow_pairs(*aligned, *accumulated, r);
  // The first three pairs each have a residual of (12, 0). The y values must agree exactly as
  // there is nothing to correct, while x may stay up to 2 px short.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(aligned->minutiae[i].x, accumulated->minutiae[i].x, 2) << i;
    EXPECT_EQ(aligned->minutiae[i].y, accumulated->minutiae[i].y) << i;
  }
  // This minutia has no pair of its own and takes over the shift of its neighbours: 203 + 12 =
  // 215.
  EXPECT_NEAR(aligned->minutiae[3].x, 215, 2);
  EXPECT_EQ(aligned->minutiae[4].x, 600);
  EXPECT_EQ(aligned->minutiae[4].y, 600);
  // Following its 60 px pair would have moved this minutia to y = 260.
  EXPECT_EQ(aligned->minutiae[5].y, 200);
}

// Hulls come back closed, with the first point repeated at the end, and without points lying on an
// edge. Degenerate sets keep that form: a line gives there and back, and a single point gives
// itself twice.
TEST(Alignment, ConvexHullsOfPointSets) {
  const struct {
    const char* what;
    std::vector<Point> points;
    std::vector<Point> hull;
    double area;
  } cases[] = {
      {"square", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100},
      {"square with midpoints and centre", {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}, {5, 5}},
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100},
      {"vertical line", {{3, 9}, {3, 1}, {3, 5}, {3, 4}, {3, 7}}, {{3, 1}, {3, 9}, {3, 1}}, 0},
      {"horizontal line", {{15, 2}, {0, 2}, {5, 2}, {10, 2}}, {{0, 2}, {15, 2}, {0, 2}}, 0},
      {"one point four times", {{4, 4}, {4, 4}, {4, 4}, {4, 4}}, {{4, 4}, {4, 4}}, 0},
      {"triangle with inner points", {{0, 0}, {20, 0}, {10, 20}, {10, 5}, {9, 10}, {11, 3}},
       {{0, 0}, {20, 0}, {10, 20}, {0, 0}}, 200},
      {"negative coordinates", {{-10, -10}, {10, -10}, {0, 15}, {0, 0}}, {{-10, -10}, {10, -10}, {0, 15}, {-10, -10}}, 250},
  };
  for (const auto& c : cases) {
    std::vector<PackedPos> points = packed(c.points);
    const std::vector<PackedPos> hull = convex_hull(points);
    EXPECT_EQ(unpacked(hull), c.hull) << c.what;
    EXPECT_DOUBLE_EQ(polygon_area(hull), c.area) << c.what;
  }
  std::vector<PackedPos> none;
  EXPECT_TRUE(convex_hull(none).empty());
}

// Orientation of the closed hull, then whether p lies inside or on it.
bool inside_or_on(const std::vector<PackedPos>& hull, PackedPos p) {
  // Takes the sign of the first edge that gives one and expects the same sign from the others. For
  // the square from (0, 0) to (10, 10), the point (15, 5) is left of the bottom edge but right of
  // the right one, so it is outside.
  int64_t sign = 0;
  for (size_t i = 0; i + 1 < hull.size(); ++i) {
    const int64_t c = cross_product(hull[i], hull[i + 1], p);
    // A zero means that the point is on the line through this edge, which decides nothing about
    // the side. Skipping it lets corners and edge points pass.
    if (c == 0) continue;
    if (sign == 0) sign = c;
    if ((c > 0) != (sign > 0)) return false;
  }
  return true;
}

TEST(Alignment, HullsOfRandomPointsHoldEveryPointAndTurnOneWay) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 200; ++trial) {
    // Odd trials reach into negative coordinates, and every third trial has an upper end of 40
    // instead of 700, which crowds the points and makes repeated and collinear ones likely.
    std::uniform_int_distribution<int> coordinate(trial % 2 ? -300 : 0, trial % 3 ? 700 : 40);
    const int n = 4 + trial % 60;
    std::vector<PackedPos> points;
    for (int i = 0; i < n; ++i) points.push_back(pos_pack(coordinate(random), coordinate(random)));
    // Copied before the call, so the checks below do not depend on what convex_hull leaves in its
    // argument.
    const std::vector<PackedPos> input = points;
    const std::vector<PackedPos> hull = convex_hull(points);
    ASSERT_GE(hull.size(), 2u);
    EXPECT_LE(hull.size(), input.size() + 1) << trial;
    EXPECT_EQ(hull.front(), hull.back()) << trial;
    // Strictly greater than 0: a zero would mean that a point in the middle of an edge was kept.
    for (size_t i = 0; i + 2 < hull.size(); ++i)
      EXPECT_GT(cross_product(hull[i], hull[i + 1], hull[i + 2]), 0) << trial << " turn " << i;
    for (PackedPos p : input) EXPECT_TRUE(inside_or_on(hull, p)) << trial;
  }
}

TEST(Alignment, HullOfARecordNeedsFourMinutiae) {
  EXPECT_TRUE(mset_hull(*record_of({{0, 0}, {10, 0}, {0, 10}})).empty());
  EXPECT_EQ(fusion_hull_area(*record_of({{0, 0}, {10, 0}, {0, 10}})), 0);
  EXPECT_EQ(mset_hull(*record_of({{0, 0}, {10, 0}, {0, 10}, {10, 10}})).size(), 5u);
  EXPECT_EQ(fusion_hull_area(*record_of({{0, 0}, {11, 0}, {0, 11}, {11, 11}})), 121);
  // The triangle has an area of 3 x 3 / 2 = 4.5. The inner point (1, 1) only brings the record up
  // to the four minutiae it needs.
  EXPECT_EQ(fusion_hull_area(*record_of({{0, 0}, {3, 0}, {0, 3}, {1, 1}})), 4);  // 4.5 truncated
}

// The lower bound of y is inside and the upper bound outside, and for the square the same holds in
// x. The square repeats its first point and the L does not, so both ways of writing a polygon are
// covered.
TEST(Alignment, PointInPolygonIsHalfOpenInY) {
  const std::vector<PackedPos> square = packed({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  // An L: the square without its top-right quarter.
  const std::vector<PackedPos> ell = packed({{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {0, 10}});
  const struct {
    const std::vector<PackedPos>* polygon;
    int x, y, inside;
  } cases[] = {
      {&square, 5, 5, 1},  {&square, 5, 0, 1},  {&square, 5, 10, 0}, {&square, 0, 5, 1},  {&square, 10, 5, 0},
      {&square, -1, 5, 0}, {&square, 11, 5, 0}, {&square, 5, -1, 0}, {&ell, 2, 2, 1},     {&ell, 7, 2, 0},
      {&ell, 7, 7, 1},     {&ell, 2, 7, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(point_in_polygon(*c.polygon, c.x, c.y), c.inside) << c.x << ", " << c.y;
  EXPECT_EQ(point_in_polygon({}, 0, 0), 0);
}

// For the large square each of the four edges adds 1.8e9, which makes 7.2e9 before halving, beyond
// even an unsigned 32-bit sum.
TEST(Alignment, PolygonAreasNeedSixtyFourBits) {
  // Each shoelace product fits 32 bits; their sum does not.
  EXPECT_DOUBLE_EQ(polygon_area(packed({{-30000, -30000}, {30000, -30000}, {30000, 30000}, {-30000, 30000}})),
                   3.6e9);
  EXPECT_DOUBLE_EQ(polygon_area(packed({{0, 0}, {4, 0}, {0, 3}})), 6);  // either orientation
  EXPECT_DOUBLE_EQ(polygon_area(packed({{0, 0}, {0, 3}, {4, 0}})), 6);
}

// Four minutiae are paired through the result and the fifth by its position and direction, which
// makes five pairs at two points each.
TEST(Alignment, OverlapScoreOfARecordWithItselfCountsEveryMinutiaTwice) {
  auto first = record_of({{100, 100, 10}, {200, 110, 80}, {150, 220, 200}, {260, 240, 300}, {180, 160, 45}});
  auto second = mset_clone(*first);
  PairMatchResult r = result_with_pairs({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {0, 0});
  EXPECT_EQ(fusion_overlap_score(*first, *second, r), 2 * 5);
  // One minutia of the second record moved away: it and its partner stay
  // unpaired inside both hulls.
  second->minutiae[4].x = 200;
  second->minutiae[4].y = 180;
  // The moved minutia is about 28 px from its old partner. The four remaining pairs give 8, and
  // the two unpaired minutiae cost one point each, leaving 6.
  EXPECT_EQ(fusion_overlap_score(*first, *second, r), 2 * 4 - 2);
  // One pair named three times is a single distinct point, so no affine map can be fitted and the
  // score is 0.
  PairMatchResult collinear = result_with_pairs({{0, 0}, {0, 0}, {0, 0}}, {0});
  EXPECT_EQ(fusion_overlap_score(*first, *second, collinear), 0);
}

TEST(Alignment, ProjectiveFitRecoversAMapAndUndoesIt) {
  const float h[8] = {1.02f, 0.05f, 12.0f, -0.03f, 0.98f, -7.0f, 1e-4f, -2e-4f};
  std::vector<std::pair<float, float>> source, target;
  for (float x : {50.0f, 200.0f, 380.0f})
    for (float y : {60.0f, 250.0f, 420.0f}) {
      const float w = h[6] * x + h[7] * y + 1;
      source.emplace_back(x, y);
      target.emplace_back((h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w);
    }
  const FloatMatrixPtr map(fit_homography(*points_matrix(source), *points_matrix(target)));
  ASSERT_NE(map, nullptr);
  float u = 0, v = 0;
  // (300, 100) is not one of the grid points, so this checks the map between them and not just the
  // residuals of the fit.
  ASSERT_TRUE(homography_map_point(*map, 300, 100, u, v));
  const float w = h[6] * 300 + h[7] * 100 + 1;
  EXPECT_NEAR(u, (h[0] * 300 + h[1] * 100 + h[2]) / w, 0.05f);
  EXPECT_NEAR(v, (h[3] * 300 + h[4] * 100 + h[5]) / w, 0.05f);
  const FloatMatrixPtr back(homography_unmap_point(*map, *column_point(u, v)));
  ASSERT_NE(back, nullptr);
  EXPECT_NEAR(back->at(0, 0), 300, 0.05f);
  EXPECT_NEAR(back->at(1, 0), 100, 0.05f);
  // Each pair gives two equations, so three pairs give six for eight unknowns.
  EXPECT_EQ(FloatMatrixPtr(fit_homography(*points_matrix({{0, 0}, {1, 0}, {0, 1}}), *points_matrix({{0, 0}, {1, 0}, {0, 1}}))),
            nullptr);
  // A point the map sends to infinity is not mapped.
  FloatMatrixPtr horizon(mat_new(1, 8));
  const float line[8] = {1, 0, 0, 0, 1, 0, -1, 0};  // w = 1 - x
  std::copy(line, line + 8, horizon->data);
  u = v = -1;
  EXPECT_FALSE(homography_map_point(*horizon, 1, 0, u, v));
  // The outputs keep their earlier value when the point cannot be mapped, so a caller has to look
  // at the return value first.
  EXPECT_EQ(u, -1);
}

// The row is returned as well as stored in v. In the first call v = -0.7 becomes 0, and in the
// second u = -3.7 becomes -3 and v = -1.7 becomes -1, where flooring would give -1, -4 and -2.
TEST(Alignment, MappingAPointTruncatesTowardZero) {
  int u = 0, v = 0;
  EXPECT_EQ(affine_map_point(*affine(1, 0, 0.7f, 0, 1, -0.7f), 3, 0, u, v), 0);
  EXPECT_EQ(u, 3);
  EXPECT_EQ(affine_map_point(*affine(1, 0, -0.7f, 0, 1, -1.7f), -3, 0, u, v), -1);
  EXPECT_EQ(u, -3);
}

}  // namespace
}  // namespace enrol
