/*
 * Holds a fingerprint's minutiae and the edges between them in two growable arrays, and does the
 * bookkeeping that keeps the two consistent. Edges name minutiae by index, so removing a minutia
 * also drops or renumbers edges, and an edge's length and direction are derived from its ends'
 * positions. The counts say how much of each array is in use, while the capacities live in the
 * limits beside the frame. Reading and writing are handed to the registered serialisers and graph
 * building to the graph builder. Edge lengths come from two roots that can differ by one, so the
 * functions that fill them are not interchangeable.
 */
#include "templates/OvTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "templates/EdgeDirection.h"
#include "templates/GeometryMath.h"
#include "templates/MinutiaeGraphBuilder.h"
#include "templates/RegistroSerializadores.h"

namespace {

constexpr int32_t kDefaultFrame = kReadingFrameSide;
// The two frame caps apply only in the constructor that takes limits; setFrame stores what it is
// given.
constexpr int32_t kMaxFrameWidth = 4000;
constexpr int32_t kMaxFrameHeight = 8000;
constexpr int32_t kDefaultMinutiae = 255;
constexpr int32_t kDefaultEdges = 1500;
// Edge ends are 16-bit; the edge capacity is kept within reason as well.
constexpr int32_t kMaxMinutiaCapacity = 65535;
constexpr int32_t kMaxEdgeCapacity = 1 << 20;

// Minutiae far outside any frame (records accept negative positions) must
// not wrap a length negative.
int16_t saturated_length(int length) { return static_cast<int16_t>(std::min(length, 32767)); }

// The single-precision Newton iteration: from d, steps to the rounded mean of
// d and s / d until that no longer falls, and returns the last step.
int newton_root_from(float s, float d) {
  // The loop ends because d strictly falls with every further step. The test r > 0 keeps the next
  // s / d from dividing by zero.
  for (;;) {
    const int r = static_cast<int>(std::trunc((d + s / d) * 0.5f + 0.5f));
    if (static_cast<float>(r) < d && r > 0) {
      d = static_cast<float>(r);
      continue;
    }
    return r;
  }
}

}  // namespace

// In exact arithmetic the iteration from a + b ends at the r with
// r(r - 1) <= s < r(r + 1). Only near those bounds does single-precision
// rounding decide, and there the iteration is run from r + 1, where the one
// from a + b passes too: a test compares both over the whole domain.
int isqrtNewton(int a, int b) {
  // Two zero legs would start the iteration at d = 0 and divide by it.
  if (a + b <= 0) return 0;
  // Two legs of 65535 give a sum of about 8.6e9, which does not fit in 32 bits.
  const int64_t s = int64_t{a} * a + int64_t{b} * b;
  // sqrt of a double below 2^52 truncates to the exact integer root.
  const int64_t r = (static_cast<int64_t>(std::sqrt(static_cast<double>(4 * s + 1))) + 1) / 2;
  // The margin grows with s because the absolute rounding error of single precision does. Legs 3
  // and 4 give s = 25 and r = 5; 25 >= 20 + 2 and 25 + 2 < 30, so 5 is returned without iterating.
  const int64_t margin = (s >> 20) + 2;
  if (s >= r * (r - 1) + margin && s + margin < r * (r + 1)) return static_cast<int>(r);
  const float sf = static_cast<float>(a) * static_cast<float>(a) +
                   static_cast<float>(b) * static_cast<float>(b);
  // Legs 1 and 1 give s = 2 and r = 2, right on the lower bound, so the iteration decides. It
  // starts at min(2, 3) = 2, computes (2 + 1) / 2 + 0.5 = 2 and returns 2, although the root of 2
  // rounds to 1.
  return newton_root_from(sf, static_cast<float>(std::min<int64_t>(a + b, r + 1)));
}

// Both arrays stay null with capacity 0; the first append or bulk set allocates them through the
// ordinary growth path.
OvTemplate::OvTemplate() {
  limits_ = TemplateLimits{kDefaultFrame, kDefaultFrame, 0, 0};
  constructedFrame_ = limits_;
}

