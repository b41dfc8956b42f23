// Cores and deltas of the last extraction, found on the detector's block
// direction map by the Poincare index and appended to the template.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "extraction/OvMatrix.h"
#include "extraction/OvModuleExtract.h"

namespace {

constexpr int kBlockSize = 8;          // pixels per side of a map block
constexpr double kDegreesPerDirection = 5.625;
constexpr int kNoDirection = 255;      // direction byte of a block without one
constexpr int kMinRingQuality = 30;    // of at most 16 levels of 4
constexpr int kMergeNothing = -1;      // a merge radius no distance is within

// The walk around a block (row, column offsets), from the block below left
// up its left side and clockwise on the screen, back to where it started.
constexpr int kWalk[9][2] = {{1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}};

// Most cores and deltas of each pattern class: arch, left loop, right loop,
// whorl, tented arch; every other class 3 and 3.
struct Caps {
  int cores;
  int deltas;
};
Caps caps_of(int patternClass) {
  switch (patternClass) {
    case kArch: return {1, 0};
    case kLeftLoop:
    case kRightLoop:
    case kTentedArch: return {1, 1};
    case kWhorl: return {2, 2};
    default: return {3, 3};
  }
}

// Block directions as angles 0..179, the detector's direction turned by a
// right angle; -1 where the map has none.
OvIntMatrix block_angles(const int* directionMap, int mapWidth, int mapHeight) {
  OvIntMatrix angles(mapWidth, mapHeight, -1);
  for (int y = 0; y < mapHeight; ++y)
    for (int x = 0; x < mapWidth; ++x) {
      const int d = directionMap[static_cast<size_t>(y) * mapWidth + x] & 0xFF;
      if (d != kNoDirection) angles.at(x, y) = static_cast<int>(d * kDegreesPerDirection + 90) % 180;
    }
  return angles;
}

// Regions of candidate blocks, centred and scored by the quality levels on
// the border of the 5 x 5 blocks around their centre; the kept ones in
// label order, at most kMaxSingularPoints.
int keep_regions(const OvMatrix& candidates, const OvMatrix& quality, int* xs, int* ys, int* q) {
  OvIntMatrix labels(0, 0);
  const int regions = label_components(candidates, labels);
  int kept = 0;
  for (int label = 2; label < 2 + regions && kept < OvModuleExtract::kMaxSingularPoints; ++label) {
    float cx = 0, cy = 0;
    if (!labels.centroidOf(label, &cx, &cy)) continue;
    const int ring = quality.ringSum(static_cast<int>(cx), static_cast<int>(cy), 2);
    if (ring < kMinRingQuality) continue;
    xs[kept] = static_cast<int>((cx + 0.5f) * kBlockSize);
    ys[kept] = static_cast<int>((cy + 0.5f) * kBlockSize);
    q[kept] = ring;
    ++kept;
  }
  return kept;
}

}  // namespace

// Each step's difference of directions is taken modulo 180 into (-90, 90],
// the turn between two undirected ridge directions. Folding a difference
// above 90 into 180 - d instead, after shifting the new direction by 180
// when the gap exceeds 90, gives the wrong sign once the gap exceeds 270:
// the walk 139, 176, 17, 165, 28, 61, 36, 79, 139 turns by 180 in all but
// sums to 244 that way.
int OvModuleExtract::poincareSum(const int (&walk)[9]) {
  if (walk[0] < 0) return 0;
  int sum = 0;
  for (int i = 1; i < 9; ++i) {
    if (walk[i] < 0) return 0;
    int d = walk[i] - walk[i - 1];
    while (d > 90) d -= 180;
    while (d <= -90) d += 180;
    sum += d;
  }
  return sum;
}

void OvModuleExtract::sortSingularPoints(int* x, int* y, int* quality, int count) {
  for (int pass = 0; pass + 1 < count; ++pass)
    for (int i = 0; i + 1 < count - pass; ++i)
      if (quality[i + 1] > quality[i]) {
        std::swap(x[i], x[i + 1]);
        std::swap(y[i], y[i + 1]);
        std::swap(quality[i], quality[i + 1]);
      }
}

bool OvModuleExtract::findSingularPoints(int* coreX, int* coreY, int* coreCount, int* deltaX, int* deltaY,
                                         int* deltaCount) const {
  *coreCount = *deltaCount = 0;
  const DetectorOutputs& d = detection_;
  const int w = d.mapWidth, h = d.mapHeight;
  if (!d.directionMap || !d.qualityMap || w < 3 || h < 3) return false;

  const OvIntMatrix angles = block_angles(d.directionMap.get(), w, h);
  OvMatrix cores(w, h), deltas(w, h), quality(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) quality.at(x, y) = static_cast<uint8_t>(d.qualityMap[static_cast<size_t>(y) * w + x]);
  for (int r = 1; r + 1 < h; ++r)
    for (int c = 1; c + 1 < w; ++c) {
      int walk[9];
      for (int i = 0; i < 9; ++i) walk[i] = angles.at(c + kWalk[i][1], r + kWalk[i][0]);
      const int sum = poincareSum(walk);
      if (sum == 180) cores.at(c, r) = 255;
      if (sum == -180) deltas.at(c, r) = 255;
    }

  int coreQuality[kMaxSingularPoints], deltaQuality[kMaxSingularPoints];
  *coreCount = keep_regions(cores, quality, coreX, coreY, coreQuality);
  sortSingularPoints(coreX, coreY, coreQuality, *coreCount);
  *deltaCount = keep_regions(deltas, quality, deltaX, deltaY, deltaQuality);
  sortSingularPoints(deltaX, deltaY, deltaQuality, *deltaCount);

  const Caps caps = caps_of(patternClass());
  *coreCount = std::min(*coreCount, caps.cores);
  *deltaCount = std::min(*deltaCount, caps.deltas);
  return *coreCount + *deltaCount > 0;
}

int OvModuleExtract::addSingularPoints() {
  int coreX[kMaxSingularPoints], coreY[kMaxSingularPoints], deltaX[kMaxSingularPoints], deltaY[kMaxSingularPoints];
  int cores = 0, deltas = 0;
  findSingularPoints(coreX, coreY, &cores, deltaX, deltaY, &deltas);
  // Appended as they are: a point never merges with a minutia near it.
  auto append = [this](const int* xs, const int* ys, int count, uint8_t type) {
    int added = 0;
    for (; added < count && minutiaCount() < limits().maxMinutiae; ++added) {
      TemplateMinutia m;
      m.x = static_cast<int16_t>(xs[added]);
      m.y = static_cast<int16_t>(ys[added]);
      m.type = type;
      m.angle = 0;
      m.ridgeLine = 0;
      m.ridgeFlag = 0;
      addMinutia(m, kMergeNothing);
    }
    return added;
  };
  append(coreX, coreY, cores, kCore);
  return append(deltaX, deltaY, deltas, kDelta);
}
