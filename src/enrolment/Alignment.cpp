/*
 * Brings a minutiae set into the frame of another from their matched pairs, then pairs and scores
 * the two there. The fitted affine map takes accumulated points to sample points, so the sample is
 * moved by solving the map backwards; its directions are then turned by the mean rotation and its
 * points nudged towards their partners. Pairing and the convex hulls work on the aligned copy and
 * pass results on through the matched and inside flags. The homography functions offer fit, map
 * and unmap with eight values instead of six. Matrices returned as raw pointers belong to the
 * caller; null means no result.
 */
#include "enrolment/Alignment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "enrolment/FixedTurn.h"
#include "enrolment/Truncation.h"
#include "templates/GeometryMath.h"

namespace enrol {

namespace {

// Row of each coefficient in a 6 x 1 map, and its column in the system of fit_affine: x' = A x + B
// y + C and y' = D x + E y + F.
enum AffineValue { kA, kB, kC, kD, kE, kF, kAffineValues };
// A homography has nine coefficients up to scale; the ninth is fixed at 1, which leaves eight to
// solve for.
constexpr int kHomographyValues = 8;
// The turn centre of fusion_mean_translation.
constexpr int kTranslationCentre = 500;
// Pairs of the second kind need directions closer than this.
constexpr int kPairDirectionLimit = 10;
constexpr int kOverlapPairLimit = 10;
// The least spread (pixels) of the points an affine fit is made from.
constexpr double kMinFitSpread = 1.0;

// A map has to be invertible because minutiae are moved through its inverse. The products are
// taken in double so that the small difference of two large ones is not lost in single precision.
bool usable_affine(const FloatMatrix& map) {
  if (map.columns != 1 || map.rows != kAffineValues) return false;
  for (int r = 0; r < kAffineValues; ++r) {
    if (!std::isfinite(map.at(r, 0))) return false;
  }
  const double determinant = double{map.at(kA, 0)} * map.at(kE, 0) - double{map.at(kB, 0)} * map.at(kD, 0);
  return std::fabs(determinant) > kMinAffineDeterminant;
}

// The least-squares solution when it is fully solved and finite, else null.
FloatMatrix* solve_or_null(const FloatMatrix& a, const FloatMatrix& b) {
  SolveStatus status;
  FloatMatrix* solution = mat_least_squares(a, b, &status);
  if (status == SolveStatus::kSolved) return solution;
  mat_free(solution);
  return nullptr;
}

// Whether the points (one per row) spread at least kMinFitSpread pixels
// (root mean square) in every direction, so that an affine fit is determined.
bool spans_plane(const FloatMatrix& points) {
  const int n = points.rows;
  double meanX = 0, meanY = 0;
  for (int i = 0; i < n; ++i) {
    meanX += points.at(i, 0);
    meanY += points.at(i, 1);
  }
  meanX /= n;
  meanY /= n;
  double xx = 0, yy = 0, xy = 0;
  for (int i = 0; i < n; ++i) {
    const double dx = points.at(i, 0) - meanX, dy = points.at(i, 1) - meanY;
    xx += dx * dx;
    yy += dy * dy;
    xy += dx * dy;
  }
  // The smaller eigenvalue of the covariance; NaN fails the comparison.
  const double trace = (xx + yy) / n, determinant = (xx * yy - xy * xy) / (static_cast<double>(n) * n);
  // Rounding can push the radicand just below zero when both eigenvalues are equal, hence the
  // clamp. Points on one line, such as (0,0), (10,0), (20,0), give 0 and are refused; (0,0),
  // (10,0), (0,10) give about 11.1 and pass.
  const double smallest = trace / 2 - std::sqrt(std::max(0.0, trace * trace / 4 - determinant));
  return smallest >= kMinFitSpread * kMinFitSpread;
}

// mat_new takes columns before rows while at() takes row before column, so this is a column vector
// with x in row 0 and y in row 1.
FloatMatrixPtr point_matrix(float x, float y) {
  FloatMatrixPtr point(mat_new(1, 2));
  point->at(0, 0) = x;
  point->at(1, 0) = y;
  return point;
}

int16_t truncate_to_int16(double value) {
  return truncate_within<int16_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
}

// Callers compare the result with a whole-number limit, where dropping the fraction changes
// nothing: 9.9 becomes 9 and is below 10, while 10.0 is not.
int truncated_distance(const Minutia& p, const Minutia& q) {
  const double dx = p.x - q.x, dy = p.y - q.y;
  return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

bool pair_names_minutiae(const MinutiaPair& pair, const MinutiaeSet& first, const MinutiaeSet& second) {
  return pair.first >= 0 && static_cast<uint32_t>(pair.first) < first.minutiaCount && pair.second >= 0 &&
         static_cast<uint32_t>(pair.second) < second.minutiaCount;
}

}  // namespace

void fusion_mean_rotation(PairMatchResult& result) {
  if (result.linkPairs.empty()) {
    result.rotation = 0;
    return;
  }
  int64_t sum = 0;
  for (const LinkPair& p : result.linkPairs) sum += p.rotation;
  // Integer division drops the fraction towards zero: rotations of -3 and -2 average to -2. The
  // size is cast to a signed type because an unsigned divisor would turn a negative sum into a
  // huge positive number.
  result.rotation = static_cast<int16_t>(sum / static_cast<int64_t>(result.linkPairs.size()));
}

// Reads result.rotation, so fusion_mean_rotation has to run first. Points of the first set are
// turned about the fixed centre and the mean offset to their partners is stored. Pairs with bad
// indexes count neither in the sums nor in the divisor; with no usable pair the translation is 0.
void fusion_mean_translation(PairMatchResult& result, const MinutiaeSet& first, const MinutiaeSet& second,
                             const GeoTables& trig) {
  int64_t sumX = 0, sumY = 0, count = 0;
  for (const MinutiaPair& pair : result.minutiaPairs) {
    if (!pair_names_minutiae(pair, first, second)) continue;
    int x = first.minutiae[pair.first].x, y = first.minutiae[pair.first].y;
    rotate_point_about(x, y, result.rotation, kTranslationCentre, kTranslationCentre, trig);
    sumX += second.minutiae[pair.second].x - x;
    sumY += second.minutiae[pair.second].y - y;
    ++count;
  }
  result.dx = static_cast<int16_t>(count ? sumX / count : 0);
  result.dy = static_cast<int16_t>(count ? sumY / count : 0);
}

void rotate_point_about(int& x, int& y, int angle, int cx, int cy, const GeoTables& trig) {
  const FixedTurn turn = fixed_turn(trig, angle);
  // Both offsets are taken before x is overwritten, since the new y depends on the old x as well.
  // The 64-bit type keeps the products from overflowing.
  const int64_t dx = int64_t{x} - cx, dy = int64_t{y} - cy;
  x = static_cast<int>(cx + floor_shift8(dy * turn.sine + dx * turn.cosine));
  y = static_cast<int>(cy + floor_shift8(dy * turn.cosine - dx * turn.sine));
}

FloatMatrix* fit_affine(const FloatMatrix& source, const FloatMatrix& target) {
  const int n = source.rows;
  // A point gives two equations and there are six unknowns, so three points are the minimum.
  if (n < 3 || source.columns != 2 || target.columns != 2 || target.rows != n) return nullptr;
  // Single precision may pivot a nearly singular system without complaint.
  if (!spans_plane(source) || !spans_plane(target)) return nullptr;
  FloatMatrixPtr system(mat_new(kAffineValues, 2 * n));
  FloatMatrixPtr values(mat_new(1, 2 * n));
  // The loop sets only three of the six entries in a row; the others must be zero. A point (3,4)
  // that goes to (13,24) gives the rows 3 4 1 0 0 0 = 13 and 0 0 0 3 4 1 = 24.
  mat_fill(*system, 0.0f);
  for (int i = 0; i < n; ++i) {
    const float x = source.at(i, 0), y = source.at(i, 1);
    system->at(2 * i, kA) = x;
    system->at(2 * i, kB) = y;
    system->at(2 * i, kC) = 1;
    system->at(2 * i + 1, kD) = x;
    system->at(2 * i + 1, kE) = y;
    system->at(2 * i + 1, kF) = 1;
    values->at(2 * i, 0) = target.at(i, 0);
    values->at(2 * i + 1, 0) = target.at(i, 1);
  }
  FloatMatrixPtr map(solve_or_null(*system, *values));
  return map && usable_affine(*map) ? map.release() : nullptr;
}

// The fit runs from second to first, so the map takes a point of the second set to its partner in
// the first. One pair with a bad index rejects the whole fit, whereas fusion_mean_translation just
// skips it.
FloatMatrix* fit_affine_pairs(const MinutiaeSet& first, const MinutiaeSet& second, const PairMatchResult& result) {
  const int n = static_cast<int>(result.minutiaPairs.size());
  if (n < 3) return nullptr;
  FloatMatrixPtr source(mat_new(2, n)), target(mat_new(2, n));
  for (int i = 0; i < n; ++i) {
    const MinutiaPair& pair = result.minutiaPairs[i];
    if (!pair_names_minutiae(pair, first, second)) return nullptr;
    source->at(i, 0) = second.minutiae[pair.second].x;
    source->at(i, 1) = second.minutiae[pair.second].y;
    target->at(i, 0) = first.minutiae[pair.first].x;
    target->at(i, 1) = first.minutiae[pair.first].y;
  }
  return fit_affine(*source, *target);
}

// Inverts the map for one point by subtracting C and F and solving the remaining 2 x 2 system.
// With A = E = 2, B = D = 0, C = 10 and F = 0, the point (30,8) leaves (20,8) and comes out as
// (10,4).
FloatMatrix* affine_unmap_point(const FloatMatrix& map, const FloatMatrix& point) {
  if (!usable_affine(map) || point.columns != 1 || point.rows != 2) return nullptr;
  FloatMatrixPtr linear(mat_new(2, 2));
  linear->at(0, 0) = map.at(kA, 0);
  linear->at(0, 1) = map.at(kB, 0);
  linear->at(1, 0) = map.at(kD, 0);
  linear->at(1, 1) = map.at(kE, 0);
  const FloatMatrixPtr offset = point_matrix(point.at(0, 0) - map.at(kC, 0), point.at(1, 0) - map.at(kF, 0));
  return solve_or_null(*linear, *offset);
}

// Moves the set through the inverse of the map, not the map itself. New positions are collected
// first and written only when every point could be solved, so a false return leaves the set
// unchanged. The matched flags are cleared because they described the old positions.
bool mset_apply_affine(MinutiaeSet& set, const FloatMatrix& map) {
  if (!usable_affine(map)) return false;
  std::vector<SetPoint> moved(set.minutiaCount);
  for (uint32_t i = 0; i < set.minutiaCount; ++i) {
    const FloatMatrixPtr point = point_matrix(set.minutiae[i].x, set.minutiae[i].y);
    const FloatMatrixPtr unmapped(affine_unmap_point(map, *point));
    if (!unmapped) return false;
    moved[i] = {truncate_to_int16(unmapped->at(0, 0)), truncate_to_int16(unmapped->at(1, 0))};
  }
  for (uint32_t i = 0; i < set.minutiaCount; ++i) {
    set.minutiae[i].x = moved[i].x;
    set.minutiae[i].y = moved[i].y;
    set.minutiae[i].matched = 0;
  }
  return true;
}

// Bends the set locally after the affine step. Pairs still apart by no more than
// kFollowMaxResidual each pull on nearby minutiae, with a Gaussian weight that fades with
// distance; farther pairs are ignored as outliers.
void mset_follow_pairs(MinutiaeSet& aligned, const MinutiaeSet& accumulated, const PairMatchResult& result) {
  struct Residual {
    double x, y, dx, dy;
  };
  // Positions are copied here, so moving minutiae in the loop below does not alter the weights of
  // those that come later.
  std::vector<Residual> residuals;
  for (const MinutiaPair& pair : result.minutiaPairs) {
    if (!pair_names_minutiae(pair, aligned, accumulated)) continue;
    const Minutia& c = aligned.minutiae[pair.first];
    const Minutia& a = accumulated.minutiae[pair.second];
    const double dx = a.x - c.x, dy = a.y - c.y;
    if (dx * dx + dy * dy <= kFollowMaxResidual * kFollowMaxResidual)
      residuals.push_back({static_cast<double>(c.x), static_cast<double>(c.y), dx, dy});
  }
  if (residuals.empty()) return;
  const double spread = 2 * kFollowSpread * kFollowSpread;
  for (uint32_t i = 0; i < aligned.minutiaCount; ++i) {
    Minutia& m = aligned.minutiae[i];
    // The prior acts as a weight for no movement, which damps the shift where pairs are few or
    // distant. A lone residual of 4 pixels at the minutia's own position moves it by 4 / (1 +
    // kFollowPrior).
    double weights = kFollowPrior, sumX = 0, sumY = 0;
    for (const Residual& r : residuals) {
      const double w = std::exp(-((m.x - r.x) * (m.x - r.x) + (m.y - r.y) * (m.y - r.y)) / spread);
      weights += w;
      sumX += w * r.dx;
      sumY += w * r.dy;
    }
    m.x = truncate_to_int16(std::round(m.x + sumX / weights));
    m.y = truncate_to_int16(std::round(m.y + sumY / weights));
  }
}

// Works on a clone that keeps the order of the minutiae, so the indexes in result stay valid for
// it. The rotation in result is overwritten even when alignment fails and an empty AlignedSample
// is returned. The returned map describes the affine step only, not the local shifts added
// afterwards.
AlignedSample fusion_align_sample(const MinutiaeSet& sample, const MinutiaeSet& accumulated, PairMatchResult& result) {
  fusion_mean_rotation(result);
  FloatMatrixPtr map(fit_affine_pairs(sample, accumulated, result));
  if (!map) return {};
  auto aligned = mset_clone(sample);
  if (!mset_apply_affine(*aligned, *map)) return {};
  const int rotation = -result.rotation;  // turns the sample onto the accumulated record
  for (uint32_t i = 0; i < aligned->minutiaCount; ++i) {
    Minutia& m = aligned->minutiae[i];
    // The affine step moved positions but not directions. With a mean rotation of 30, a direction
    // of 10 becomes -20 and wraps to 340.
    m.direction = static_cast<int16_t>(positive_modulo(m.direction + rotation, 360));
  }
  mset_follow_pairs(*aligned, accumulated, result);
  return {std::move(aligned), std::move(map)};
}

// The map leads from output pixels to source pixels, so every output pixel is looked up once and
// no holes appear. Pixels that fall outside the source keep the background, and a map of the wrong
// shape gives a picture of background only.
ByteImage* img_warp_affine(const ByteImage& source, int width, int height, const FloatMatrix& map, int background) {
  ByteImage* out = img_new(width, height);
  if (out == nullptr) return nullptr;
  img_fill(*out, background);
  if (map.columns != 1 || map.rows != kAffineValues) return out;
  const float a = map.at(kA, 0), b = map.at(kB, 0), c = map.at(kC, 0);
  const float d = map.at(kD, 0), e = map.at(kE, 0), f = map.at(kF, 0);
  for (int i = 0; i < height; ++i) {
    for (int j = 0; j < width; ++j) {
      const float u = a * static_cast<float>(j) + b * static_cast<float>(i) + c;
      const float v = d * static_cast<float>(j) + e * static_cast<float>(i) + f;
      // Truncation toward zero: (-1, 0) reads column 0. NaN fails both tests.
      if (!(u > -1.0f && u < static_cast<float>(source.width) && v > -1.0f && v < static_cast<float>(source.height)))
        continue;
      out->rows[i][j] = source.rows[static_cast<int>(v)][static_cast<int>(u)];
    }
  }
  return out;
}

// Both sets must already share a frame. Pairs from the match result come first and need only be
// close enough; leftovers are then paired in index order with the first free neighbour that is
// close and has a similar direction, not with the nearest one. Entries at the same position in the
// two index lists form a pair.
int fusion_pair_minutiae(MinutiaeSet& c, MinutiaeSet& a, int limit, const PairMatchResult& result,
                         std::vector<int>& cIndices, std::vector<int>& aIndices) {
  cIndices.clear();
  aIndices.clear();
  for (uint32_t i = 0; i < c.minutiaCount; ++i) c.minutiae[i].matched = 0;
  for (uint32_t j = 0; j < a.minutiaCount; ++j) a.minutiae[j].matched = 0;
  auto record = [&](int i, int j) {
    cIndices.push_back(i);
    aIndices.push_back(j);
    // Only the minutia of a is flagged here. Those of c are flagged in the first pass alone, so
    // cIndices, not the matched flag, tells which minutiae of c have a partner.
    a.minutiae[j].matched = 1;
  };
  for (const MinutiaPair& pair : result.minutiaPairs) {
    if (!pair_names_minutiae(pair, c, a)) continue;
    Minutia& p = c.minutiae[pair.first];
    const Minutia& q = a.minutiae[pair.second];
    // Matches give every minutia at most one partner; a hostile result may not.
    if (p.matched || q.matched || truncated_distance(p, q) >= limit) continue;
    p.matched = 1;
    record(pair.first, pair.second);
  }
  for (uint32_t i = 0; i < c.minutiaCount; ++i) {
    const Minutia& p = c.minutiae[i];
    if (p.matched) continue;
    for (uint32_t j = 0; j < a.minutiaCount; ++j) {
      const Minutia& q = a.minutiae[j];
      if (q.matched || truncated_distance(p, q) >= limit ||
          std::abs(circular_difference(p.direction, q.direction)) >= kPairDirectionLimit)
        continue;
      record(static_cast<int>(i), static_cast<int>(j));
      break;
    }
  }
  return static_cast<int>(cIndices.size());
}

// Positive when p2 lies on the side of increasing rows of a line running from p0 towards larger
// columns, zero when the three are collinear: (0,0), (1,0), (0,1) as column, row gives 1.
int64_t cross_product(PackedPos p0, PackedPos p1, PackedPos p2) {
  return (int64_t{pos_row(p2)} - pos_row(p0)) * (int64_t{pos_column(p1)} - pos_column(p0)) -
         (int64_t{pos_row(p1)} - pos_row(p0)) * (int64_t{pos_column(p2)} - pos_column(p0));
}

// Monotone chain over points sorted by column, then row; the caller's vector is reordered. The
// hull is closed, with its first point repeated at the end. Corners (0,0), (0,2), (2,0), (2,2)
// give (0,0), (2,0), (2,2), (0,2), (0,0).
std::vector<PackedPos> convex_hull(std::vector<PackedPos>& points) {
  const int n = static_cast<int>(points.size());
  std::vector<PackedPos> hull;
  if (n == 0) return hull;
  std::sort(points.begin(), points.end(), [](PackedPos p, PackedPos q) {
    return pos_column(p) != pos_column(q) ? pos_column(p) < pos_column(q) : pos_row(p) < pos_row(q);
  });
  const auto& P = points;
  const int minmin = 0;
  int minmax = 0;
  while (minmax + 1 < n && pos_column(P[minmax + 1]) == pos_column(P[0])) ++minmax;
  if (minmax == n - 1) {
    // All points share one column, so the hull is a segment there and back. If they also share the
    // row, the middle entry goes and the same point remains twice.
    hull = {P[0], P[minmax], P[0]};
    if (pos_row(P[minmax]) == pos_row(P[0])) hull.erase(hull.begin() + 1);
    return hull;
  }
  const int maxmax = n - 1;
  int maxmin = n - 1;
  while (maxmin > 0 && pos_column(P[maxmin - 1]) == pos_column(P[n - 1])) --maxmin;

  // Drops points that would make the chain turn the wrong way or run straight on, so collinear
  // points do not stay as corners. The bottom argument protects the part of the hull that is
  // already final.
  auto turn_back = [&hull](size_t bottom, PackedPos p) {
    while (hull.size() > bottom && cross_product(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
  };
  hull.push_back(P[minmin]);
  for (int i = minmax + 1; i <= maxmin; ++i) {
    if (i < maxmin && cross_product(P[minmin], P[maxmin], P[i]) >= 0) continue;
    turn_back(1, P[i]);
    hull.push_back(P[i]);
  }
  if (maxmax != maxmin) hull.push_back(P[maxmax]);
  const size_t bottom = hull.size();
  for (int i = maxmin - 1; i >= minmax; --i) {
    if (i > minmax && cross_product(P[maxmax], P[minmax], P[i]) >= 0) continue;
    turn_back(bottom, P[i]);
    hull.push_back(P[i]);
  }
  if (minmax != minmin) hull.push_back(P[minmin]);
  return hull;
}

std::vector<PackedPos> mset_hull(const MinutiaeSet& set) {
  // Three minutiae or fewer yield an empty hull, which contains no point and has area 0.
  if (set.minutiaCount <= 3) return {};
  std::vector<PackedPos> points(set.minutiaCount);
  for (uint32_t i = 0; i < set.minutiaCount; ++i) points[i] = pos_pack(set.minutiae[i].x, set.minutiae[i].y);
  return convex_hull(points);
}

int point_in_polygon(const std::vector<PackedPos>& polygon, int x, int y) {
  const size_t n = polygon.size();
  int inside = 0;
  for (size_t i = 0, p = n - 1; i < n; p = i++) {
    const int64_t xi = pos_column(polygon[i]), yi = pos_row(polygon[i]);
    const int64_t xp = pos_column(polygon[p]), yp = pos_row(polygon[p]);
    // The half-open ranges count a vertex shared by two edges once and skip horizontal edges, so
    // the division below never meets a zero divisor. The repeated closing point of a hull is
    // skipped in the same way.
    if ((yi <= y && y < yp) || (yp <= y && y < yi)) {
      const int64_t crossing = xi + (xp - xi) * (y - yi) / (yp - yi);
      // An odd number of edges to the right means inside. For the square from (0,0) to (2,2),
      // (1,1) has one such edge; (2,1) on the right border has none and counts as outside, while
      // (0,1) on the left border counts as inside.
      if (x < crossing) inside ^= 1;
    }
  }
  return inside;
}

// A minutia is inside only when it lies in both hulls, that is, in the area the two sets share.
// The sets must be in one frame, and if either hull is empty nothing is marked.
void mark_inside_hulls(MinutiaeSet& c, MinutiaeSet& a) {
  const std::vector<PackedPos> hullC = mset_hull(c), hullA = mset_hull(a);
  for (MinutiaeSet* set : {&c, &a}) {
    for (uint32_t i = 0; i < set->minutiaCount; ++i) {
      Minutia& m = set->minutiae[i];
      m.inside = point_in_polygon(hullC, m.x, m.y) && point_in_polygon(hullA, m.x, m.y);
    }
  }
}

double polygon_area(const std::vector<PackedPos>& polygon) {
  const size_t n = polygon.size();
  // Shoelace sum, twice the signed area; its sign depends on the winding, hence the absolute
  // value. A repeated closing point adds 0. The 2 x 2 square sums to 8 and gives 4.
  int64_t twice = 0;
  for (size_t i = 0; i < n; ++i) {
    const PackedPos p = polygon[i], q = polygon[(i + 1) % n];
    twice += int64_t{pos_column(p)} * pos_row(q) - int64_t{pos_column(q)} * pos_row(p);
  }
  return std::fabs(static_cast<double>(twice)) / 2;
}

int64_t fusion_hull_area(const MinutiaeSet& set) { return static_cast<int64_t>(polygon_area(mset_hull(set))); }

FloatMatrix* fit_homography(const FloatMatrix& source, const FloatMatrix& target) {
  const int n = source.rows;
  if (n < 4 || source.columns != 2 || target.columns != 2 || target.rows != n) return nullptr;
  FloatMatrixPtr system(mat_new(kHomographyValues, 2 * n));
  FloatMatrixPtr values(mat_new(1, 2 * n));
  for (int i = 0; i < n; ++i) {
    const float x = source.at(i, 0), y = source.at(i, 1), u = target.at(i, 0), v = target.at(i, 1);
    // From u = (h0 x + h1 y + h2) / (h6 x + h7 y + 1), multiplying by the divisor gives an
    // equation linear in the eight unknowns. The rows are copied whole, so the matrix needs no
    // zero fill first.
    const float rowU[kHomographyValues] = {x, y, 1, 0, 0, 0, -x * u, -y * u};
    const float rowV[kHomographyValues] = {0, 0, 0, x, y, 1, -x * v, -y * v};
    std::copy_n(rowU, kHomographyValues, system->rowTable[2 * i]);
    std::copy_n(rowV, kHomographyValues, system->rowTable[2 * i + 1]);
    values->at(2 * i, 0) = u;
    values->at(2 * i + 1, 0) = v;
  }
  return solve_or_null(*system, *values);
}

bool homography_map_point(const FloatMatrix& map, float x, float y, float& u, float& v) {
  if (map.columns != 1 || map.rows != kHomographyValues) return false;
  const float w = map.at(6, 0) * x + map.at(7, 0) * y + 1;
  // A zero divisor means that the point has no finite image; u and v are then left as they were.
  if (w == 0 || !std::isfinite(w)) return false;
  u = (map.at(0, 0) * x + map.at(1, 0) * y + map.at(2, 0)) / w;
  v = (map.at(3, 0) * x + map.at(4, 0) * y + map.at(5, 0)) / w;
  return true;
}

FloatMatrix* homography_unmap_point(const FloatMatrix& map, const FloatMatrix& point) {
  if (map.columns != 1 || map.rows != kHomographyValues || point.columns != 1 || point.rows != 2) return nullptr;
  const float u = point.at(0, 0), v = point.at(1, 0);
  FloatMatrixPtr linear(mat_new(2, 2));
  // Multiplying out the divisor for a known (u,v) leaves two linear equations in x and y. With h0
  // = h4 = 1, h6 = 0.5 and the rest 0, the point (2,0) maps to (1,0); back again, 0.5 x = 1 gives
  // x = 2.
  linear->at(0, 0) = map.at(0, 0) - u * map.at(6, 0);
  linear->at(0, 1) = map.at(1, 0) - u * map.at(7, 0);
  linear->at(1, 0) = map.at(3, 0) - v * map.at(6, 0);
  linear->at(1, 1) = map.at(4, 0) - v * map.at(7, 0);
  const FloatMatrixPtr offset = point_matrix(u - map.at(2, 0), v - map.at(5, 0));
  return solve_or_null(*linear, *offset);
}

FloatMatrix* affine_map_point_matrix(const FloatMatrix& map, const FloatMatrix& point) {
  if (map.columns != 1 || map.rows != kAffineValues || point.columns != 1 || point.rows != 2) return nullptr;
  const float x = point.at(0, 0), y = point.at(1, 0);
  return point_matrix(map.at(kA, 0) * x + map.at(kB, 0) * y + map.at(kC, 0),
                      map.at(kD, 0) * x + map.at(kE, 0) * y + map.at(kF, 0))
      .release();
}

int affine_map_point(const FloatMatrix& map, float x, float y, int& u, int& v) {
  const FloatMatrixPtr point = point_matrix(x, y);
  const FloatMatrixPtr mapped(affine_map_point_matrix(map, *point));
  // With a map of the wrong shape u and v keep the caller's values, and that v is returned.
  if (!mapped) return v;
  constexpr int kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
  u = truncate_within<int>(mapped->at(0, 0), kLow, kHigh);
  v = truncate_within<int>(mapped->at(1, 0), kLow, kHigh);
  return v;
}

// Two points for every pair, minus one for each unpaired minutia in the shared area: 10 pairs and
// 6 unpaired score 14, and the score can be negative. It is 0 when alignment fails. Both sets stay
// unchanged, but the rotation in result is set.
int fusion_overlap_score(const MinutiaeSet& first, const MinutiaeSet& second, PairMatchResult& result) {
  AlignedSample carried = fusion_align_sample(first, second, result);
  if (!carried.record) return 0;
  MinutiaeSet* aligned = carried.record.get();
  const auto other = mset_clone(second);
  std::vector<int> cIndices, aIndices;
  const int pairs = fusion_pair_minutiae(*aligned, *other, kOverlapPairLimit, result, cIndices, aIndices);
  // Rebuilt from cIndices because the matched flags of the aligned set miss the partners found in
  // the second pass of fusion_pair_minutiae.
  std::vector<uint8_t> pairedC(aligned->minutiaCount, 0);
  for (int i : cIndices) pairedC[i] = 1;
  mark_inside_hulls(*aligned, *other);
  int unpaired = 0;
  for (uint32_t i = 0; i < aligned->minutiaCount; ++i) unpaired += !pairedC[i] && aligned->minutiae[i].inside;
  for (uint32_t j = 0; j < other->minutiaCount; ++j) unpaired += !other->minutiae[j].matched && other->minutiae[j].inside;
  return 2 * pairs - unpaired;
}

}  // namespace enrol