OvTemplate::OvTemplate(const TemplateLimits* limits) {
  TemplateLimits l = limits != nullptr
                         ? *limits
                         : TemplateLimits{kDefaultFrame, kDefaultFrame, kDefaultMinutiae, kDefaultEdges};
  // The upper caps come first and the lower bounds after, so a zero or negative size falls back to
  // its default while an oversized frame is cut to the cap.
  l.maxHeight = std::min(l.maxHeight, kMaxFrameHeight);
  l.maxWidth = std::min(l.maxWidth, kMaxFrameWidth);
  // A frame of no size would crop every minutia.
  if (l.maxWidth < 1) l.maxWidth = kDefaultFrame;
  if (l.maxHeight < 1) l.maxHeight = kDefaultFrame;
  if (l.maxMinutiae < 1) l.maxMinutiae = kDefaultMinutiae;
  if (l.maxEdges < 1) l.maxEdges = kDefaultEdges;
  limits_ = l;
  // Only the width and height of this copy are ever put back, so it does not matter that it is
  // taken before allocateArrays caps the capacities.
  constructedFrame_ = l;
  allocateArrays(l.maxMinutiae, l.maxEdges);
  tracedRidges_ = std::make_unique<std::vector<TemplateRidge>>();
}

OvTemplate::OvTemplate(int maxMinutiae, int maxEdges) {
  limits_ = TemplateLimits{kDefaultFrame, kDefaultFrame, maxMinutiae < 1 ? kDefaultMinutiae : maxMinutiae,
                           maxEdges < 1 ? kDefaultEdges : maxEdges};
  constructedFrame_ = limits_;
  allocateArrays(limits_.maxMinutiae, limits_.maxEdges);
  tracedRidges_ = std::make_unique<std::vector<TemplateRidge>>();
}

OvTemplate::~OvTemplate() = default;

// Writes the capped capacities to the limits before allocating, so that the growth checks compare
// against the real array sizes.
void OvTemplate::allocateArrays(int maxMinutiae, int maxEdges) {
  limits_.maxMinutiae = std::min(maxMinutiae, kMaxMinutiaCapacity);
  limits_.maxEdges = std::min(maxEdges, kMaxEdgeCapacity);
  minutiae_ = std::make_unique<TemplateMinutia[]>(static_cast<size_t>(limits_.maxMinutiae));
  edges_ = std::make_unique<TemplateEdge[]>(static_cast<size_t>(limits_.maxEdges));
}

uint8_t* OvTemplate::serializa(uint8_t* buffer, int capacity) {
  int size = capacity;
  return writeTemplateById(*this, buffer, &size, kFormat1);
}

const uint8_t* OvTemplate::deserializa(const uint8_t* buffer) {
  return readTemplateWith(registroSerializadores(), *this, buffer, kLengthFromRecord);
}

const uint8_t* OvTemplate::deserializa(const uint8_t* buffer, size_t length) {
  return readTemplateWith(registroSerializadores(), *this, buffer, length);
}

// With 10 minutiae and 20 edges this gives 41 + 70 + 200 = 311 bytes.
int OvTemplate::tamanhoSerializado() { return 41 + 7 * minutiaCount_ + 10 * edgeCount_; }

void OvTemplate::setFrame(int32_t maxWidth, int32_t maxHeight) {
  limits_.maxWidth = maxWidth;
  limits_.maxHeight = maxHeight;
}

// Leaves the capacities alone: the arrays may have grown since construction, and the old numbers
// would no longer describe them.
void OvTemplate::restoreConstructedFrame() {
  limits_.maxWidth = constructedFrame_.maxWidth;
  limits_.maxHeight = constructedFrame_.maxHeight;
}

void OvTemplate::setImageSize(int32_t width, int32_t height) {
  imageWidth_ = width;
  imageHeight_ = height;
}

// Both arrays are allocated together at full capacity, so the points pointer alone tells whether
// the store exists.
void OvTemplate::ensurePolylineStore() {
  if (polylinePoints_) return;
  polylinePoints_ = std::make_unique<PolylinePoint[]>(kPolylinePointCapacity);
  polylineRanges_ = std::make_unique<PolylineRange[]>(kPolylineCapacity);
}

