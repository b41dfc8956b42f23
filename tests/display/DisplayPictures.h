#pragma once
// Helpers of the biometric display tests: templates written from minutiae,
// and looking at the pictures drawn.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dactyra.h"
#include "templates/TemplateEdge.h"
#include "templates/TemplateMinutia.h"

namespace dactyra::test {

// A format 1 template holding exactly these minutiae and edges.
std::vector<unsigned char> templateBytes(const std::vector<TemplateMinutia>& minutiae,
                                         const std::vector<TemplateEdge>& edges = {});

TemplateMinutia minutiaAt(int x, int y, int angle = 0);

// A picture of 3 bytes per pixel, blue, green, red, top row first.
class Picture {
 public:
  Picture(int width, int height, unsigned char fill = 0)
      : width_(width), height_(height), bytes_(3 * static_cast<size_t>(width) * height, fill) {}

  unsigned char* data() { return bytes_.data(); }
  const std::vector<unsigned char>& bytes() const { return bytes_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The pixel as a colour 0x00BBGGRR.
  COLORREF at(int x, int y) const;
  int count(COLORREF colour) const;
  // Pixels whose three bytes differ (anything but grey).
  int coloured() const;

 private:
  int width_;
  int height_;
  std::vector<unsigned char> bytes_;
};

}  // namespace dactyra::test
