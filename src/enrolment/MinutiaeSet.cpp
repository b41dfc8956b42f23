/*
 * Creates, copies, edits, moves and dumps minutiae records, and measures angles between packed
 * image positions. A record's vectors are sized to their capacity while separate counts say how
 * many leading entries are live, so edits work on that prefix and keep the counts in step. Turning
 * a record reads its bounding box, so the box must be current first, and it drops the links and
 * points that would no longer match. The sequence lists at the end are independent of the record
 * code and are filled one sequence at a time.
 */
#include "enrolment/MinutiaeSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "enrolment/FixedTurn.h"
#include "templates/GeometryMath.h"

namespace enrol {

namespace {

template <typename T>
std::vector<T> first_items(const std::vector<T>& items, size_t count) {
  // The count is capped at the vector's size, so the range never runs past its end.
  return std::vector<T>(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(std::min(count, items.size())));
}

// Adds 0.5 and truncates: 5 at ratio 1.5 is 7.5, then 8. The result must fit 16 bits.
int16_t scaled(int16_t v, float ratio) {
  return static_cast<int16_t>(static_cast<int>(static_cast<float>(v) * ratio + 0.5f));
}

}  // namespace

std::unique_ptr<MinutiaeSet> mset_new(uint32_t minutiaCapacity, uint32_t linkCapacity) {
  auto set = std::make_unique<MinutiaeSet>();
  // Resized rather than reserved, because the vector's size is the capacity; the entries are
  // defaults until the counts grow over them.
  set->minutiae.resize(minutiaCapacity);
  set->links.resize(linkCapacity);
  set->linksBuilt = 1;
  set->ridgeCountsValid = 1;
  return set;
}

void mset_copy(MinutiaeSet& out, const MinutiaeSet& source) {
  out.minutiaCount = source.minutiaCount;
  out.linkCount = source.linkCount;
  out.coreCount = source.coreCount;
  out.deltaCount = source.deltaCount;
  out.pointCountA = source.pointCountA;
  out.pointCountB = source.pointCountB;
  out.linkAnglesReady = source.linkAnglesReady;
  out.linkGeometryReady = source.linkGeometryReady;
  out.linksBuilt = source.linksBuilt;
  out.ridgeCountsValid = source.ridgeCountsValid;
  out.minY = source.minY;
  out.maxY = source.maxY;
  out.minX = source.minX;
  out.maxX = source.maxX;
  out.quality = source.quality;
  // The copy has no spare entries, so mset_add_minutia cannot append to it until the vector is
  // enlarged.
  out.minutiae = first_items(source.minutiae, source.minutiaCount);
  out.cores = source.cores;
  out.deltas = source.deltas;
  out.links = first_items(source.links, source.linkCount);
  // A negative count is raised to 0 first; cast directly to size_t it would become a huge number.
  out.pointsA = first_items(source.pointsA, static_cast<size_t>(std::max(source.pointCountA, 0)));
  out.pointsB = first_items(source.pointsB, static_cast<size_t>(std::max(source.pointCountB, 0)));
  out.pixelImage.reset(source.pixelImage ? img_clone(*source.pixelImage) : nullptr);
  out.binaryImage.reset(source.binaryImage ? img_clone(*source.binaryImage) : nullptr);
}

std::unique_ptr<MinutiaeSet> mset_clone(const MinutiaeSet& source) {
  auto copy = std::make_unique<MinutiaeSet>();
  mset_copy(*copy, source);
  return copy;
}

int mset_add_minutia(MinutiaeSet& set, const Minutia& m, int r) {
  for (uint32_t i = 0; i < set.minutiaCount; ++i) {
    const Minutia& held = set.minutiae[i];
    // The test is a square, not a circle, and ignores type and direction: with r = 5, (15, 15)
    // matches a held (10, 10). The first match wins even if a later one is nearer, and the held
    // minutia is not changed.
    if (std::abs(held.x - m.x) <= r && std::abs(held.y - m.y) <= r) return static_cast<int>(i);
  }
  if (set.minutiaCount + 1 < set.minutiaCapacity()) {
    set.minutiae[set.minutiaCount] = m;
    return static_cast<int>(set.minutiaCount++);
  }
  // The return value alone does not tell an appended minutia from a match or a full record; a
  // change in minutiaCount does.
  return static_cast<int>(set.minutiaCount) - 1;
}

bool mset_delete_minutia(MinutiaeSet& set, uint32_t i) {
  if (i >= set.minutiaCount) return false;
  uint32_t kept = 0;
  for (uint32_t l = 0; l < set.linkCount; ++l) {
    MinutiaLink link = set.links[l];
    if (link.a == i || link.b == i) continue;
    // Later minutiae move down one place: after deleting 3, link 5-2 becomes 4-2, while link 3-7
    // has been dropped above.
    if (link.a > i) --link.a;
    if (link.b > i) --link.b;
    // kept never passes l, so compacting in place overwrites no unread link, and the links stay in
    // order.
    set.links[kept++] = link;
  }
  set.linkCount = kept;
  // Shifting down keeps the minutiae in order, so cores and deltas remain last. The box is not
  // recomputed here.
  std::copy(set.minutiae.begin() + i + 1, set.minutiae.begin() + set.minutiaCount, set.minutiae.begin() + i);
  --set.minutiaCount;
  return true;
}

void mset_bounds(MinutiaeSet& set) {
  // Starts from an inverted box that the first minutia pulls into shape. The maxima start at 0 and
  // so are never below it.
  set.minX = set.minY = kEmptyBoxMin;
  set.maxX = set.maxY = kEmptyBoxMax;
  for (uint32_t i = 0; i < set.minutiaCount; ++i) {
    const Minutia& m = set.minutiae[i];
    set.minX = std::min<int32_t>(set.minX, m.x);
    set.maxX = std::max<int32_t>(set.maxX, m.x);
    set.minY = std::min<int32_t>(set.minY, m.y);
    set.maxY = std::max<int32_t>(set.maxY, m.y);
  }
}

// The pivot is (hw, hh), taken from the stored box, so call mset_bounds after adding or deleting
// minutiae and before turning.
void mset_rotate_translate(MinutiaeSet& set, int angle, int dx, int dy, const GeoTables& trig) {
  const int a = positive_modulo(angle, 360);
  const FixedTurn turn = fixed_turn(trig, a);
  const int64_t s = turn.sine, c = turn.cosine;
  const int64_t hw = (int64_t{set.maxX} - set.minX) / 2;
  const int64_t hh = (int64_t{set.maxY} - set.minY) / 2;
  for (uint32_t i = 0; i < set.minutiaCount; ++i) {
    Minutia& m = set.minutiae[i];
    // Both old coordinates are saved first, because the new y needs the old x.
    const int64_t x = m.x, y = m.y;
    // The two -1 terms make the negated shift round down as the y line does. With sine 0 and
    // cosine 256 the shift gives hw - x - 1, and the whole gives exactly x + dx.
    m.x = static_cast<int16_t>(dx + hw - floor_shift8(s * (hh - y) + c * (hw - x) - 1) - 1);
    // With sine 256 and cosine 0, a point 10 right of the pivot lands 10 above it, matching the
    // counter-clockwise turn of the direction.
    m.y = static_cast<int16_t>(dy + hh + floor_shift8(c * (y - hh) - s * (x - hw)));
    m.direction = static_cast<int16_t>(positive_modulo(m.direction + a, 360));
  }
  set.linkAnglesReady = set.linkGeometryReady = set.linksBuilt = set.ridgeCountsValid = 0;
  // Only the counts are reset; the vectors keep their size, so the room for links remains.
  set.linkCount = 0;
  set.coreCount = set.deltaCount = 0;
  set.pointCountA = set.pointCountB = 0;
  mset_bounds(set);
}

// q must not be 0, as the scaled values are cast to integers.
void mset_scale(MinutiaeSet& set, float p, float q) {
  const float ratio = p / q;
  for (uint32_t i = 0; i < set.minutiaCount; ++i) {
    set.minutiae[i].x = scaled(set.minutiae[i].x, ratio);
    set.minutiae[i].y = scaled(set.minutiae[i].y, ratio);
  }
  // Uses the same rounding as the positions, so the box still fits the outermost minutiae without
  // a recount.
  for (int32_t* v : {&set.minX, &set.maxX, &set.minY, &set.maxY})
    *v = static_cast<int32_t>(static_cast<float>(*v) * ratio + 0.5f);
}

void mset_set_singular_points(MinutiaeSet& set, const std::vector<SetPoint>& cores,
                              const std::vector<SetPoint>& deltas) {
  auto replace = [](std::array<Minutia, kSingularPointRoom>& held, uint32_t& count,
                    const std::vector<SetPoint>& points) {
    // An empty list means no change, so this call cannot be used to clear the cores or deltas.
    if (points.empty()) return;
    count = static_cast<uint32_t>(std::min<size_t>(points.size(), kSingularPointRoom));
    for (uint32_t i = 0; i < count; ++i) {
      held[i].x = points[i].x;
      held[i].y = points[i].y;
    }
  };
  replace(set.cores, set.coreCount, cores);
  replace(set.deltas, set.deltaCount, deltas);
}

bool mset_dump_text(const MinutiaeSet& set, const char* path) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) return false;
  for (uint32_t i = 0; i < set.minutiaCount; ++i) {
    const Minutia& m = set.minutiae[i];
    std::fprintf(file, "%d\t%d\t%d\t%d\t%d\n", m.x, m.y, m.direction, m.type, m.quality);
  }
  std::fprintf(file, "\n");
  for (uint32_t l = 0; l < set.linkCount; ++l) {
    const MinutiaLink& k = set.links[l];
    std::fprintf(file, "%d\t%d\t%d\t%d\n", k.angleA, k.angleB, k.direction, k.length);
  }
  // Buffered output may reach the disk only at the close, so a write failure can first show in
  // this result.
  return std::fclose(file) == 0;
}

