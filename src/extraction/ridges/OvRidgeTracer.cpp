#include "extraction/ridges/OvRidgeTracer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "templates/GeometryMath.h"

namespace {

constexpr int kBlockSide = 8;
constexpr int kDefaultDirections = 32;
constexpr float kSingleDegreesPerRadian = 180.0f / static_cast<float>(kPi);
// Steps of the guided search, (column, row): east, south-east, south,
// south-west, west, north-west, north, north-east.
constexpr int kRidgeDirectionSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
enum Step { kEast, kSouthEast, kSouth, kSouthWest, kWest, kNorthWest, kNorth, kNorthEast };
// A minutia is tied to a ridge end within this many pixels (exclusive) on
// both axes, on ridges of at least kLinkedRidgePoints points.
constexpr int kEndReach = 5;
constexpr int kLinkedRidgePoints = 10;
constexpr int kInnerOffset = 8;
// findNeighbourRidges: ridges of more than this many points, tangents over
// kTangentSpan points, walks out to kWalkTangents tangent lengths.
constexpr int kSidedRidgePoints = 10;
constexpr int kTangentSpan = 5;
constexpr int kWalkTangents = 7;

bool is_free(const OvIntMatrix& centres, int x, int y) {
  return centres.contains(x, y) && centres.at(x, y) == OvRidgeTracer::kFreeCentre;
}

// Directions differ by less than 8 of 32 steps, either way round.
bool directions_agree(int d, int e) {
  const int gap = std::abs(d - e);
  return gap < 8 || gap > 24;
}

// The step along a ridge whose pixel direction is d (0..32), in the sense of
// the heading h (degrees in (-180, 180], rows downwards). Each axis's two
// senses split at its perpendicular, so a chain never turns back onto itself.
int guided_step(int d, int h) {
  if (d >= 4 && d <= 11) return h > -135 && h <= 45 ? kNorthEast : kSouthWest;  // "/"
  if (d >= 12 && d <= 19) return std::abs(h) <= 90 ? kEast : kWest;              // flat
  if (d >= 20 && d <= 27) return h > -45 && h <= 135 ? kSouthEast : kNorthWest;  // "\"
  return h <= 0 ? kNorth : kSouth;                                               // steep
}

float distance(const RidgePoint& p, const RidgePoint& q) {
  const float dx = static_cast<float>(p.x - q.x), dy = static_cast<float>(p.y - q.y);
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

OvRidgeTracer::OvRidgeTracer(int frameWidth, int frameHeight, std::vector<TemplateRidge>& ridges, int imageWidth,
                             int imageHeight, int numDirections)
    : ridges_(ridges),
      numDirections_(numDirections > 0 ? numDirections : kDefaultDirections),
      imageWidth_(imageWidth),
      imageHeight_(imageHeight),
      frameWidth_(frameWidth),
      frameHeight_(frameHeight) {}

OvRidgeTracer::OvRidgeTracer(int width, int height, std::vector<TemplateRidge>& ridges)
    : OvRidgeTracer(width, height, ridges, width, height, kDefaultDirections) {}

OvRidgeTracer::~OvRidgeTracer() = default;

int OvRidgeTracer::trace(const unsigned char* binary, const int* directionMap, int width, int height,
                         int mapWidth, int mapHeight) {
  ridges_.reserve(kReservedRidges);
  // The binary image is the working image the tracer was made for.
  if (!binary || !directionMap || width != imageWidth_ || height != imageHeight_ || width <= 0 || height <= 0 ||
      mapWidth <= 0 || mapHeight <= 0)
    return 1;
  const OvMatrix directions = expandDirectionMap(directionMap, mapWidth, mapHeight, width, height);
  OvIntMatrix centres(width, height, kNoCentre);
  scanRidgeCentres(binary, directions, centres, ScanMode::kRows);
  scanRidgeCentres(binary, directions, centres, ScanMode::kColumns);
  chainRidges(centres, directions);
  return 1;
}

OvMatrix OvRidgeTracer::expandDirectionMap(const int* directionMap, int mapWidth, int mapHeight, int width,
                                           int height) {
  OvMatrix directions(width, height, kNoDirection);
  for (int y = 0; y < height && y / kBlockSide < mapHeight; ++y) {
    const int* blocks = directionMap + static_cast<size_t>(y / kBlockSide) * mapWidth;
    uint8_t* row = directions.row(y);
    for (int x = 0; x < width && x / kBlockSide < mapWidth; ++x)
      row[x] = static_cast<uint8_t>(blocks[x / kBlockSide] & 0xFF);
  }
  return directions;
}

void OvRidgeTracer::findLineCentres(const unsigned char* values, int count, std::ptrdiff_t stride,
                                    std::vector<int>& centres) {
  centres.clear();
  auto v = [values, stride](int i) { return static_cast<int>(values[i * stride]); };
  for (int k = 0; k < count - 1;) {
    const int top = v(k);
    while (k < count - 1 && v(k + 1) < v(k)) ++k;
    int l = k;
    while (l < count - 1 && v(l + 1) == v(l)) ++l;
    int j = l;
    while (j < count - 1 && v(j + 1) >= v(j)) ++j;
    const int m = (k + l) / 2;
    if (std::abs(top - v(m)) > kCentreContrast && std::abs(v(j) - v(m)) > kCentreContrast) centres.push_back(m);
    k = j;
  }
}

void OvRidgeTracer::scanRidgeCentres(const unsigned char* binary, const OvMatrix& directions,
                                     OvIntMatrix& centres, ScanMode mode) {
  const int width = centres.width(), height = centres.height();
  std::vector<int> found;
  if (mode == ScanMode::kRows) {
    for (int y = 0; y < height; ++y) {
      findLineCentres(binary + static_cast<size_t>(y) * width, width, 1, found);
      for (int x : found) {
        const int d = directions.at(x, y);
        if (d <= 7 || (d >= 25 && d <= 31)) centres.at(x, y) = kFreeCentre;
      }
    }
  } else {
    for (int x = width - 1; x >= 0; --x) {
      findLineCentres(binary + x, height, width, found);
      for (int y : found) {
        const int d = directions.at(x, y);
        if (d >= 8 && d <= 24) centres.at(x, y) = kFreeCentre;
      }
    }
  }
}

bool OvRidgeTracer::hasCentresOnBothSides(const OvIntMatrix& centres, int x, int y) {
  const bool left = is_free(centres, x - 1, y) || is_free(centres, x - 1, y + 1) || is_free(centres, x, y + 1) ||
                    is_free(centres, x - 1, y - 1);
  const bool right = is_free(centres, x + 1, y + 1) || is_free(centres, x + 1, y) || is_free(centres, x + 1, y - 1);
  return left && right;
}

void OvRidgeTracer::chainRidges(OvIntMatrix& centres, const OvMatrix& directions) {
  int ridgeNumber = 1;
  for (int y = 0; y < centres.height(); ++y) {
    for (int x = 0; x < centres.width(); ++x) {
      if (centres.at(x, y) != kFreeCentre || hasCentresOnBothSides(centres, x, y)) continue;
      if (ridgeNumber > kMaxRidgeNumber) return;
      working_.clearPoints();
      working_.ridgeId = static_cast<int16_t>(ridgeNumber);
      addRidgePoint(centres, working_, x, y, ridgeNumber, directions);
      int cx = x, cy = y;
      // Each step adds at most two points.
      while (working_.pointCount() <= kMaxChainPoints - 2) {
        int fx = 0, fy = 0;
        if (findNeighbourCentre(centres, cx, cy, &fx, &fy)) {
          addRidgePoint(centres, working_, fx, fy, ridgeNumber, directions);
        } else if (findGuidedCentre(centres, directions, cx, cy, 1, working_, &fx, &fy)) {
          addRidgePoint(centres, working_, (cx + fx) / 2, (cy + fy) / 2, ridgeNumber, directions);
          addRidgePoint(centres, working_, fx, fy, ridgeNumber, directions);
        } else if (findGuidedCentre(centres, directions, cx, cy, 2, working_, &fx, &fy) ||
                   findGuidedCentre(centres, directions, cx, cy, 3, working_, &fx, &fy)) {
          addRidgePoint(centres, working_, fx, fy, ridgeNumber, directions);
        } else {
          break;
        }
        cx = fx;
        cy = fy;
      }
      if (working_.pointCount() >= kMinRidgePoints) {
        ridges_.push_back(working_);
        ++ridgeNumber;
      } else {
        centres.at(x, y) = kNoCentre;
      }
    }
  }
}

bool OvRidgeTracer::findNeighbourCentre(const OvIntMatrix& centres, int x, int y, int* foundX, int* foundY) {
  // Left column, right column, then the rest of the rows above and below.
  constexpr int kOrder[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}, {0, -1}, {0, 1}};
  for (const auto& d : kOrder) {
    if (is_free(centres, x + d[0], y + d[1])) {
      *foundX = x + d[0];
      *foundY = y + d[1];
      return true;
    }
  }
  return false;
}

bool OvRidgeTracer::findGuidedCentre(const OvIntMatrix& centres, const OvMatrix& directions, int x, int y,
                                     int step, const TemplateRidge& ridge, int* foundX, int* foundY) const {
  const int n = ridge.pointCount();
  if (n < 3 || !directions.contains(x, y)) return false;
  const RidgePoint& back = *ridge.pointAt(n - 3);
  const int heading = static_cast<int>(
      std::atan2(static_cast<float>(y - back.y), static_cast<float>(x - back.x)) * kSingleDegreesPerRadian);
  const int d = directions.at(x, y);
  if (d > 32) return false;
  const int* s = kRidgeDirectionSteps[guided_step(d, heading)];
  const int tx = x + step * s[0], ty = y + step * s[1];
  for (int cy = ty - 1; cy <= ty + 1; ++cy)
    for (int cx = tx - 1; cx <= tx + 1; ++cx)
      if (is_free(centres, cx, cy) && directions_agree(d, directions.at(cx, cy))) {
        *foundX = cx;
        *foundY = cy;
        return true;
      }
  return false;
}

int OvRidgeTracer::pointDirection(int pixelDirection) const {
  if (pixelDirection >= numDirections_) return -1;
  int t = static_cast<int>(180.0 / numDirections_ * pixelDirection + 90.0);
  if (t >= 180) t -= 180;
  return t;
}

void OvRidgeTracer::addRidgePoint(OvIntMatrix& centres, TemplateRidge& ridge, int x, int y, int ridgeNumber,
                                  const OvMatrix& directions) const {
  centres.at(x, y) = ridgeNumber;
  RidgePoint p;
  p.x = static_cast<int16_t>(x);
  p.y = static_cast<int16_t>(y);
  p.ridgeId = static_cast<int16_t>(ridgeNumber);
  p.direction = static_cast<int16_t>(pointDirection(directions.at(x, y)));
  ridge.addPoint(p);
}

void OvRidgeTracer::linkMinutiae(OvTemplate& tpl) const {
  struct End {
    const RidgePoint* inner;
    const RidgePoint* end;
  };
  std::vector<End> ends;  // of the current minutia; one buffer for them all
  for (int i = 0; i < tpl.minutiaCount(); ++i) {
    TemplateMinutia& m = tpl.minutia(i);
    m.ridgeLine = 0;
    ends.clear();
    auto near = [&m](const RidgePoint& p) { return std::abs(p.x - m.x) < kEndReach && std::abs(p.y - m.y) < kEndReach; };
    auto take = [&m, &ends](const RidgePoint& inner, const RidgePoint& end) {
      ends.push_back({&inner, &end});
      m.ridgeLine = end.ridgeId;
      m.ridgeFlag = end.pointIndex;
    };
    for (const TemplateRidge& ridge : ridges_) {
      const int n = ridge.pointCount();
      if (n < kLinkedRidgePoints) continue;
      if (near(*ridge.pointAt(0))) take(*ridge.pointAt(kInnerOffset), *ridge.pointAt(0));
      if (near(*ridge.pointAt(n - 1))) take(*ridge.pointAt(n - kInnerOffset), *ridge.pointAt(n - 1));
    }
    if (ends.size() != 3) continue;
    // The two branches whose inner points lie closest together; of those,
    // the one whose end lies farther from the third branch's end.
    const float d01 = distance(*ends[0].inner, *ends[1].inner);
    const float d02 = distance(*ends[0].inner, *ends[2].inner);
    const float d12 = distance(*ends[1].inner, *ends[2].inner);
    int a = 0, b = 1, c = 2;
    if (d12 <= d01 && d12 <= d02) {
      a = 1, b = 2, c = 0;
    } else if (d02 <= d01) {
      a = 0, b = 2, c = 1;
    }
    const RidgePoint& pick =
        distance(*ends[b].end, *ends[c].end) > distance(*ends[a].end, *ends[c].end) ? *ends[b].inner : *ends[a].inner;
    m.ridgeLine = pick.ridgeId;
    m.ridgeFlag = pick.pointIndex;
  }
}

void OvRidgeTracer::stampRidgeGrid() {
  if (!grid_) grid_ = std::make_unique<OvIntMatrix>(std::max(frameWidth_, 1), std::max(frameHeight_, 1), -1);
  for (const TemplateRidge& ridge : ridges_)
    for (int i = 0; i < ridge.pointCount(); ++i) {
      const RidgePoint& p = *ridge.pointAt(i);
      if (grid_->contains(p.x, p.y))
        grid_->at(p.x, p.y) = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(p.ridgeId)) << 16) |
                                                   static_cast<uint16_t>(p.pointIndex));
    }
}

