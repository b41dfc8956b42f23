/*
 * Generates repeatable artificial fingerprints and turns them into template records. make_finger()
 * places minutiae along a loop-shaped ridge flow, make_impression() turns, shifts, bends and thins
 * them as a separate capture would, and the record functions add a neighbour graph and serialise
 * the result. Randomness comes from a KitRandom seeded by the caller, so the order and number of
 * draws are part of the output: an extra draw changes every value after it.
 */
#include "SyntheticFinger.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

namespace dactyra::test {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kNeighbours = 8;

// The remainder keeps the sign of its operand in C++, so -90 stays -90 and needs the extra turn to
// become 270.
int wrap_degrees(int a) {
  const int r = a % 360;
  return r < 0 ? r + 360 : r;
}

// Ridge flow of a loop: half the angle around a core, turned by `twist`.
int flow_direction(double x, double y, double coreX, double coreY, double twist) {
  // The y difference is negated because rows grow downwards in the picture while atan2 expects y
  // to grow upwards.
  const double around = std::atan2(-(y - coreY), x - coreX);  // counter-clockwise
  return static_cast<int>(std::lround((around / 2 + twist) * 180 / kPi));
}

bool inside_frame(int x, int y, const TemplateLimits& frame) {
  return x >= 0 && y >= 0 && x < frame.maxWidth && y < frame.maxHeight;
}

}  // namespace

// This is the SplitMix64 step: the state advances by a fixed addition and the mixing works on a
// copy, so the seed alone determines the sequence.
uint64_t KitRandom::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Both ends are included and lo must not exceed hi. For uniform(-2, 2) the span is 5 and the
// remainder 0 to 4, giving -2 to 2.
int KitRandom::uniform(int lo, int hi) {
  const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
  return lo + static_cast<int>(next() % span);
}

// The upper 53 bits are scaled by 2 to the power -53, which a double represents exactly; the
// result can be 0 but never reaches 1.
double KitRandom::unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

// Jitter, losses and additions are switched off, while fields not set here keep the defaults of
// Impression.
Impression exact_impression(int rotation, int tx, int ty) {
  Impression how;
  how.rotation = rotation;
  how.tx = tx;
  how.ty = ty;
  how.positionJitter = 0;
  how.angleJitter = 0;
  how.dropRate = 0;
  how.spuriousRate = 0;
  return how;
}

Impression enrolment_impression(KitRandom& random) {
  Impression how;
  how.rotation = random.uniform(-15, 15);
  how.tx = random.uniform(-30, 30);
  how.ty = random.uniform(-30, 30);
  how.positionJitter = 2;
  how.angleJitter = 4;
  how.dropRate = 0.15;
  return how;
}

TemplateLimits kit_frame() {
  TemplateLimits frame;
  frame.maxWidth = 500;
  frame.maxHeight = 500;
  frame.maxMinutiae = 255;
  frame.maxEdges = 2000;
  return frame;
}

// The result may hold fewer than `count` minutiae: after 20000 attempts the search ends, which
// matters when the separation is too large for the area.
Finger make_finger(uint64_t seed, int count, int minimumSeparation) {
  KitRandom random(seed);
  const double coreX = 250 + random.uniform(-40, 40);
  const double coreY = 230 + random.uniform(-40, 40);
  const double twist = random.uniform(0, 179) * kPi / 180;
  Finger finger;
  for (int attempt = 0; attempt < 20000 && static_cast<int>(finger.minutiae.size()) < count;
       ++attempt) {
    const int x = random.uniform(100, 400);
    const int y = random.uniform(60, 440);
    // The draws cover the box around an ellipse with half axes 150 and 190 centred at (250, 250);
    // corners outside the ellipse are rejected.
    const double ex = (x - 250) / 150.0, ey = (y - 250) / 190.0;
    if (ex * ex + ey * ey > 1) continue;
    const bool crowded = std::any_of(finger.minutiae.begin(), finger.minutiae.end(),
                                     [&](const TemplateMinutia& m) {
                                       const int dx = m.x - x, dy = m.y - y;
                                       return dx * dx + dy * dy < minimumSeparation * minimumSeparation;
                                     });
    if (crowded) continue;
    TemplateMinutia m;
    m.x = static_cast<int16_t>(x);
    m.y = static_cast<int16_t>(y);
    m.type = random.chance(0.5) ? kRidgeEnding : kBifurcation;
    // Ridge flow has no sense of direction, so half of the minutiae are turned by 180 degrees
    // before up to 10 degrees of noise is added.
    const int along = flow_direction(x, y, coreX, coreY, twist) + (random.chance(0.5) ? 180 : 0);
    m.angle = static_cast<int16_t>(wrap_degrees(along + random.uniform(-10, 10)));
    finger.minutiae.push_back(m);
  }
  return finger;
}

