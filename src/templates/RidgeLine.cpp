/*
 * Builds a ridge line as an ordered list of distinct pixel positions and answers questions about
 * the labels and neighbouring lines its points carry. Points come in singly or by drawing segments
 * and polylines, and all of them pass through one append step that stamps the line's id and the
 * point's index. Drawing uses a temporary hash index to reject repeated positions, while single
 * additions scan the list. The label work is handed to the shared templates in RidgeLabels.h.
 */
#include "templates/RidgeLine.h"

#include <algorithm>
#include <array>
#include <utility>

#include "templates/RidgeLabels.h"

namespace {

constexpr size_t kFirstRoom = 16;

}  // namespace

// The positions a line holds, for drawing: a polyline read from a record may
// run back and forth over the same pixels, and a scan of the held points for
// each pixel would make that quadratic. Open addressing over twice the
// line's capacity, so it never fills.
class RidgeLine::PositionIndex {
 public:
  explicit PositionIndex(const std::vector<RidgeLinePoint>& held) {
    for (const RidgeLinePoint& p : held) insert(p.x, p.y);
  }

  // False when the position was held already.
  bool insert(int16_t x, int16_t y) {
    // The occupied bit lies above the 32 coordinate bits, so position (0, 0) still differs from
    // the 0 of an empty slot. The casts to uint16_t stop a negative x or y from spreading its sign
    // into the other fields.
    const uint64_t key = kOccupied | (uint64_t{static_cast<uint16_t>(x)} << 16) | static_cast<uint16_t>(y);
    for (size_t slot = hash(key);; slot = (slot + 1) % kSlots) {
      if (slots_[slot] == key) return false;
      if (slots_[slot] == 0) {
        slots_[slot] = key;
        return true;
      }
    }
  }

 private:
  static constexpr size_t kSlots = 2048;
  static constexpr uint64_t kOccupied = uint64_t{1} << 32;
  static_assert(kSlots >= 2 * RidgeLine::kCapacity, "the index must never fill");

  // Shifting a 64-bit product right by 53 leaves 11 bits, 0 to 2047, which matches kSlots; a
  // change of kSlots needs a new shift.
  static size_t hash(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 53) % kSlots; }

  std::array<uint64_t, kSlots> slots_{};
};

// Room grows 16, 32, 64 and so on up to kCapacity. The callers check the count and duplicates
// first. The id must be set before points are added, as it is copied into each one.
void RidgeLine::append(const RidgeLinePoint& p) {
  if (points_.size() == points_.capacity())
    points_.reserve(std::min<size_t>(std::max(kFirstRoom, 2 * points_.size()), kCapacity));
  RidgeLinePoint& stored = points_.emplace_back(p);
  stored.lineId = static_cast<int16_t>(id);
  stored.pointIndex = static_cast<int16_t>(points_.size() - 1);
}

bool RidgeLine::addPoint(const RidgeLinePoint& p) {
  if (count() >= kCapacity) return false;
  for (const RidgeLinePoint& held : points_)
    if (held.x == p.x && held.y == p.y) return false;
  append(p);
  return true;
}

bool RidgeLine::addIndexed(const RidgeLinePoint& p, PositionIndex& held, int limit) {
  // The limit is tested first, so a point refused for lack of room is not entered in the index as
  // held.
  if (count() >= limit || !held.insert(p.x, p.y)) return false;
  append(p);
  return true;
}

void RidgeLine::drawSegment(const RidgeLinePoint& from, const RidgeLinePoint& to) {
  PositionIndex held(points_);
  drawIndexed(from, to, held, kCapacity);
}

void RidgeLine::drawIndexed(const RidgeLinePoint& from, const RidgeLinePoint& to, PositionIndex& held,
                            int limit) {
  // Coinciding ends add nothing, not even the single point.
  if (from.x == to.x && from.y == to.y) return;
  addIndexed(from, held, limit);
  if (count() < limit)
    for_each_segment_pixel(from.x, from.y, to.x, to.y, [&](int x, int y) {
      RidgeLinePoint pixel;
      pixel.x = static_cast<int16_t>(x);
      pixel.y = static_cast<int16_t>(y);
      addIndexed(pixel, held, limit);
      return count() < limit;
    });
  // The truncated walk can stop short of the end: from (0, 0) to (4, 3) its last pixel is (3, 3),
  // so (4, 3) is added here. If the walk did reach it, the index refuses the repeat.
  addIndexed(to, held, limit);
}

void RidgeLine::drawPolyline(const PolylinePoint* vertices, int first, int last, int pointLimit) {
  // pointLimit bounds the line's total count, including points held before the call; zero or less
  // draws nothing.
  const int limit = std::min(pointLimit, kCapacity);
  if (last <= first || count() >= limit) return;  // nothing to draw: no index to build
  PositionIndex held(points_);
  auto at = [vertices](int k) {
    RidgeLinePoint p;
    p.x = vertices[k].x;
    p.y = vertices[k].y;
    return p;
  };
  // Each inner vertex ends one segment and starts the next; the shared index keeps it from being
  // stored twice.
  for (int k = first + 1; k <= last && count() < limit; ++k) drawIndexed(at(k - 1), at(k), held, limit);
}

void RidgeLine::clearLinks() { clear_links(points_); }

void RidgeLine::clearLabel(int value) { clear_label(points_, value); }

void RidgeLine::swapSides() {
  for (RidgeLinePoint& p : points_) {
    std::swap(p.sideALine, p.sideBLine);
    std::swap(p.sideAPoint, p.sideBPoint);
    std::swap(p.sideASet, p.sideBSet);
  }
}

// With 20 points and a margin of 3, indices 4 to 16 are not near an end, while 0 to 3 and 17 to 19
// are.
bool RidgeLine::nearEnd(int i, int margin) const { return !(i - margin > 0 && i + margin < count()); }

int RidgeLine::countLinked() const { return count_linked(points_); }

void RidgeLine::collectNeighbourIds(std::set<int>& ids) const {
  ids.clear();
  // Neighbouring points mostly lie beside the same lines: a repeat of the
  // last id on a side is not looked up.
  const RidgeLinePoint* lastA = nullptr;
  // Each side remembers its own last point, because the two neighbours change independently. An id
  // that returns after another one is inserted again, and the set absorbs it.
  const RidgeLinePoint* lastB = nullptr;
  for (const RidgeLinePoint& p : points_) {
    if (p.sideASet && !(lastA && lastA->sideALine == p.sideALine)) ids.insert((lastA = &p)->sideALine);
    if (p.sideBSet && !(lastB && lastB->sideBLine == p.sideBLine)) ids.insert((lastB = &p)->sideBLine);
  }
}

void RidgeLine::collectLabels(std::set<int>& labels) const { collect_labels(points_, labels); }

void RidgeLine::collectLabels(std::vector<int>& labels) const { collect_labels(points_, labels); }

void RidgeLine::dropRareLabels(int threshold) {
  LabelCarriers carriers;
  drop_rare_labels(points_, threshold, carriers);
}

// Reuses the caller's list, whose earlier content is discarded, so repeated calls can avoid a
// fresh allocation.
void RidgeLine::dropRareLabels(int threshold, LabelCarriers& carriers) { drop_rare_labels(points_, threshold, carriers); }
