#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "extraction/OvMatrix.h"
#include "templates/OvTemplate.h"
#include "templates/TemplateRidge.h"

// Follows the ridges of a print across the detector's binary image (0 on
// ridges, 255 elsewhere): marks ridge-centre pixels along rows where the
// block direction runs steeply and along columns where it runs flat, chains
// neighbouring centres into ridges, and stores every chain of at least 3
// points in a ridge list. linkMinutiae then ties each minutia at the end of a
// long ridge to that ridge. Made for one extraction.
//
// Block directions are the detector's: 0..31 in steps of 5.625 degrees
// clockwise from vertical, -1 where none; the direction ranges below assume
// 32 directions. Positions are (column, row), rows growing downwards.
class OvRidgeTracer {
 public:
  // Centre grid values: no centre, a centre not yet in a chain; a centre in a
  // chain holds its ridge number (1, 2, ...).
  static constexpr int kNoCentre = 255;
  static constexpr int kFreeCentre = 0;
  // Pixel direction of a pixel whose block has none.
  static constexpr int kNoDirection = 255;
  static constexpr int kMinRidgePoints = 3;
  // Chains stop at the working ridge's reservation; ridge numbers are 16-bit.
  static constexpr int kMaxChainPoints = TemplateRidge::kReservedPoints;
  static constexpr int kMaxRidgeNumber = 32767;
  static constexpr int kReservedRidges = 9999;
  // Grey contrast a centre needs against the tops on both sides.
  static constexpr int kCentreContrast = 30;

  // frameWidth x frameHeight is the template frame, imageWidth x imageHeight
  // the working image; ridges receives the traced ridges.
  OvRidgeTracer(int frameWidth, int frameHeight, std::vector<TemplateRidge>& ridges, int imageWidth,
                int imageHeight, int numDirections);
  // The frame is the image; 32 directions.
  OvRidgeTracer(int width, int height, std::vector<TemplateRidge>& ridges);
  ~OvRidgeTracer();
  OvRidgeTracer(const OvRidgeTracer&) = delete;
  OvRidgeTracer& operator=(const OvRidgeTracer&) = delete;

  // Appends the ridges traced on the binary image (width x height, the
  // working image's size; any other traces nothing) with the block direction
  // map (mapWidth x mapHeight blocks of 8 x 8 pixels) to the ridge list;
  // ridge numbers count from 1. Returns 1.
  int trace(const unsigned char* binary, const int* directionMap, int width, int height, int mapWidth,
            int mapHeight);

  // For each minutia: ridge line 0 unless a ridge of at least 10 points has
  // an end within 4 pixels on both axes; then that ridge's number and the
  // end point's index (a later ridge overwrites an earlier one). At exactly
  // three such ends (a bifurcation's three branches), the minutia takes the
  // branch that is not one of the two closest together, by the inner point
  // 8 points from its end, and that inner point's index.
  void linkMinutiae(OvTemplate& tpl) const;

  // Steps of trace, each usable on its own.

