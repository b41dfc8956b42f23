// Geometry of a template: normalisation, moves, rotation, crops and checks.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/OvMaquinaVirtualBase.h"
#include "templates/GeometryMath.h"
#include "templates/OvTemplate.h"

// Brings a template to one canonical form: a single spelling for equal directions, end a of each
// edge at the larger y, edges ordered by length and minutiae inside the frame. Edge geometry must
// be computed beforehand, since the angles and the sort depend on it.
void OvTemplate::normalize() {
  for (int i = 0; i < minutiaCount_; ++i) {
    if (minutiae_[i].angle == 360) minutiae_[i].angle = 0;
  }
  for (int e = 0; e < edgeCount_; ++e) {
    TemplateEdge& g = edges_[e];
    if (g.angle == 180) g.angle = 0;
    // Equal y leaves the ends as they are. The test indexes minutiae_ directly, so both ends must
    // be valid indices.
    if (minutiae_[g.a].y < minutiae_[g.b].y) std::swap(g.a, g.b);
  }
  sortEdgesByLength();
  // Halving truncates: a width of 500 keeps x from 0 to 500, while 501 gives 250 + 250 and also
  // keeps 0 to 500, dropping x = 501.
  cropToRectangle(limits_.maxWidth / 2, limits_.maxHeight / 2, limits_.maxWidth / 2,
                  limits_.maxHeight / 2);
}

// Keeps minutiae on the border, as all four bounds are inclusive and clamped to the frame. Centre
// 100 with half width 30 keeps x from 70 to 130; centre 10 keeps 0 to 40.
void OvTemplate::cropToRectangle(int halfWidth, int halfHeight, int centreX, int centreY) {
  const int left = std::max(0, centreX - halfWidth);
  const int right = std::min(limits_.maxWidth, centreX + halfWidth);
  const int top = std::max(0, centreY - halfHeight);
  const int bottom = std::min(limits_.maxHeight, centreY + halfHeight);
  int i = 0;
  while (i < minutiaCount_) {
    const TemplateMinutia& m = minutiae_[i];
    if (m.x < left || m.x > right || m.y < top || m.y > bottom) {
      removeMinutia(i);  // the next minutia now sits at i
    } else {
      ++i;
    }
  }
}

// Requires at least one minutia, since the count is the divisor; both callers test for that. The
// means truncate toward zero: x values 10, 11 and 11 give 32 / 3 = 10.
void OvTemplate::centroid(long* cx, long* cy) const {
  long sx = 0, sy = 0;
  for (int i = 0; i < minutiaCount_; ++i) {
    sx += minutiae_[i].x;
    sy += minutiae_[i].y;
  }
  *cx = sx / minutiaCount_;
  *cy = sy / minutiaCount_;
}

void OvTemplate::cropAroundCentroid(int halfWidth, int halfHeight) {
  long cx = limits_.maxWidth / 2;
  long cy = limits_.maxHeight / 2;
  if (minutiaCount_ > 0) centroid(&cx, &cy);
  cropToRectangle(halfWidth, halfHeight, static_cast<int>(cx), static_cast<int>(cy));
}

// Keeps a minutia while dx * dx * wx + dy * dy * wy is at most limit. With wx = 1, wy = 4 and
// limit = 400 the reach is 20 along x and 10 along y. The centroid is taken once, before any
// removal, so the ellipse does not drift as minutiae go.
void OvTemplate::cropEllipse(int wx, int wy, int limit) {
  if (minutiaCount_ == 0) return;
  long cx = 0, cy = 0;
  centroid(&cx, &cy);
  int i = 0;
  while (i < minutiaCount_) {
    const long dx = minutiae_[i].x - cx;
    const long dy = minutiae_[i].y - cy;
    if (dx * dx * wx + dy * dy * wy > limit) {
      removeMinutia(i);
    } else {
      ++i;
    }
  }
}

// Edges need no update: they name minutiae by index, and a shift changes neither length nor
// direction. The crop comes last so that it judges the new positions.
void OvTemplate::translate(int dx, int dy) {
  for (int i = 0; i < minutiaCount_; ++i) {
    minutiae_[i].x = static_cast<int16_t>(minutiae_[i].x + dx);
    minutiae_[i].y = static_cast<int16_t>(minutiae_[i].y + dy);
  }
  for (int i = 0; i < polylinePointCount_; ++i) {
    polylinePoints_[i].x = static_cast<int16_t>(polylinePoints_[i].x + dx);
    polylinePoints_[i].y = static_cast<int16_t>(polylinePoints_[i].y + dy);
  }
  translateRidges(dx, dy);
  cropToRectangle(limits_.maxWidth / 2, limits_.maxHeight / 2, limits_.maxWidth / 2,
                  limits_.maxHeight / 2);
}