// The turn is about the frame's centre and the shift follows it. With a rotation of 90 and no
// shift, (260, 250) has dx = 10 and dy = 0 and lands on (250, 240), straight above the centre.
void impression_position(int x, int y, const Impression& how, int& outX, int& outY) {
  const TemplateLimits frame = kit_frame();
  const double cx = frame.maxWidth / 2, cy = frame.maxHeight / 2;
  const double c = std::cos(how.rotation * kPi / 180), s = std::sin(how.rotation * kPi / 180);
  const double dx = x - cx, dy = y - cy;
  // Counter-clockwise in the picture, y pointing down.
  outX = static_cast<int>(std::lround(cx + c * dx + s * dy)) + how.tx;
  outY = static_cast<int>(std::lround(cy - s * dx + c * dy)) + how.ty;
}

std::vector<TemplateMinutia> make_impression(const Finger& finger, const Impression& how,
                                             uint64_t seed) {
  KitRandom random(seed);
  const TemplateLimits frame = kit_frame();
  std::vector<TemplateMinutia> seen;
  auto place = [&](TemplateMinutia m) {
    int x = 0, y = 0;
    impression_position(m.x, m.y, how, x, y);
    // A minutia that leaves the frame is lost, so the result can be shorter than the drop rate
    // suggests.
    if (!inside_frame(x, y, frame)) return;
    m.x = static_cast<int16_t>(x);
    m.y = static_cast<int16_t>(y);
    m.angle = static_cast<int16_t>(wrap_degrees(m.angle + how.rotation));
    seen.push_back(m);
  };
  // The elastic part: one smooth wave per axis, of random phase.
  const double phaseX = random.unit() * 2 * kPi, phaseY = random.unit() * 2 * kPi;
  // One full wave spans 300 pixels, so neighbouring minutiae are bent by nearly the same amount.
  const double wave = 2 * kPi / 300;
  // The area the sensor saw: the print's ellipse, shifted.
  const int seenX = random.uniform(-how.visibleShift, how.visibleShift);
  const int seenY = random.uniform(-how.visibleShift, how.visibleShift);
  for (TemplateMinutia m : finger.minutiae) {
    if (random.chance(how.dropRate)) continue;
    // Visibility is judged on the finger's own coordinates, before bending, jitter and rotation
    // move the point.
    const double ex = (m.x - 250 - seenX) / 150.0, ey = (m.y - 250 - seenY) / 190.0;
    if (ex * ex + ey * ey > 1) continue;
    const double bendX = how.distortion * std::sin(wave * m.y + phaseX);
    const double bendY = how.distortion * std::sin(wave * m.x + phaseY);
    m.x = static_cast<int16_t>(m.x + std::lround(bendX) +
                               random.uniform(-how.positionJitter, how.positionJitter));
    m.y = static_cast<int16_t>(m.y + std::lround(bendY) +
                               random.uniform(-how.positionJitter, how.positionJitter));
    // The angle may leave 0 to 359 here; place() wraps it once the rotation has been added.
    m.angle = static_cast<int16_t>(m.angle + random.uniform(-how.angleJitter, how.angleJitter));
    // Drawn only when asked for, so impressions without flips keep their seeds' values.
    if (how.typeFlipRate > 0 && random.chance(how.typeFlipRate))
      m.type = m.type == kRidgeEnding ? kBifurcation : kRidgeEnding;
    place(m);
  }
  // The number follows from the whole finger and not from what survived: a rate of 0.1 on 40
  // minutiae adds 4, less those that place() rejects.
  const int spurious =
      static_cast<int>(std::lround(how.spuriousRate * static_cast<double>(finger.minutiae.size())));
  for (int i = 0; i < spurious; ++i) {
    TemplateMinutia m;
    m.x = static_cast<int16_t>(random.uniform(100, 400));
    m.y = static_cast<int16_t>(random.uniform(60, 440));
    m.type = random.chance(0.5) ? kRidgeEnding : kBifurcation;
    m.angle = static_cast<int16_t>(random.uniform(0, 359));
    place(m);
  }
  return seen;
}

