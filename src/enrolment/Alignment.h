#pragma once
// Alignment geometry of the consolidation: the mean turn of a match, affine
// maps fitted to its minutia pairs and applied to records and images, the
// pairing of two aligned records, and convex hulls with their area and an
// inside test.
//
// Conventions: positions in pixels, origin top left, y down; turns in whole
// degrees counter-clockwise in the picture, as the pairwise matcher gives them
// (PairMatcher.h): the result of cmatch_score(S, A) carries A onto S.
//
// An affine map is a FloatMatrix of one column and six rows (a, b, c, d, e,
// f): u = a x + b y + c, v = d x + e y + f. A map is only ever handed out when
// it is usable: all six values finite and |a e - b d| > kMinAffineDeterminant.
// A projective map is one column of eight rows (h0 .. h7): u = (h0 x + h1 y +
// h2) / (h6 x + h7 y + 1), v = (h3 x + h4 y + h5) / (h6 x + h7 y + 1).
//
// Hulls and polygons are PackedPos arrays (PackedPos.h); hulls are closed, the
// first point repeated at the end.
#include <cstdint>
#include <vector>

#include "enrolment/ByteImage.h"
#include "enrolment/FloatMatrix.h"
#include "enrolment/MinutiaeSet.h"
#include "enrolment/PackedPos.h"
#include "enrolment/PairMatcher.h"