bool OvTemplate::setPolylines(const PolylinePoint* points, int pointCount,
                              const PolylineRange* ranges, int rangeCount) {
  if (pointCount < 0 || pointCount > kPolylinePointCapacity || rangeCount < 0 ||
      rangeCount > kPolylineCapacity)
    return false;
  // Every range is checked before anything is stored, which is what lets a refusal leave the old
  // polylines untouched. With 5 points, first 5 and last 4 is an accepted empty range, while first
  // 5 and last 5 is refused.
  for (int i = 0; i < rangeCount; ++i) {
    const PolylineRange& r = ranges[i];
    const bool empty = r.last == r.first - 1 && r.first >= 0 && r.first <= pointCount;
    const bool inside = r.first >= 0 && r.first <= r.last && r.last < pointCount;
    if (!empty && !inside) return false;
  }
  ensurePolylineStore();
  std::copy(points, points + pointCount, polylinePoints_.get());
  std::copy(ranges, ranges + rangeCount, polylineRanges_.get());
  polylinePointCount_ = static_cast<int16_t>(pointCount);
  polylineCount_ = static_cast<int16_t>(rangeCount);
  return true;
}

void OvTemplate::addTracedRidge(const TemplateRidge& ridge) {
  if (!tracedRidges_) tracedRidges_ = std::make_unique<std::vector<TemplateRidge>>();
  tracedRidges_->push_back(ridge);
}

void OvTemplate::setRidgeLines(std::vector<RidgeLine> lines) {
  ridgeLines_ = std::make_unique<std::vector<RidgeLine>>(std::move(lines));
}

// Only the counts drop to zero; the arrays and the polyline store stay allocated for reuse. The
// ridge lines are released rather than emptied, so hasRidgeLines turns false and buildRidgeLines
// may draw again.
void OvTemplate::clear() {
  minutiaCount_ = 0;
  edgeCount_ = 0;
  polylinePointCount_ = 0;
  polylineCount_ = 0;
  if (tracedRidges_) tracedRidges_->clear();
  ridgeLines_.reset();
  quality_ = kQualityUnset;
  patternClass_ = kNotClassified;
  imageWidth_ = kDefaultImageSide;
  imageHeight_ = kDefaultImageSide;
}

std::unique_ptr<OvTemplate> OvTemplate::clone() const {
  try {
    auto copy = std::make_unique<OvTemplate>(&limits_);
    copy->setFromArrays(minutiae_.get(), edges_.get(), minutiaCount_, edgeCount_);
    copy->quality_ = quality_;
    copy->patternClass_ = patternClass_;
    if (polylinePoints_) {
      copy->ensurePolylineStore();
      std::copy(polylinePoints_.get(), polylinePoints_.get() + kPolylinePointCapacity,
                copy->polylinePoints_.get());
      std::copy(polylineRanges_.get(), polylineRanges_.get() + kPolylineCapacity,
                copy->polylineRanges_.get());
    }
    copy->polylinePointCount_ = polylinePointCount_;
    copy->polylineCount_ = polylineCount_;
    copy->limits_ = limits_;
    // The constructor took the source's current frame as the one the copy was built with. Without
    // this line, restoring the frame on a copy could give a different size than on the source.
    copy->constructedFrame_ = constructedFrame_;
    // The copy was built by the constructor that creates the list, so its pointer is not null
    // here.
    if (tracedRidges_) *copy->tracedRidges_ = *tracedRidges_;
    if (ridgeLines_) copy->ridgeLines_ = std::make_unique<std::vector<RidgeLine>>(*ridgeLines_);
    // The source image size travels with the minutiae it describes.
    copy->imageWidth_ = imageWidth_;
    copy->imageHeight_ = imageHeight_;
    copy->ridgeLinesPrepared_ = 0;
    return copy;
  } catch (const std::bad_alloc&) {
    // The half-built copy is freed as the exception leaves the try block.
    return nullptr;
  }
}

// Growth moves the records to a new array, so pointers and references obtained earlier from
// minutia() or minutiae() become invalid. The new array is filled before it replaces the old one,
// so a failed allocation leaves the template as it was. Edges grow the same way.
void OvTemplate::ensureMinutiaCapacity(int n) {
  if (n <= limits_.maxMinutiae) return;
  auto grown = std::make_unique<TemplateMinutia[]>(static_cast<size_t>(n));
  std::copy(minutiae_.get(), minutiae_.get() + std::min(minutiaCount_, n), grown.get());
  minutiae_ = std::move(grown);
  limits_.maxMinutiae = n;
}

void OvTemplate::ensureEdgeCapacity(int m) {
  if (m <= limits_.maxEdges) return;
  auto grown = std::make_unique<TemplateEdge[]>(static_cast<size_t>(m));
  std::copy(edges_.get(), edges_.get() + std::min(edgeCount_, m), grown.get());
  edges_ = std::move(grown);
  limits_.maxEdges = m;
}

