#pragma once
// Hand-made templates for the matcher's table and filter cases.
#include <memory>
#include <vector>

#include "support/SyntheticFinger.h"
#include "templates/OvTemplate.h"

namespace dactyra::test {

inline TemplateMinutia minutia_at(int x, int y, int angle) {
  TemplateMinutia m;
  m.x = static_cast<int16_t>(x);
  m.y = static_cast<int16_t>(y);
  m.angle = static_cast<int16_t>(angle);
  return m;
}

inline TemplateEdge edge_of(int a, int b, int angle, int length, int flag = 63) {
  TemplateEdge e;
  e.a = static_cast<uint16_t>(a);
  e.b = static_cast<uint16_t>(b);
  e.angle = static_cast<int16_t>(angle);
  e.length = static_cast<int16_t>(length);
  e.flag = static_cast<uint8_t>(flag);
  return e;
}

// Edges are kept as given (direction, length and flag included).
inline std::unique_ptr<OvTemplate> make_template(const std::vector<TemplateMinutia>& minutiae,
                                                 const std::vector<TemplateEdge>& edges) {
  const TemplateLimits frame = kit_frame();
  auto t = std::make_unique<OvTemplate>(&frame);
  t->setFromArrays(minutiae.data(), edges.data(), static_cast<int>(minutiae.size()),
                   static_cast<int>(edges.size()));
  return t;
}

// Edges with their geometry computed from the minutiae, as readers leave them.
inline std::unique_ptr<OvTemplate> make_geometric_template(
    const std::vector<TemplateMinutia>& minutiae, const std::vector<std::pair<int, int>>& ends) {
  std::vector<TemplateEdge> edges;
  for (auto [a, b] : ends) edges.push_back(edge_of(a, b, 0, 0));
  auto t = make_template(minutiae, edges);
  for (int e = 0; e < t->edgeCount(); ++e) t->computeEdgeGeometry(e);
  return t;
}

// A template read back from a format 1 record.
inline std::unique_ptr<OvTemplate> read_kit_template(const std::vector<uint8_t>& record) {
  const TemplateLimits frame = kit_frame();
  auto t = std::make_unique<OvTemplate>(&frame);
  if (!read_record(record, *t)) return nullptr;
  return t;
}

}  // namespace dactyra::test
