#pragma once
// Seeded synthetic minutiae sets for the matcher: the minutiae of a finger and
// distorted impressions of it, written as format 1 records. The generator is
// the kit's own, so results do not depend on the standard library's
// distributions.
//
// Conventions (the matcher's): positions in pixels, origin top left, y down;
// directions in whole degrees counter-clockwise in the picture (0 points
// right, 90 up). An impression turned by `rotation` degrees is turned
// counter-clockwise in the picture about the frame centre, so the matcher
// finds a rotation of +rotation from the finger to the impression.
#include <cstdint>
#include <vector>

#include "templates/Polyline.h"
#include "templates/TemplateLimits.h"
#include "templates/TemplateMinutia.h"

class OvTemplate;

namespace dactyra::test {

// SplitMix64: small, fast and the same on every platform.
class KitRandom {
 public:
  explicit KitRandom(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // Uniform in lo..hi, both included.
  int uniform(int lo, int hi);
  // Uniform in [0, 1).
  double unit();
  bool chance(double p) { return unit() < p; }

 private:
  uint64_t state_;
};

struct Finger {
  std::vector<TemplateMinutia> minutiae;
};

struct Impression {
  int rotation = 0;            // degrees, counter-clockwise in the picture
  int tx = 0, ty = 0;          // pixels, applied after the rotation
  int positionJitter = 3;      // each coordinate moves by up to this many pixels
  int angleJitter = 8;         // each direction turns by up to this many degrees
  double dropRate = 0.12;      // share of the finger's minutiae not seen
  double spuriousRate = 0.10;  // extra minutiae, as a share of the finger's
  int distortion = 0;          // smooth elastic displacement, at most this many pixels
  int visibleShift = 0;        // the area the sensor saw moves by up to this many pixels
  double typeFlipRate = 0.0;   // share of the seen minutiae read as the other type
};

// An impression without noise: turned and moved, nothing dropped or added.
Impression exact_impression(int rotation, int tx, int ty);

// A capture as users give them at enrolment: turned by up to 15 degrees,
// moved by up to 30 px on each axis, jittered by 2 px and 4 degrees, 15% of
// the minutiae unseen, spurious ones at the kit's default rate.
Impression enrolment_impression(KitRandom& random);

// The frame every kit template lives in: the context's.
TemplateLimits kit_frame();

// A finger of `count` minutiae spread over an elliptic print area, their
// directions following a smooth ridge flow, no two closer than
// `minimumSeparation` pixels (fewer minutiae when the area runs out of room).
Finger make_finger(uint64_t seed, int count, int minimumSeparation = 10);
// Where an impression puts a finger point, jitter and distortion aside:
// turned by how.rotation about the frame centre, then moved by (tx, ty).
void impression_position(int x, int y, const Impression& how, int& outX, int& outY);
// One impression; minutiae that leave the frame are lost.
std::vector<TemplateMinutia> make_impression(const Finger& finger, const Impression& how,
                                             uint64_t seed);

// The minutiae with the graph of each one's 8 nearest neighbours, normalised
// and written as format 1.
std::vector<uint8_t> format_one_record(const std::vector<TemplateMinutia>& minutiae);
// The same minutiae and graph with the polylines, one per entry, written as
// format 3, which carries them; empty when the polylines do not fit its
// store.
std::vector<uint8_t> format_three_record(const std::vector<TemplateMinutia>& minutiae,
                                         const std::vector<std::vector<PolylinePoint>>& polylines);
// Reads a record through the serialisers, as the comparison engine does.
bool read_record(const std::vector<uint8_t>& record, OvTemplate& out);

}  // namespace dactyra::test