// The count is clamped to the capacity, so a reader must make room before it fills the array and
// sets the count.
void OvTemplate::setMinutiaCount(int n) { minutiaCount_ = std::clamp(n, 0, limits_.maxMinutiae); }

void OvTemplate::setEdgeCount(int m) { edgeCount_ = std::clamp(m, 0, limits_.maxEdges); }

void OvTemplate::setFromArrays(const TemplateMinutia* minutiae, const TemplateEdge* edges,
                               int minutiaCount, int edgeCount) {
  // Zeroing the counts first keeps the growth calls from copying records that are about to be
  // replaced.
  minutiaCount_ = 0;
  edgeCount_ = 0;
  minutiaCount = std::max(minutiaCount, 0);
  edgeCount = std::max(edgeCount, 0);
  ensureMinutiaCapacity(minutiaCount);
  ensureEdgeCapacity(edgeCount);
  // Element copies: callers pass null for an empty array, which memmove
  // (behind std::copy) must never see.
  for (int i = 0; i < minutiaCount; ++i) minutiae_[i] = minutiae[i];
  for (int e = 0; e < edgeCount; ++e) edges_[e] = edges[e];
  minutiaCount_ = minutiaCount;
  edgeCount_ = edgeCount;
}

void OvTemplate::setFromMinutiaeAndPairs(const TemplateMinutia* minutiae, const uint8_t* pairs,
                                         int minutiaCount, int edgeCount) {
  setFromArrays(minutiae, nullptr, minutiaCount, 0);
  edgeCount = std::max(edgeCount, 0);
  ensureEdgeCapacity(edgeCount);
  for (int i = 0; i < edgeCount; ++i) {
    const uint8_t a = pairs[2 * i];
    const uint8_t b = pairs[2 * i + 1];
    // A skipped pair leaves no gap, since edgeCount_ advances only for stored edges. With 3
    // minutiae, the pairs (0, 1) and (2, 5) yield one edge. Ends are single bytes, so only
    // minutiae 0 to 255 can be named.
    if (a >= minutiaCount_ || b >= minutiaCount_) continue;
    TemplateEdge& e = edges_[edgeCount_++];
    e = TemplateEdge{a, b, 0, 0, kEdgeFlagRead};
    computeEdgeLength(edgeCount_ - 1);
    computeEdgeDirection(edgeCount_ - 1);
  }
}

void OvTemplate::copyMinutiae(TemplateMinutia* out) const {
  std::copy(minutiae_.get(), minutiae_.get() + minutiaCount_, out);
}

void OvTemplate::copyEdges(TemplateEdge* out) const {
  std::copy(edges_.get(), edges_.get() + edgeCount_, out);
}

// The output needs two bytes per edge. An end of 300 is written as 44, so pairs name the right
// minutiae only while every end is below 256.
int OvTemplate::copyEdgePairs(uint8_t* out) const {
  for (int i = 0; i < edgeCount_; ++i) {
    out[2 * i] = static_cast<uint8_t>(edges_[i].a);
    out[2 * i + 1] = static_cast<uint8_t>(edges_[i].b);
  }
  return edgeCount_;
}

void OvTemplate::growMinutiaeIfFull() {
  if (minutiaCount_ >= limits_.maxMinutiae) ensureMinutiaCapacity(minutiaCount_ + kMinutiaGrowth);
}

// The test is a square, not a circle: with radius 4, a minutia 4 pixels off on both axes still
// matches. Type and angle are ignored, and on a match the held minutia is left unchanged.
int OvTemplate::addMinutia(const TemplateMinutia& m, int radius) {
  for (int i = 0; i < minutiaCount_; ++i) {
    if (std::abs(minutiae_[i].x - m.x) <= radius && std::abs(minutiae_[i].y - m.y) <= radius)
      return i;
  }
  growMinutiaeIfFull();
  minutiae_[minutiaCount_] = m;
  return minutiaCount_++;
}

int OvTemplate::addUniqueMinutia(const TemplateMinutia& m) {
  for (int i = 0; i < minutiaCount_; ++i) {
    if (minutiaEquals(minutiae_[i], m)) return i;
  }
  growMinutiaeIfFull();
  minutiae_[minutiaCount_] = m;
  return minutiaCount_++;
}