namespace enrol {

// Below this |a e - b d| an affine map folds the plane too far to be undone.
constexpr double kMinAffineDeterminant = 1e-6;

// The result's rotation becomes the mean rotation of its link pairs,
// truncated toward zero; 0 when it has none.
void fusion_mean_rotation(PairMatchResult& result);

// The result's dx and dy become the mean of (partner in `second`) minus (the
// `first` minutia turned about (500, 500) by the result's rotation) over its
// minutia pairs, truncated; 0 when it has none.
void fusion_mean_translation(PairMatchResult& result, const MinutiaeSet& first, const MinutiaeSet& second,
                             const GeoTables& trig);

// Turns (x, y) about (cx, cy) by `angle` degrees (-359..359) in integer
// steps: s, c = trunc(256 sin), trunc(256 cos); x' = cx + (((y - cy) s +
// (x - cx) c) >> 8), y' = cy + (((y - cy) c - (x - cx) s) >> 8).
void rotate_point_about(int& x, int& y, int angle, int cx, int cy, const GeoTables& trig);

// The least-squares affine map from source to target points (FloatMatrix of
// two columns, one row per point). Null unless at least three points are
// given, both sets spread at least a pixel (root mean square) in every
// direction, and the fit is usable (see above): collinear or repeated points
// give none.
FloatMatrix* fit_affine(const FloatMatrix& source, const FloatMatrix& target);

// The affine map that carries `second` positions onto their `first` partners,
// fitted to the result's minutia pairs (first in `first`, second in
// `second`); null as fit_affine, or when a pair names no minutia.
FloatMatrix* fit_affine_pairs(const MinutiaeSet& first, const MinutiaeSet& second, const PairMatchResult& result);

// The point z (one column, two rows) that the map carries onto `point`
// (one column, two rows), by least squares on (a b; d e) z = (u - c, v - f);
// null when the map cannot be undone there.
FloatMatrix* affine_unmap_point(const FloatMatrix& map, const FloatMatrix& point);

// Every minutia moves to affine_unmap_point of its position, each coordinate
// truncated toward zero and held within the 16-bit range; `matched` is
// cleared, directions stay. False, with the record unchanged, for a map that
// cannot be undone.
bool mset_apply_affine(MinutiaeSet& set, const FloatMatrix& map);

// How far the residuals of matched pairs reach (Gaussian spread, pixels), the
// weight that holds a minutia to the fitted map where few pairs are near, and
// the largest residual taken for a true correspondence.
constexpr double kFollowSpread = 30.0;
constexpr double kFollowPrior = 0.1;
constexpr double kFollowMaxResidual = 20.0;

// Carries the remaining distortion of an aligned record C onto the
// accumulated record A: every minutia of C moves by the mean of the residuals
// (A partner - C minutia) of the result's minutia pairs (first in C, second in
// A), each weighted by exp(-d^2 / (2 kFollowSpread^2)) for its distance d, over
// kFollowPrior plus the weights. Pairs farther apart than kFollowMaxResidual
// are no correspondence and pull nothing. An affine map fitted to a whole
// overlap leaves elastically distorted prints several pixels apart at the
// overlap's ends; following the pairs lets the same minutia of both records
// pair, while far from every pair the fitted map stands.
void mset_follow_pairs(MinutiaeSet& aligned, const MinutiaeSet& accumulated, const PairMatchResult& result);

// A copy of a sample carried into the accumulated record's frame as a merge
// carries it, given the result of cmatch_score(sample, accumulated): its
// positions unmapped through the affine map fitted to the pairs and then
// following the pairs' residuals, its directions turned by the negated mean
// rotation. The map comes with it (images are warped through it); both null
// when no usable map can be fitted.
struct AlignedSample {
  std::unique_ptr<MinutiaeSet> record;
  FloatMatrixPtr map;
};
AlignedSample fusion_align_sample(const MinutiaeSet& sample, const MinutiaeSet& accumulated, PairMatchResult& result);

// A width x height image of the background in which pixel (j, i) takes source
// pixel (trunc(a j + b i + c), trunc(d j + e i + f)) when that lies inside the
// source: nearest neighbour, single precision, truncation toward zero. Null
// for a refused size.
ByteImage* img_warp_affine(const ByteImage& source, int width, int height, const FloatMatrix& map, int background);

// Pairs of an aligned record C and the accumulated record A: first the
// result's minutia pairs (first in C, second in A) whose truncated distance is
// below `limit`, then for each unmatched minutia of C the first unmatched one
// of A below the limit whose direction differs by less than 10 degrees on the
// circle. Clears and then sets `matched` (on both for the first kind, on A's
// only for the second). The pairs go to cIndices and aIndices (at most one
// per minutia of C); returns their number.
int fusion_pair_minutiae(MinutiaeSet& c, MinutiaeSet& a, int limit, const PairMatchResult& result,
                         std::vector<int>& cIndices, std::vector<int>& aIndices);

// The convex hull by Andrew's monotone chain with integer cross products:
// sorts the points in place by x, then y, and returns the closed hull (at most
// count + 1 points), without points that lie on a side. Points on one vertical
// line give (first, last, first), or (p, p) when they all coincide. Empty for
// no points.
std::vector<PackedPos> convex_hull(std::vector<PackedPos>& points);

// The closed hull of the record's minutiae positions; empty for 3 minutiae or
// fewer.
std::vector<PackedPos> mset_hull(const MinutiaeSet& set);

// Crossing-number test, half-open in y: 1 inside, 0 outside.
int point_in_polygon(const std::vector<PackedPos>& polygon, int x, int y);

// Sets `inside` of every minutia of both records to whether it lies in both
// records' hulls (point_in_polygon of each mset_hull).
void mark_inside_hulls(MinutiaeSet& c, MinutiaeSet& a);

// Absolute shoelace area (indices taken modulo the count).
double polygon_area(const std::vector<PackedPos>& polygon);

// polygon_area of mset_hull, truncated; 0 for 3 minutiae or fewer.
int64_t fusion_hull_area(const MinutiaeSet& set);

// Offered besides the consolidation's path.

// Least-squares projective map from source to target points (eight unknowns:
// at least four points); null unless solved and finite.
FloatMatrix* fit_homography(const FloatMatrix& source, const FloatMatrix& target);
// The projective image of (x, y); false, with u and v untouched, where the
// map sends the point to infinity.
bool homography_map_point(const FloatMatrix& map, float x, float y, float& u, float& v);
// The z (one column, two rows) the projective map carries onto `point`; null
// when it cannot be solved.
FloatMatrix* homography_unmap_point(const FloatMatrix& map, const FloatMatrix& point);
// (a x + b y + c, d x + e y + f) of the point (one column, two rows).
FloatMatrix* affine_map_point_matrix(const FloatMatrix& map, const FloatMatrix& point);
// u and v of (x, y), truncated toward zero and held within the int range;
// returns v.
int affine_map_point(const FloatMatrix& map, float x, float y, int& u, int& v);
// (p2.y - p0.y)(p1.x - p0.x) - (p1.y - p0.y)(p2.x - p0.x).
int64_t cross_product(PackedPos p0, PackedPos p1, PackedPos p2);
// How well `first` lies on `second` once aligned as a merge aligns a sample
// (the result of cmatch_score(first, second)): 2 x pairs within 10 px minus
// the unpaired minutiae of either record that lie inside both hulls. 0 when
// the alignment cannot be fitted.
int fusion_overlap_score(const MinutiaeSet& first, const MinutiaeSet& second, PairMatchResult& result);

}  // namespace enrol
