#pragma once
#include <memory>
#include <vector>

#include "templates/TemplateRidge.h"

// Ties every point of a set of traced ridges to the nearest point of the
// neighbouring ridge on each side (RidgePoint::sideA and sideB). The library's
// paths do not call it.
//
// The points are looked up in a grid of 640 x 640 cells, one per pixel of the
// area x, y in 0..639; points outside it are neither entered nor linked. The
// grid belongs to one linker, so linkers on different threads do not meet;
// its cells point into the ridges, which must not change while a linker works
// on them.
class RidgeSideLinker {
 public:
  static constexpr int kGridSide = 640;

  RidgeSideLinker();

  // Clears the grid, enters every point but the last of every ridge, links
  // the sides of each entered point (linkPointSides), then drops the links
  // that are long for their surroundings (filterSideLinks).
  void linkRidgeSides(std::vector<TemplateRidge>& ridges);

  // For a point with neither side set: probes 3 to 20 pixels out along the
  // perpendicular of its direction (whole degrees from the x axis toward the
  // rows, as the tracer gives them), first to one side, then to the other;
  // at each distance the probe's cell and its four neighbours are looked up.
  // The first point of another ridge found on the first side becomes side A,
  // on the other side B.
  void linkPointSides(RidgePoint& point) const;

  // Slides a window of 32 x 32 cells in steps of 8 over the grid; in each
  // window, until nothing changes, clears every side link longer than the
  // window's mean link length on that side (over the set links) by more
  // than 5 pixels.
  void filterSideLinks();

  // The point entered at (x, y), or null (also outside the grid).
  RidgePoint* ridgePointGrid(int x, int y) const;

 private:
  void clearGrid();
  // True when a link changed.
  bool filterWindow(int x0, int y0);

  std::unique_ptr<RidgePoint*[]> grid_;
};