bool mset_compare_quality(const Minutia& first, const Minutia& second) {
  // Equal qualities compare false both ways, as a sort order requires.
  return first.quality > second.quality;
}

int point_angle(PackedPos p, PackedPos q) {
  const double dx = pos_column(q) - pos_column(p), dy = pos_row(p) - pos_row(q);
  const double length = std::sqrt(dx * dx + dy * dy);
  // Equal points would otherwise divide by zero below.
  if (length == 0) return 0;
  const double a = std::asin(std::fabs(dy) / length) * kDegreesPerRadian;
  // The arcsine gives 0..90 and the signs choose the quadrant: 3 columns right and 4 rows down
  // gives 53.13, placed at 360 - 53.13 = 306.87, which rounds to 307.
  const double placed = dx >= 0 ? (dy >= 0 ? a : 360 - a) : (dy >= 0 ? 180 - a : 180 + a);
  // Rounding can reach 360, for instance from 359.8; the modulo turns that into 0.
  return positive_modulo(roundHalfTowardZero(placed), 360);
}

int point_list_angle(const std::vector<PackedPos>& list, int i, int span) {
  const int n = static_cast<int>(list.size());
  if (span < 0 || n < span + 1 || i < 0 || i >= n) return -1;
  // The list is not treated as closed: with 10 points, i = 1 and span = 3, the ends are points 0
  // and 4.
  return point_angle(list[std::max(i - span, 0)], list[std::min(i + span, n - 1)]);
}