  // The low byte of the direction of each pixel's 8 x 8 block; kNoDirection
  // for blocks without one or beyond the map.
  static OvMatrix expandDirectionMap(const int* directionMap, int mapWidth, int mapHeight, int width,
                                     int height);
  // Candidate centres of one line of grey values (count values, `stride`
  // apart): from each top, down a slope, across a flat bottom and up to the
  // next top; the middle of the bottom (the left or upper of two) when it
  // lies more than kCentreContrast below both tops. On the binary image: the
  // middle pixel of every run of ridge pixels with background on both sides;
  // runs touching either end of the line are never marked.
  static void findLineCentres(const unsigned char* values, int count, std::ptrdiff_t stride,
                              std::vector<int>& centres);
  enum class ScanMode { kRows, kColumns };
  // Marks the centres of every row (kRows: kept where the pixel direction is
  // within 45 degrees of vertical, 0..7 or 25..31) or of every column, from
  // the rightmost, each from the top (kColumns: kept for 8..24), with
  // kFreeCentre.
  static void scanRidgeCentres(const unsigned char* binary, const OvMatrix& directions, OvIntMatrix& centres,
                               ScanMode mode);
  // Walks the centre grid row by row, each from the left, and starts a chain
  // at every free centre that has no free centre on its left (left, lower
  // left, below, upper left) or none on its right (lower right, right,
  // upper right). A chain grows from its last point: to a free neighbour
  // (findNeighbourCentre); else along the ridge one step on (the point
  // halfway and the centre found), else two or three steps on
  // (findGuidedCentre). Chains of kMinRidgePoints or more are stored;
  // a shorter chain's start becomes kNoCentre and its other cells stay taken.
  void chainRidges(OvIntMatrix& centres, const OvMatrix& directions);
  // The first free centre among the neighbours of (x, y) in the order upper
  // left, left, lower left, upper right, right, lower right, above, below.
  static bool findNeighbourCentre(const OvIntMatrix& centres, int x, int y, int* foundX, int* foundY);
  // Searches `step` steps on from (x, y) along the ridge: the step follows
  // the pixel direction at (x, y), in the sense of the heading from the
  // ridge's third last point (the sectors split at the perpendicular of the
  // ridge axis); around the target the first free centre, row by row from
  // the upper left, whose direction differs by less than 8 (either way
  // round). Fails on a ridge of fewer than 3 points or without a direction.
  bool findGuidedCentre(const OvIntMatrix& centres, const OvMatrix& directions, int x, int y, int step,
                        const TemplateRidge& ridge, int* foundX, int* foundY) const;
  // Takes (x, y) into the chain: the grid cell gets the ridge number and the
  // ridge a point with the pixel's direction in whole degrees 0..179 from the
  // x axis towards the rows (none, so the last point's, where the pixel has
  // no direction).
  void addRidgePoint(OvIntMatrix& centres, TemplateRidge& ridge, int x, int y, int ridgeNumber,
                     const OvMatrix& directions) const;
  // Whether (x, y) has a free centre on its left (left, lower left, below,
  // upper left) and one on its right (lower right, right, upper right);
  // cells outside the grid are not free.
  static bool hasCentresOnBothSides(const OvIntMatrix& centres, int x, int y);

  // Side links found by following each point's perpendicular; the library's
  // paths do not call them. findNeighbourRidges stamps every point into the
  // frame grid (stampRidgeGrid), then for every ridge of more than 10 points
  // walks, from each point, the pixels out to 7 tangent lengths (the tangent
  // running to the point 5 on, or from 5 back near the end) along each
  // perpendicular (linePoints) and records the first point of another ridge
  // beside the walk (findSideRidge) as the point's side A (one
  // perpendicular) or B, unless that side is set (setPointSide).
  void findNeighbourRidges();
  void stampRidgeGrid();
  // The pixels of the Bresenham line from (x0, y0) to (x1, y1), both ends
  // included.
  static std::vector<PackedPos> linePoints(int x0, int y0, int x1, int y1);
  // The stamp (ridge number in the high, point index in the low 16 bits) of
  // a ridge other than ownRidge beside (x, y): the three cells of its
  // column, then the three of its row; -1 when none.
  int32_t findSideRidge(int x, int y, int ownRidge) const;
  static void setPointSide(RidgePoint& point, const RidgePoint& other, bool onSideA);

 private:
  int pointDirection(int pixelDirection) const;

  std::vector<TemplateRidge>& ridges_;
  int numDirections_;
  // Stamps of findNeighbourRidges, frame-sized, -1 where no point lies;
  // made on first use.
  std::unique_ptr<OvIntMatrix> grid_;
  int imageWidth_;
  int imageHeight_;
  int frameWidth_;
  int frameHeight_;
  TemplateRidge working_;
};