// Compacts in place: the write position never passes the read position. The predicate is called
// once per edge in array order, and pruneEdgesByDegree relies on that because its predicate
// changes the degrees as it goes.
template <typename Keep>
void OvTemplate::keepEdges(Keep keep) {
  int kept = 0;
  for (int e = 0; e < edgeCount_; ++e) {
    if (keep(edges_[e])) edges_[kept++] = edges_[e];
  }
  edgeCount_ = kept;
}

void OvTemplate::removeMinutia(int i) {
  if (i < 0 || i >= minutiaCount_) return;
  keepEdges([i](const TemplateEdge& e) { return e.a != i && e.b != i; });
  // Edges touching i must be gone before this step, because the shift only covers ends above i.
  // Removing minutia 2 turns edge (1, 4) into (1, 3), matching the records moved down below.
  for (int e = 0; e < edgeCount_; ++e) {
    if (edges_[e].a > i) --edges_[e].a;
    if (edges_[e].b > i) --edges_[e].b;
  }
  std::copy(minutiae_.get() + i + 1, minutiae_.get() + minutiaCount_, minutiae_.get() + i);
  --minutiaCount_;
}

void OvTemplate::dropLastMinutiae(int n) {
  if (n <= 0) return;
  minutiaCount_ = std::max(minutiaCount_ - n, 0);
  const int count = minutiaCount_;
  // Only the highest indices disappear, so the remaining edges need no renumbering.
  keepEdges([count](const TemplateEdge& e) { return e.a < count && e.b < count; });
}

void OvTemplate::dropLastEdges(int n) {
  if (n <= 0) return;
  edgeCount_ = std::max(edgeCount_ - n, 0);
}

// The returned pointer is good only until the edge array grows again.
TemplateEdge* OvTemplate::appendEdge(const TemplateEdge& e) {
  if (edgeCount_ >= limits_.maxEdges) ensureEdgeCapacity(edgeCount_ + kEdgeGrowth);
  edges_[edgeCount_] = e;
  return &edges_[edgeCount_++];
}

int OvTemplate::findEdge(int i, int j) const {
  for (int e = 0; e < edgeCount_; ++e) {
    const TemplateEdge& g = edges_[e];
    if ((g.a == i || g.a == j) && (g.b == i || g.b == j)) return e;
  }
  return -1;
}

int OvTemplate::countEdgesAt(int i) const {
  int n = 0;
  for (int e = 0; e < edgeCount_; ++e) n += (edges_[e].a == i || edges_[e].b == i) ? 1 : 0;
  return n;
}

int16_t OvTemplate::geometricEdgeLength(int e) const {
  const TemplateEdge& g = edges_[e];
  if (g.a >= minutiaCount_ || g.b >= minutiaCount_) return 0;
  const int dx = minutiae_[g.a].x - minutiae_[g.b].x;
  const int dy = minutiae_[g.a].y - minutiae_[g.b].y;
  // This root can be one above the value computeEdgeLength stores: ends one pixel apart on both
  // axes give 2 here and 1 there. Absolute values are taken because isqrtNewton expects legs that
  // are not negative.
  return saturated_length(isqrtNewton(std::abs(dx), std::abs(dy)));
}

// Sorts indices and leaves the edges in place, using freshly computed lengths rather than the
// stored ones. Lengths 9, 4, 9 give the order 1, 0, 2.
std::vector<int> OvTemplate::edgesInReadingOrder() const {
  std::vector<int16_t> lengths(static_cast<size_t>(edgeCount_));
  std::vector<int> order(static_cast<size_t>(edgeCount_));
  for (int e = 0; e < edgeCount_; ++e) {
    lengths[e] = geometricEdgeLength(e);
    order[e] = e;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&lengths](int p, int q) { return lengths[p] < lengths[q]; });
  return order;
}

// Both ends must name held minutiae: the positions are read here before geometricEdgeLength checks
// the indices.
void OvTemplate::computeEdgeGeometry(int e) {
  TemplateEdge& g = edges_[e];
  const int dx = minutiae_[g.a].x - minutiae_[g.b].x;
  const int dy = minutiae_[g.a].y - minutiae_[g.b].y;
  g.length = geometricEdgeLength(e);
  g.angle = readEdgeDirection(dx, dy);
}

