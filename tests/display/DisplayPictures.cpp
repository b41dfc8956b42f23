/*
 * Builds encoded templates from lists of minutiae and examines the pictures drawn from them. A
 * template is filled in memory, given its edge geometry and then written as format 1, so tests can
 * hand its bytes straight to the exports. The picture side reads a packed buffer without row
 * padding, either as whole colours or as raw bytes when only greyness matters.
 */
#include "DisplayPictures.h"

#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

namespace dactyra::test {

std::vector<unsigned char> templateBytes(const std::vector<TemplateMinutia>& minutiae,
                                         const std::vector<TemplateEdge>& edges) {
  OvTemplate tpl(256, 1024);
  tpl.setFromArrays(minutiae.data(), edges.data(), static_cast<int>(minutiae.size()),
                    static_cast<int>(edges.size()));
  // Geometry needs both end points, so an edge naming a minutia that does not exist is skipped
  // here but stays in the template.
  for (int e = 0; e < tpl.edgeCount(); ++e)
    if (tpl.edge(e).a < minutiae.size() && tpl.edge(e).b < minutiae.size()) tpl.computeEdgeGeometry(e);
  std::vector<unsigned char> bytes(64 * 1024);
  int size = static_cast<int>(bytes.size());
  // The size is the capacity on entry and the written length afterwards; a failed write yields an
  // empty vector.
  if (!writeTemplateById(tpl, bytes.data(), &size, kFormat1)) return {};
  bytes.resize(static_cast<size_t>(size));
  return bytes;
}

TemplateMinutia minutiaAt(int x, int y, int angle) {
  TemplateMinutia m;
  m.x = static_cast<int16_t>(x);
  m.y = static_cast<int16_t>(y);
  m.angle = static_cast<int16_t>(angle);
  return m;
}

COLORREF Picture::at(int x, int y) const {
  const unsigned char* p = bytes_.data() + 3 * (static_cast<size_t>(y) * width_ + x);
  // The blue byte comes first in memory and ends up highest: bytes C0 00 00 give 0xC00000.
  // Coordinates are not checked.
  return static_cast<COLORREF>(p[0]) << 16 | static_cast<COLORREF>(p[1]) << 8 | p[2];
}

int Picture::count(COLORREF colour) const {
  int n = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) n += at(x, y) == colour;
  return n;
}

int Picture::coloured() const {
  int n = 0;
  for (size_t i = 0; i < bytes_.size(); i += 3)
    n += bytes_[i] != bytes_[i + 1] || bytes_[i] != bytes_[i + 2];
  return n;
}

}  // namespace dactyra::test