std::vector<PackedPos> OvRidgeTracer::linePoints(int x0, int y0, int x1, int y1) {
  std::vector<PackedPos> points;
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  for (int error = dx + dy;;) {
    points.push_back(pack_pos(x0, y0));
    if (x0 == x1 && y0 == y1) return points;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

int32_t OvRidgeTracer::findSideRidge(int x, int y, int ownRidge) const {
  constexpr int kBeside[6][2] = {{0, -1}, {0, 0}, {0, 1}, {-1, 0}, {0, 0}, {1, 0}};
  for (const auto& d : kBeside) {
    const int cx = x + d[0], cy = y + d[1];
    if (!grid_->contains(cx, cy)) continue;
    const int32_t stamp = grid_->at(cx, cy);
    if (stamp != -1 && static_cast<int16_t>(static_cast<uint32_t>(stamp) >> 16) != ownRidge) return stamp;
  }
  return -1;
}

void OvRidgeTracer::setPointSide(RidgePoint& point, const RidgePoint& other, bool onSideA) {
  if (!(onSideA ? point.sideASet : point.sideBSet)) point.setSide(other, onSideA);
}

void OvRidgeTracer::findNeighbourRidges() {
  stampRidgeGrid();
  // Stamps name ridges by number; numbers need not follow the list order.
  std::vector<const TemplateRidge*> byNumber(kMaxRidgeNumber + 1, nullptr);
  for (const TemplateRidge& ridge : ridges_)
    if (ridge.ridgeId >= 0) byNumber[static_cast<size_t>(ridge.ridgeId)] = &ridge;
  for (TemplateRidge& ridge : ridges_) {
    const int n = ridge.pointCount();
    if (n <= kSidedRidgePoints) continue;
    for (int i = 0; i < n; ++i) {
      RidgePoint& p = *ridge.pointAt(i);
      const int from = i + kTangentSpan < n ? i : i - kTangentSpan;
      const RidgePoint& a = *ridge.pointAt(from);
      const RidgePoint& b = *ridge.pointAt(from + kTangentSpan);
      const int tx = b.x - a.x, ty = b.y - a.y;
      for (const bool onSideA : {true, false}) {
        const int sense = onSideA ? 1 : -1;
        const int ex = p.x - sense * kWalkTangents * ty, ey = p.y + sense * kWalkTangents * tx;
        for (PackedPos pixel : linePoints(p.x, p.y, ex, ey)) {
          const int32_t stamp = findSideRidge(packed_x(pixel), packed_y(pixel), ridge.ridgeId);
          if (stamp == -1) continue;
          const int number = static_cast<int16_t>(static_cast<uint32_t>(stamp) >> 16);
          const TemplateRidge* other = number >= 0 ? byNumber[static_cast<size_t>(number)] : nullptr;
          const RidgePoint* q = other ? other->pointAt(static_cast<int16_t>(stamp & 0xFFFF)) : nullptr;
          if (q) setPointSide(p, *q, onSideA);
          break;
        }
      }
    }
  }
}
