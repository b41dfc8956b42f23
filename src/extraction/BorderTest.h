#pragma once

// Tells minutiae inside the fingerprint from those at its edge, on the
// detector's binary image (0 on ridges, 255 elsewhere).
//
// A minutia that sees a ridge pixel along each of the four straight runs
// from it to the image edges (left, right, up, down, starting 2 pixels off)
// lies inside. Otherwise it stays only when both arcs of radius 10 pixels,
// 3 to 45 degrees either side of its angle, meet a ridge; the arcs are drawn
// with y growing downward (see arcHits).
class BorderTest {
 public:
  BorderTest(const unsigned char* binary, int width, int height)
      : binary_(binary), width_(width), height_(height) {}

  // (x, y) in binary-image pixels; angle in template degrees
  // (counter-clockwise from east on the image).
  bool keeps(int x, int y, int angle) const;

 private:
  bool ridgeAt(int x, int y) const { return binary_[static_cast<long>(y) * width_ + x] == 0; }
  bool ridgeOnEveryRun(int x, int y) const;
  bool arcHits(int x, int y, int firstOffset, int step, int angle) const;

  const unsigned char* binary_;
  int width_;
  int height_;
};
