#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "enrolment/ByteImage.h"
#include "enrolment/PackedPos.h"
#include "templates/TemplateMinutia.h"

namespace enrol {

struct GeoTables;

// One minutia of a record. Position in pixels, origin top left, y down;
// direction in whole degrees 0..359 counter-clockwise as seen on the image;
// type 1 ridge ending, 2 bifurcation, 10 core, 11 delta (kRidgeEnding ...).
// The fields from `matched` on are the fusion's working counters.
struct Minutia {
  int16_t x = 0;
  int16_t y = 0;
  uint8_t type = 0;
  int16_t direction = 0;
  int32_t ref = -1;      // 15-bit reference read from format 4, else -1
  int32_t refFlag = -1;  // the flag bit stored with it (0 or 1), else -1
  uint8_t quality = 50;  // 0..100; 50 when the source has none
  int32_t extra = 0;
  uint8_t matched = 0;  // paired in the current merge
  uint8_t inside = 0;   // lies in the overlap of the current merge
  uint8_t hits = 0;     // samples in which this minutia was found
  uint8_t seen = 0;     // samples whose overlap covered it
  std::array<uint8_t, 3> votes{};  // samples that gave it type 0, 1 and 2

  bool isSingularPoint() const { return type == kCore || type == kDelta; }
};

// An undirected link between two minutiae of the same record. The link
// builder puts the end with the larger (or equal) y in `a`.
struct MinutiaLink {
  uint16_t a = 0;
  uint16_t angleA = 0;     // (direction of a - direction) mod 360
  uint16_t b = 0;
  uint16_t angleB = 0;     // (direction of b - direction - 180) mod 360
  uint16_t direction = 0;  // 0..179, counter-clockwise as seen on the image
  uint16_t length = 0;     // pixels, rounded
  uint8_t ridgeCount = 255;  // 255 when absent
  uint8_t spare = 0;
};

struct SetPoint {
  int16_t x = 0;
  int16_t y = 0;
};

// Growable lists of tagged sequences a caller may hang on a record; the
// library itself makes none.
struct SequenceElement {
  int32_t value = 0;
  int16_t shortValue = 0;
  int16_t index = 0;  // own index in its sequence
  int16_t tag = 0;    // its sequence's tag
};
struct Sequence {
  std::vector<SequenceElement> elements;
  int room = 0;
  int16_t tag = 0;
};
struct SequenceList {
  std::vector<Sequence> sequences;
  int room = 0;
};

// No singular point arrays hold more than this.
constexpr uint32_t kSingularPointRoom = 10;
// Bounding box of a record without minutiae.
constexpr int32_t kEmptyBoxMin = 1000000;
constexpr int32_t kEmptyBoxMax = 0;

// The consolidation library's own minutiae record: the minutiae of one sample
// or of a fused template, the links between them, the singular points, and
// the fusion's working counters. The record owns everything it holds; copies
// are made with mset_copy or mset_clone. A record is used by one thread at a
// time (the matcher fills in link angles).
//
// Invariants: minutiaCount <= minutiaCapacity(), linkCount <= linkCapacity(),
// coreCount and deltaCount <= 10, pointCountA <= pointsA.size() and
// pointCountB <= pointsB.size(). Cores and deltas read from a record also stay
// in `minutiae`, after every ordinary minutia.
struct MinutiaeSet {
  uint32_t minutiaCount = 0;
  uint32_t linkCount = 0;
  uint32_t coreCount = 0;
  uint32_t deltaCount = 0;
  int32_t pointCountA = 0;
  int32_t pointCountB = 0;
  uint8_t linkAnglesReady = 0;    // angleA / angleB of every link are computed
  uint8_t linkGeometryReady = 0;  // direction / length of every link are computed
  uint8_t linksBuilt = 0;         // links are present (informative only)
  uint8_t ridgeCountsValid = 0;   // the links' ridgeCount bytes carry data
  int32_t minY = kEmptyBoxMin;
  int32_t maxY = kEmptyBoxMax;
  int32_t minX = kEmptyBoxMin;
  int32_t maxX = kEmptyBoxMax;
  int32_t quality = 0;  // of the whole record, 0..100
  // Frame, finger position and impression: only the ANSI writer reads them.
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t fingerPosition = 0;
  uint8_t impressionType = 0;
  std::vector<Minutia> minutiae;  // minutiaCapacity() entries
  std::array<Minutia, kSingularPointRoom> cores{};
  std::array<Minutia, kSingularPointRoom> deltas{};
  std::vector<MinutiaLink> links;  // linkCapacity() entries
  std::vector<SetPoint> pointsA;
  std::vector<SetPoint> pointsB;
  // Read from format 4 only, else null: one byte per pixel, and 0 / 255.
  ByteImagePtr pixelImage;
  ByteImagePtr binaryImage;
  std::unique_ptr<SequenceList> listA;
  std::unique_ptr<SequenceList> listB;

