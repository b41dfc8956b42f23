#pragma once
// Small templates and byte helpers shared by the template tests.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "templates/OvTemplate.h"

namespace fixtures {

struct M {
  int x, y, type, angle;
};

inline TemplateMinutia minutia(int x, int y, int type = 1, int angle = 0) {
  TemplateMinutia m;
  m.x = static_cast<int16_t>(x);
  m.y = static_cast<int16_t>(y);
  m.type = static_cast<uint8_t>(type);
  m.angle = static_cast<int16_t>(angle);
  return m;
}

// A template with the given minutiae and edges (geometry computed, flag 63).
inline std::unique_ptr<OvTemplate> make(std::initializer_list<M> minutiae,
                                        std::initializer_list<std::pair<int, int>> edges = {},
                                        const TemplateLimits* limits = nullptr) {
  auto t = std::make_unique<OvTemplate>(limits);
  for (const M& m : minutiae) t->addUniqueMinutia(minutia(m.x, m.y, m.type, m.angle));
  for (auto [a, b] : edges) {
    TemplateEdge e;
    e.a = static_cast<uint16_t>(a);
    e.b = static_cast<uint16_t>(b);
    t->appendEdge(e);
    t->computeEdgeGeometry(t->edgeCount() - 1);
  }
  return t;
}

// The template of the golden records: two minutiae, a core and one edge.
inline std::unique_ptr<OvTemplate> golden() {
  auto t = make({{100, 200, 1, 0}, {150, 220, 2, 90}, {250, 250, 10, 0}}, {{0, 1}});
  t->setQuality(80);
  return t;
}

inline std::vector<uint8_t> hex(const std::string& text) {
  std::vector<uint8_t> out;
  unsigned value = 0;
  int digits = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) continue;
    value = value * 16 + static_cast<unsigned>(d);
    if (++digits == 2) {
      out.push_back(static_cast<uint8_t>(value));
      value = 0;
      digits = 0;
    }
  }
  return out;
}

// Writes the template with the serialiser id into an exactly sized vector.
std::vector<uint8_t> write(const OvTemplate& tpl, int id, int capacity = 1 << 16);

}  // namespace fixtures
