// Polylines from traced ridges, and ridge lines from polylines.
#include <utility>
#include <vector>

#include "templates/OvTemplate.h"

void OvTemplate::buildPolylines() {
  std::vector<PolylinePoint> points;
  std::vector<PolylineRange> ranges;
  if (tracedRidges_) {
    for (const TemplateRidge& ridge : *tracedRidges_) {
      if (static_cast<int>(ranges.size()) >= kPolylineCapacity ||
          static_cast<int>(points.size()) >= kPolylinePointCapacity)
        break;
      PolylineRange range;
      range.first = static_cast<int16_t>(points.size());
      for (const RidgeVertex& v : ridge.simplify()) {
        if (static_cast<int>(points.size()) >= kPolylinePointCapacity) break;
        points.push_back({static_cast<int16_t>(v.x), static_cast<int16_t>(v.y)});
      }
      range.last = static_cast<int16_t>(points.size() - 1);
      ranges.push_back(range);
    }
  }
  // Within the capacities and ranges, so always accepted.
  setPolylines(points.data(), static_cast<int>(points.size()), ranges.data(), static_cast<int>(ranges.size()));
}

void OvTemplate::buildRidgeLines() {
  if (ridgeLines_) return;
  std::vector<RidgeLine> lines(static_cast<size_t>(polylineCount_));
  int room = kRidgeLinePointBudget;
  for (int i = 0; i < polylineCount_; ++i) {
    lines[i].id = i + 1;
    lines[i].drawPolyline(polylinePoints_.get(), polylineRanges_[i].first, polylineRanges_[i].last, room);
    room -= lines[i].count();
  }
  setRidgeLines(std::move(lines));
  // A minutia with a ridge flag sits at its line's last point (0 names the
  // first point, a ridge line of 0 no line).
  for (int i = 0; i < minutiaCount_; ++i) {
    TemplateMinutia& m = minutiae_[i];
    if (m.ridgeFlag != 0 && m.ridgeLine >= 1 && m.ridgeLine <= ridgeLineCount())
      m.ridgeFlag = static_cast<int16_t>(ridgeLine(m.ridgeLine - 1).count() - 1);
  }
  ridgeLinesPrepared_ = 0;
}