  uint32_t minutiaCapacity() const { return static_cast<uint32_t>(minutiae.size()); }
  uint32_t linkCapacity() const { return static_cast<uint32_t>(links.size()); }
};

// An empty record with room for the given numbers of minutiae and links:
// counts 0, empty box, linksBuilt and ridgeCountsValid set, no lists.
std::unique_ptr<MinutiaeSet> mset_new(uint32_t minutiaCapacity, uint32_t linkCapacity);

// Deep copy of the counts, flags, box, quality, minutiae, singular points,
// links, point lists and images. Arrays are sized by their counts, so the copy's
// capacities equal its counts. The frame size, finger position, impression
// type and lists of `out` stay as they were.
void mset_copy(MinutiaeSet& out, const MinutiaeSet& source);
// The same into a new record (no lists, frame size 0).
std::unique_ptr<MinutiaeSet> mset_clone(const MinutiaeSet& source);

// The fusion's de-duplication: when a held minutia lies within r of m on both
// axes (inclusive), its index and nothing is added. Else m is appended while
// minutiaCount < minutiaCapacity() - 1 (a record of capacity 400 holds 399)
// and the new index returned; a full record returns its last index (-1 when
// empty). The box is not updated (mset_bounds).
int mset_add_minutia(MinutiaeSet& set, const Minutia& m, int r);

// Removes minutia i and every link that ends at it, renumbering the later
// link ends. False when i >= minutiaCount.
bool mset_delete_minutia(MinutiaeSet& set, uint32_t i);

// Recomputes the bounding box from the first minutiaCount minutiae.
void mset_bounds(MinutiaeSet& set);

// Turns the record by `angle` degrees about half its box extents in integer
// steps (sine and cosine scaled by 256), then moves it by (dx, dy); directions
// turn with it. The links, singular points and point lists are dropped (their
// counts and the four flags cleared) and the box recomputed.
void mset_rotate_translate(MinutiaeSet& set, int angle, int dx, int dy, const GeoTables& trig);

// Scales every position and the box by p / q in single precision, rounding
// by adding 0.5 and truncating.
void mset_scale(MinutiaeSet& set, float p, float q);

// Each non-empty list replaces the cores or deltas (x and y only, at most 10).
void mset_set_singular_points(MinutiaeSet& set, const std::vector<SetPoint>& cores,
                              const std::vector<SetPoint>& deltas);

// Writes the minutiae (x, y, direction, type, quality per line, tab
// separated), an empty line, then the links (angleA, angleB, direction,
// length). False when the file cannot be written.
bool mset_dump_text(const MinutiaeSet& set, const char* path);

// Sort order of minutiae by falling quality.
bool mset_compare_quality(const Minutia& first, const Minutia& second);

// Direction 0..359 of the segment from packed position p to q measured with
// y pointing up (counter-clockwise as seen on the image), from the arcsine of
// the rise over the length; 0 for equal points.
int point_angle(PackedPos p, PackedPos q);
// The same for the points i - span and i + span of a list (a contour, say),
// clamped to its ends; -1 when the list holds fewer than span + 1 points.
int point_list_angle(const std::vector<PackedPos>& list, int i, int span);
// The same for points i and j of a list; -1 when either is not in it.
int point_list_angle_between(const std::vector<PackedPos>& list, int i, int j);

// Lists of tagged sequences.
std::unique_ptr<SequenceList> seq_list_new(int room);
void seq_list_init(SequenceList& list, int room);
// Adds an empty sequence with room for `room` elements; false when the list is full.
bool seq_list_add(SequenceList& list, int room, int16_t tag);
// Appends to the last sequence; false when there is none or it is full.
bool seq_list_append(SequenceList& list, int32_t value, int16_t shortValue);
// Drops every sequence; the list's room stays.
void seq_list_clear(SequenceList& list);

}  // namespace enrol