void OvTemplate::translateRidges(int dx, int dy) {
  auto move = [dx, dy](int16_t& x, int16_t& y) {
    x = static_cast<int16_t>(x + dx);
    y = static_cast<int16_t>(y + dy);
  };
  if (tracedRidges_) {
    for (TemplateRidge& ridge : *tracedRidges_) {
      for (int i = 0; i < ridge.pointCount(); ++i) {
        RidgePoint* p = ridge.pointAt(i);
        move(p->x, p->y);
        // The side positions are absolute coordinates like the point itself, so they must move
        // with it.
        move(p->sideA.x, p->sideA.y);
        move(p->sideB.x, p->sideB.y);
      }
    }
  }
  if (ridgeLines_) {
    for (RidgeLine& line : *ridgeLines_) {
      for (int i = 0; i < line.count(); ++i) move(line.point(i).x, line.point(i).y);
    }
  }
}

namespace {

// Turns a minutia about the frame centre with the platform's whole-degree tables.
void rotate_minutia(TemplateMinutia& m, int16_t degrees, int cx, int cy,
                    OvMaquinaVirtualBase& platform) {
  // One correction is enough for angles of 0 to 359 and turns of less than 360 degrees: 10 turned
  // by 30 gives -20, stored as 340.
  int angle = m.angle - degrees;
  if (angle < 0) {
    angle += 360;
  } else if (angle >= 360) {
    angle -= 360;
  }
  m.angle = static_cast<int16_t>(angle);
  const double c = platform.cosseno(degrees);
  const double s = platform.seno(degrees);
  // Both offsets are saved before m.x is overwritten, because the new y depends on the old x as
  // well. An offset of (100, 0) with cosine 0 and sine 1 becomes (0, 100).
  const double u = m.x - cx;
  const double v = m.y - cy;
  m.x = static_cast<int16_t>(cx + roundHalfTowardZero(c * u - s * v));
  m.y = static_cast<int16_t>(cy + roundHalfTowardZero(s * u + c * v));
}

}  // namespace

void OvTemplate::rotate(int16_t degrees, OvMaquinaVirtualBase& platform) {
  const int cx = limits_.maxWidth / 2;
  const int cy = limits_.maxHeight / 2;
  for (int i = 0; i < minutiaCount_; ++i) rotate_minutia(minutiae_[i], degrees, cx, cy, platform);
  for (int e = 0; e < edgeCount_; ++e) {
    TemplateEdge& g = edges_[e];
    int angle = g.angle - degrees;
    // Edge directions cover only half a turn, so a wrap by 180 reverses the edge and its ends swap
    // to match: 10 turned by 30 gives -20, stored as 160 with a and b exchanged. A single
    // correction covers turns of up to 180 degrees either way.
    if (angle < 0) {
      angle += 180;
      std::swap(g.a, g.b);
    } else if (angle >= 180) {
      angle -= 180;
      std::swap(g.a, g.b);
    }
    g.angle = static_cast<int16_t>(angle);
  }
  cropToRectangle(cx, cy, cx, cy);
}

// Changes the caller's m even when the result is -1. The far bounds are exclusive here, so x equal
// to maxWidth is refused although cropToRectangle can keep it.
int OvTemplate::addRotatedMinutia(TemplateMinutia& m, int16_t degrees,
                                  OvMaquinaVirtualBase& platform) {
  rotate_minutia(m, degrees, limits_.maxWidth / 2, limits_.maxHeight / 2, platform);
  if (m.x < 0 || m.x >= limits_.maxWidth || m.y < 0 || m.y >= limits_.maxHeight) return -1;
  return addUniqueMinutia(m);
}

// Stops at the first fault and reports its code with the offending value; on success neither
// output is written. The order of the tests decides which fault is named when a record has
// several.
bool OvTemplate::validate(int* code, int16_t* value) const {
  auto fault = [code, value](int c, int v) {
    *code = c;
    *value = static_cast<int16_t>(v);
    return false;
  };
  for (int i = 0; i < minutiaCount_; ++i) {
    const TemplateMinutia& m = minutiae_[i];
    if (m.angle < 0 || m.angle > 359) return fault(2, m.angle);
    if (m.x < 0 || m.x > limits_.maxWidth) return fault(0, m.x);
    if (m.y < 0 || m.y > limits_.maxHeight) return fault(1, m.y);
  }
  const float w = static_cast<float>(limits_.maxWidth);
  const float h = static_cast<float>(limits_.maxHeight);
  // No two points in the frame lie further apart than its diagonal: 300 by 400 allows lengths up
  // to 500.
  const int diagonal = static_cast<int>(std::sqrt(w * w + h * h));
  for (int e = 0; e < edgeCount_; ++e) {
    const TemplateEdge& g = edges_[e];
    if (g.length < 0 || g.length > diagonal) return fault(6, g.length);
    if (g.angle < 0 || g.angle > 179) return fault(5, g.angle);
    // The ends are unsigned, so only the upper bound needs a test. In a template without minutiae
    // the bound is -1 and every edge fails.
    if (g.b > minutiaCount_ - 1) return fault(4, g.b);
    if (g.a > minutiaCount_ - 1) return fault(3, g.a);
  }
  return true;
}

bool OvTemplate::isValid() const {
  int code = 0;
  int16_t value = 0;
  return validate(&code, &value);
}
