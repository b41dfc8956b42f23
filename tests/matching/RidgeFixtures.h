#pragma once
// Ridge patterns for the ridge refinement: minutiae and polylines written as
// format 3 records, which carry the polylines, and read back as the
// comparison engine reads its work templates.
#include <algorithm>
#include <memory>
#include <vector>

#include "support/SyntheticFinger.h"
#include "templates/OvTemplate.h"

namespace dactyra::test {

using Polyline = std::vector<PolylinePoint>;

inline PolylinePoint vertex(int x, int y) { return {static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

inline Polyline run(int x0, int y0, int x1, int y1) { return {vertex(x0, y0), vertex(x1, y1)}; }

inline TemplateMinutia ridge_ending(int x, int y, int angle = 0) {
  TemplateMinutia m;
  m.x = static_cast<int16_t>(x);
  m.y = static_cast<int16_t>(y);
  m.angle = static_cast<int16_t>(angle);
  return m;
}

struct RidgePattern {
  std::vector<TemplateMinutia> minutiae;
  std::vector<Polyline> polylines;

  std::vector<uint8_t> record() const { return format_three_record(minutiae, polylines); }
  // Every position moved by (dx, dy).
  RidgePattern moved(int dx, int dy) const {
    RidgePattern out = *this;
    for (TemplateMinutia& m : out.minutiae) m.x = static_cast<int16_t>(m.x + dx), m.y = static_cast<int16_t>(m.y + dy);
    for (Polyline& line : out.polylines)
      for (PolylinePoint& v : line) v.x = static_cast<int16_t>(v.x + dx), v.y = static_cast<int16_t>(v.y + dy);
    return out;
  }
  // Every polyline drawn from its other end.
  RidgePattern reversed() const {
    RidgePattern out = *this;
    for (Polyline& line : out.polylines) std::reverse(line.begin(), line.end());
    return out;
  }
};

// A template read from the pattern's format 3 record, in the kit's frame.
inline std::unique_ptr<OvTemplate> read_pattern(const RidgePattern& pattern) {
  const TemplateLimits frame = kit_frame();
  auto t = std::make_unique<OvTemplate>(&frame);
  if (!read_record(pattern.record(), *t)) return nullptr;
  return t;
}

// `count` horizontal ridges 9 pixels apart from row 100 down, of staggered
// lengths, with a ridge ending at both ends of each.
inline RidgePattern parallel_ridges(int count = 12) {
  RidgePattern p;
  for (int k = 0; k < count; ++k) {
    const int y = 100 + 9 * k, left = 100 + (k * 37) % 50, right = 320 - (k * 23) % 40;
    p.polylines.push_back(run(left, y, right, y));
    p.minutiae.push_back(ridge_ending(left, y, 180));
    p.minutiae.push_back(ridge_ending(right, y, 0));
  }
  return p;
}

}  // namespace dactyra::test