int point_list_angle_between(const std::vector<PackedPos>& list, int i, int j) {
  const int n = static_cast<int>(list.size());
  if (i < 0 || j < 0 || i >= n || j >= n) return -1;
  return point_angle(list[i], list[j]);
}

std::unique_ptr<SequenceList> seq_list_new(int room) {
  auto list = std::make_unique<SequenceList>();
  seq_list_init(*list, room);
  return list;
}

void seq_list_init(SequenceList& list, int room) {
  list.sequences.clear();
  // A negative room becomes 0, which makes seq_list_add refuse every sequence.
  list.room = std::max(room, 0);
}

bool seq_list_add(SequenceList& list, int room, int16_t tag) {
  if (static_cast<int>(list.sequences.size()) >= list.room) return false;
  Sequence sequence;
  // Room is a limit checked on each append, not memory set aside.
  sequence.room = std::max(room, 0);
  sequence.tag = tag;
  list.sequences.push_back(std::move(sequence));
  return true;
}

bool seq_list_append(SequenceList& list, int32_t value, int16_t shortValue) {
  if (list.sequences.empty()) return false;
  // Only the last sequence can grow, so fill one before adding the next.
  Sequence& last = list.sequences.back();
  if (static_cast<int>(last.elements.size()) >= last.room) return false;
  SequenceElement e;
  e.value = value;
  e.shortValue = shortValue;
  // Taken before the push, so the first element gets 0. The field is 16-bit, so indices are exact
  // only for rooms up to 32768.
  e.index = static_cast<int16_t>(last.elements.size());
  e.tag = last.tag;
  last.elements.push_back(e);
  return true;
}

void seq_list_clear(SequenceList& list) { list.sequences.clear(); }

}  // namespace enrol