int OvTemplate::computeEdgeLength(int e) {
  TemplateEdge& g = edges_[e];
  const float dx = static_cast<float>(minutiae_[g.a].x - minutiae_[g.b].x);
  const float dy = static_cast<float>(minutiae_[g.a].y - minutiae_[g.b].y);
  g.length = saturated_length(static_cast<int>(std::sqrt(dx * dx + dy * dy) + 0.5f));
  return g.length;
}

void OvTemplate::computeEdgeDirection(int e) {
  TemplateEdge& g = edges_[e];
  const TemplateMinutia& p = minutiae_[g.a];
  const TemplateMinutia& q = minutiae_[g.b];
  // Equal x is tested first, so two minutiae at the same position get 90.
  if (p.x == q.x) {
    g.angle = 90;
  } else if (p.y == q.y) {
    g.angle = 0;
  } else {
    const float t = static_cast<float>(std::atan2(static_cast<double>(q.y - p.y),
                                                  static_cast<double>(q.x - p.x)));
    const int h = roundHalfAwayFromZero(t * kEdgeDegreesPerRadian);
    // Folds the angle into 0..179 so that swapping the ends does not change it. From (0, 0) to
    // (10, 10) h is 45 and the result 135; from the other end h is -135 and the result is again
    // 135. A half turn folds to 0.
    int angle = h > 0 ? 180 - h : -h;
    if (angle == 180) angle = 0;
    g.angle = static_cast<int16_t>(angle);
  }
}

void OvTemplate::markEdgeRead(int e) { edges_[e].flag = kEdgeFlagRead; }

// Drops an edge only while both its ends are above the limit, so a minutia can finish above it but
// is never pushed below it. Degrees fall during the pass, so edge order matters: in a triangle
// with limit 1, the first edge goes and the other two stay. Every edge end must be below the
// minutia count, since it indexes the degree table.
void OvTemplate::pruneEdgesByDegree(int limit) {
  std::vector<int> degree(static_cast<size_t>(minutiaCount_), 0);
  for (int e = 0; e < edgeCount_; ++e) {
    ++degree[edges_[e].a];
    ++degree[edges_[e].b];
  }
  keepEdges([&degree, limit](const TemplateEdge& g) {
    if (degree[g.a] > limit && degree[g.b] > limit) {
      --degree[g.a];
      --degree[g.b];
      return false;
    }
    return true;
  });
}

// Uses all three passes: Delaunay sides, flip diagonals and the 8 nearest neighbours at least 4
// pixels away.
void OvTemplate::buildGraph() { buildMinutiaeGraph(*this, true, true, 8, 4); }

void OvTemplate::sortEdgesByLength() {
  // Equal lengths keep their order, so a template sorts the same way on
  // every platform. Records mostly arrive sorted: the check spares the
  // stable sort's scratch allocation on every read.
  auto shorter = [](const TemplateEdge& p, const TemplateEdge& q) { return p.length < q.length; };
  TemplateEdge* first = edges_.get();
  TemplateEdge* last = first + edgeCount_;
  if (!std::is_sorted(first, last, shorter)) std::stable_sort(first, last, shorter);
}

void OvTemplate::settleReadEdges() {
  sortEdgesByLength();
  // A value of 200 becomes 63 and a value of 10 stays.
  for (int e = 0; e < edgeCount_; ++e) edges_[e].flag = std::min(edges_[e].flag, kEdgeFlagRead);
}

bool OvTemplate::minutiaEquals(const TemplateMinutia& p, const TemplateMinutia& q) {
  return p.x == q.x && p.y == q.y && p.type == q.type && p.angle == q.angle;
}

// The ends are compared in order, so (1, 2) and (2, 1) differ here although findEdge treats them
// as the same pair.
bool OvTemplate::edgeEquals(const TemplateEdge& p, const TemplateEdge& q) {
  return p.a == q.a && p.b == q.b && p.angle == q.angle && p.length == q.length && p.flag == q.flag;
}

// Compares records position by position, so the same minutiae in another order count as different.
// Quality, pattern class, frame, image size, polylines and ridges are not compared.
bool OvTemplate::templatesEqual(const OvTemplate& other) const {
  if (minutiaCount_ != other.minutiaCount_ || edgeCount_ != other.edgeCount_) return false;
  for (int i = 0; i < minutiaCount_; ++i) {
    if (!minutiaEquals(minutiae_[i], other.minutiae_[i])) return false;
  }
  for (int e = 0; e < edgeCount_; ++e) {
    if (!edgeEquals(edges_[e], other.edges_[e])) return false;
  }
  return true;
}