namespace {

// The minutiae with the graph of each one's 8 nearest neighbours, normalised.
void fill_kit_template(const std::vector<TemplateMinutia>& minutiae, OvTemplate& t) {
  const int n = static_cast<int>(minutiae.size());
  std::vector<TemplateEdge> edges;
  std::vector<std::pair<int, int>> taken;
  for (int i = 0; i < n; ++i) {
    std::vector<std::pair<int, int>> near;  // (squared distance, index)
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const int dx = minutiae[i].x - minutiae[j].x, dy = minutiae[i].y - minutiae[j].y;
      const int d2 = dx * dx + dy * dy;
      // Distances are compared squared, so this accepts neighbours from 4 up to but not including
      // 500 pixels.
      if (d2 >= 16 && d2 < 250000) near.emplace_back(d2, j);
    }
    // Equal distances are ordered by index, which keeps the choice of neighbours repeatable.
    std::sort(near.begin(), near.end());
    if (near.size() > kNeighbours) near.resize(kNeighbours);
    for (const auto& [d2, j] : near) {
      // Two minutiae often choose each other. Ordering the pair gives 3-7 and 7-3 the same key, so
      // the edge is stored once, running from the minutia that came first in the loop.
      const std::pair<int, int> key{std::min(i, j), std::max(i, j)};
      if (std::find(taken.begin(), taken.end(), key) != taken.end()) continue;
      taken.push_back(key);
      TemplateEdge e;
      e.a = static_cast<uint16_t>(i);
      e.b = static_cast<uint16_t>(j);
      edges.push_back(e);
    }
  }
  t.setFromArrays(minutiae.data(), edges.data(), n, static_cast<int>(edges.size()));
  // The geometry is derived from the minutiae held by the template, so the arrays must be set
  // first.
  for (int e = 0; e < t.edgeCount(); ++e) t.computeEdgeGeometry(e);
  t.normalize();
}

}  // namespace

std::vector<uint8_t> format_one_record(const std::vector<TemplateMinutia>& minutiae) {
  const TemplateLimits frame = kit_frame();
  OvTemplate t(&frame);
  fill_kit_template(minutiae, t);
  std::vector<uint8_t> record(static_cast<size_t>(t.tamanhoSerializado()));
  const uint8_t* end = t.serializa(record.data(), static_cast<int>(record.size()));
  // A null end means that serialising failed; the record is then emptied, which read_record()
  // reports as a failure.
  record.resize(end ? static_cast<size_t>(end - record.data()) : 0);
  return record;
}

std::vector<uint8_t> format_three_record(const std::vector<TemplateMinutia>& minutiae,
                                         const std::vector<std::vector<PolylinePoint>>& polylines) {
  const TemplateLimits frame = kit_frame();
  OvTemplate t(&frame);
  fill_kit_template(minutiae, t);
  std::vector<PolylinePoint> points;
  std::vector<PolylineRange> ranges;
  for (const std::vector<PolylinePoint>& line : polylines) {
    PolylineRange range;
    // Both range ends are inclusive indices into the shared point list: two lines of two points
    // give 0 to 1 and 2 to 3. They are 16-bit, so the points of all lines together must stay
    // within 32768.
    range.first = static_cast<int16_t>(points.size());
    points.insert(points.end(), line.begin(), line.end());
    range.last = static_cast<int16_t>(points.size() - 1);
    ranges.push_back(range);
  }
  if (!t.setPolylines(points.data(), static_cast<int>(points.size()), ranges.data(),
                      static_cast<int>(ranges.size())))
    return {};
  std::vector<uint8_t> record(1 << 20);
  // The size goes in as the buffer's capacity and comes back as the bytes written; a failed write
  // sets it to 0 and so yields an empty record.
  int size = static_cast<int>(record.size());
  if (!writeTemplateById(t, record.data(), &size, kFormat3)) size = 0;
  record.resize(static_cast<size_t>(size));
  return record;
}

// An empty record is how the writers above signal failure, so it is refused before the template is
// touched.
bool read_record(const std::vector<uint8_t>& record, OvTemplate& out) {
  return !record.empty() && out.deserializa(record.data(), record.size()) != nullptr;
}

}  // namespace dactyra::test
