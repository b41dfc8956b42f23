/*
 * Finds neighbours of ridge points by probing a grid of point pointers, then prunes links that
 * stand out as too long. The grid is filled completely before the first point is linked, because a
 * probe sees only points already entered. Linking writes into the points, and the pruning reaches
 * them again through the same cells, so the grid has to stay filled between the two passes.
 */
#include "templates/RidgeSideLinks.h"

#include <algorithm>
#include <cmath>

#include "templates/GeometryMath.h"

namespace {

constexpr int kCells = RidgeSideLinker::kGridSide * RidgeSideLinker::kGridSide;
constexpr int kNearestProbe = 3;
constexpr int kFarthestProbe = 20;
constexpr int kWindow = 32;
constexpr int kWindowStep = 8;
constexpr double kLinkSlack = 5.0;

double side_length(const RidgePoint& p, const RidgeSide& side) {
  return std::hypot(static_cast<double>(p.x - side.x), static_cast<double>(p.y - side.y));
}

}  // namespace

RidgeSideLinker::RidgeSideLinker() : grid_(std::make_unique<RidgePoint*[]>(kCells)) {}

void RidgeSideLinker::clearGrid() { std::fill(grid_.get(), grid_.get() + kCells, nullptr); }

RidgePoint* RidgeSideLinker::ridgePointGrid(int x, int y) const {
  if (x < 0 || y < 0 || x >= kGridSide || y >= kGridSide) return nullptr;
  return grid_[static_cast<size_t>(y) * kGridSide + x];
}

void RidgeSideLinker::linkRidgeSides(std::vector<TemplateRidge>& ridges) {
  clearGrid();
  std::vector<RidgePoint*> entered;
  for (TemplateRidge& ridge : ridges)
    for (int i = 0; i + 1 < ridge.pointCount(); ++i) {
      RidgePoint* p = ridge.pointAt(i);
      if (p->x < 0 || p->y < 0 || p->x >= kGridSide || p->y >= kGridSide) continue;
      // Of two points on one pixel the later takes the cell; both still get links, but probes and
      // the length filter meet only the one in the cell.
      grid_[static_cast<size_t>(p->y) * kGridSide + p->x] = p;
      entered.push_back(p);
    }
  for (RidgePoint* p : entered) linkPointSides(*p);
  filterSideLinks();
}

void RidgeSideLinker::linkPointSides(RidgePoint& point) const {
  if (point.sideASet || point.sideBSet) return;
  const double theta = point.direction * kPi / 180.0;
  // Unit normal of the direction: 0 degrees gives (0, 1), so sense 1 looks for side A toward
  // larger y; 90 degrees gives (-1, 0), toward smaller x.
  const double nx = -std::sin(theta), ny = std::cos(theta);
  constexpr int kLook[][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const int sense : {1, -1}) {
    const RidgePoint* hit = nullptr;
    for (int k = kNearestProbe; k <= kFarthestProbe && !hit; ++k) {
      const int x = roundHalfTowardZero(point.x + sense * k * nx);
      const int y = roundHalfTowardZero(point.y + sense * k * ny);
      for (const auto& d : kLook) {
        const RidgePoint* cell = ridgePointGrid(x + d[0], y + d[1]);
        if (cell && cell->ridgeId != point.ridgeId) {
          hit = cell;
          break;
        }
      }
    }
    if (hit) point.setSide(*hit, sense == 1);
  }
}

void RidgeSideLinker::filterSideLinks() {
  for (int y0 = 0; y0 + kWindow <= kGridSide; y0 += kWindowStep)
    for (int x0 = 0; x0 + kWindow <= kGridSide; x0 += kWindowStep)
      while (filterWindow(x0, y0)) {
      }
}

bool RidgeSideLinker::filterWindow(int x0, int y0) {
  // Index 0 is side A, 1 side B; an unset side has length 0.
  auto length = [](const RidgePoint& p, int s) {
    return (s == 0 ? p.sideASet : p.sideBSet) ? side_length(p, s == 0 ? p.sideA : p.sideB) : 0.0;
  };
  auto each_point = [&](auto visit) {
    for (int y = y0; y < y0 + kWindow; ++y)
      for (int x = x0; x < x0 + kWindow; ++x)
        if (RidgePoint* p = grid_[static_cast<size_t>(y) * kGridSide + x]) visit(*p);
  };
  double sum[2] = {0, 0};
  int count[2] = {0, 0};
  each_point([&](const RidgePoint& p) {
    for (int s = 0; s < 2; ++s)
      if (const double l = length(p, s); l > 0) {
        sum[s] += l;
        ++count[s];
      }
  });
  // The means stay fixed during this pass. Lengths 4, 4, 4 and 20 have mean 8 and limit 13, so 20
  // goes; the next pass has mean 4 and limit 9 and clears nothing.
  bool changed = false;
  each_point([&](RidgePoint& p) {
    for (int s = 0; s < 2; ++s)
      if (count[s] > 0 && length(p, s) > sum[s] / count[s] + kLinkSlack) {
        p.clearSide(s == 0);
        changed = true;
      }
  });
  // A true result has cleared at least one link, so the caller's repeat loop ends.
  return changed;
}
