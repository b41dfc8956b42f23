#pragma once
// Internal stages of the detector that work on the binary image: contour
// tracing, minutia detection, false-minutia removal, ridge crossings and
// minutia reliability. The binary image holds 0 on ridges and 255 elsewhere.
#include <cstdint>
#include <vector>

#include "extraction/lfs/lfs.h"
#include "extraction/lfs/lfs_stages.h"

namespace lfs {

constexpr std::uint8_t kRidgePixel = 0;
constexpr std::uint8_t kValleyPixel = 255;

// A binary image the stages read and edit in place.
struct BinaryView {
  std::uint8_t* pixels;
  int width;
  int height;

  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::uint8_t at(int x, int y) const { return pixels[static_cast<long>(y) * width + x]; }
  void set(int x, int y, std::uint8_t v) { pixels[static_cast<long>(y) * width + x] = v; }
};

// Map lookups by pixel (block (x / blocksize, y / blocksize)); outside the
// map the direction is -1 and there is no curvature flag.
int block_direction_at(const ImageMaps& maps, int blocksize, int x, int y);
bool block_high_curve_at(const ImageMaps& maps, int blocksize, int x, int y);
// The block flow at pixel (x, y): the doubled-angle bilinear blend of the
// valid directions of the four block centres around it, or -1 where the
// pixel's own block has none.
int flow_direction_at(const ImageMaps& maps, int blocksize, int x, int y, int numDirections);
// Blocks with a direction among the 8 neighbours of block (bx, by).
int valid_block_neighbours(const ImageMaps& maps, int bx, int by);

// A minutia while the detector works on it.
struct Candidate {
  int x, y;        // feature pixel
  int ex, ey;      // neighbouring pixel of the other colour
  int direction;   // 0 .. 2 * num_directions - 1, 0 up, clockwise on screen
  int type;        // RIDGE_ENDING (1) or BIFURCATION (0)
  int appearing;
  int featureId;
};

// ---- contours -------------------------------------------------------------

struct ContourPoint {
  int x, y;    // feature-coloured pixel on the boundary
  int ex, ey;  // its neighbour of the other colour
};

enum class ContourEnd {
  Open,     // the requested steps were taken
  Loop,     // the boundary came back to its start first
  Border,   // the trace needed a pixel outside the image
};

enum class Turn { Clockwise, CounterClockwise };

// Follows the boundary of the region that holds (fx, fy) for at most
// `maxSteps` steps, starting between (fx, fy) and its 8-neighbour (ex, ey) of
// the other colour. `points` gets the pixels after the start, in order; for a
// loop, each boundary pixel once, the start last.
ContourEnd trace_contour(std::vector<ContourPoint>& points, const BinaryView& image, int fx, int fy,
                         int ex, int ey, int maxSteps, Turn turn);

// Length of the closed boundary through (fx, fy), or -1 when it is longer
// than `maxSteps` or touches the image border.
int loop_length(const BinaryView& image, int fx, int fy, int ex, int ey, int maxSteps);

// Recolours the region of (x, y) when it lies within the box and holds at
// most `maxPixels` pixels; returns whether it did.
bool fill_enclosed_region(BinaryView& image, int x, int y, int minX, int minY, int maxX, int maxY,
                          int maxPixels);
// Recolours the region of (x, y) that the closed contour `loop` bounds.
void fill_loop_region(BinaryView& image, int x, int y, const std::vector<ContourPoint>& loop);

// ---- detection and removal --------------------------------------------------

// Finds minutia candidates by pixel-pair patterns in both scan orientations and
// gives each its direction; removes small loops it meets on the way.
void detect_minutiae_V2(std::vector<Candidate>& minutiae, BinaryView& image, const ImageMaps& maps,
                        const LFSPARMS& params);

// The false-minutia removal steps in their fixed order. Edits the image where
// a step fills islands, lakes and holes.
void remove_false_minutia_V2(std::vector<Candidate>& minutiae, BinaryView& image,
                             const ImageMaps& maps, const LFSPARMS& params);

// Each removal step on its own, so that tests can drive them one at a time.
void remove_islands_and_lakes(std::vector<Candidate>& m, BinaryView& image, const LFSPARMS& p);
void remove_holes(std::vector<Candidate>& m, BinaryView& image, const LFSPARMS& p);
void remove_pointing_invblock(std::vector<Candidate>& m, const BinaryView& image,
                              const ImageMaps& maps, const LFSPARMS& p);
void remove_near_invblock(std::vector<Candidate>& m, const BinaryView& image, const ImageMaps& maps,
                          const LFSPARMS& p);
void remove_or_adjust_side_minutiae(std::vector<Candidate>& m, const BinaryView& image, const LFSPARMS& p);
void remove_outline_endings(std::vector<Candidate>& m, const BinaryView& image, const LFSPARMS& p);
void remove_hooks(std::vector<Candidate>& m, const BinaryView& image, const LFSPARMS& p);
void remove_overlaps(std::vector<Candidate>& m, const BinaryView& image, const LFSPARMS& p);
void remove_malformations(std::vector<Candidate>& m, const BinaryView& image, const ImageMaps& maps,
                          const LFSPARMS& p);
void remove_pores(std::vector<Candidate>& m, const BinaryView& image, const ImageMaps& maps,
                  const LFSPARMS& p);
void remove_endings_running_out(std::vector<Candidate>& m, const BinaryView& image, const ImageMaps& maps,
                                const LFSPARMS& p);

// ---- geometry ---------------------------------------------------------------

// Minutia direction (0 .. 2n-1, 0 up, clockwise) of the vector (dx, dy), y down.
int vector_to_direction(double dx, double dy, int numDirections);
// Unit pointing vector of a minutia direction.
void direction_to_vector(int direction, int numDirections, double& dx, double& dy);
// Smallest distance between two minutia directions on the full circle.
int direction_distance(int a, int b, int numDirections);

// ---- the handed-out list -----------------------------------------------------

constexpr int kMaxMinutiae = 1 << 20;  // hard cap on the list's growth

// An empty malloc'd list with room for `alloc` records, or null.
MINUTIAE* alloc_minutiae(int alloc);
// Appends a malloc'd copy of the record, growing the list. 0, or
// kErrOutOfMemory (the list is unchanged).
int append_minutia(MINUTIAE* minutiae, const MINUTIA& record);

// 0 when the minutia stages can run with this record, else kErrBadParams.
int check_minutiae_parms(const LFSPARMS& params);

// The whole detector on an 8-bit image: maps, binary image (edited by the
// removal steps) and the surviving minutiae sorted by y, then x; when
// `normalised` is given, also the contrast-normalised image the maps were
// made from. 0, or a negative code.
int lfs_detect_minutiae_V2(std::vector<Candidate>& minutiae, ImageMaps& maps, std::vector<std::uint8_t>& bdata,
                           const unsigned char* idata, int iw, int ih, const LFSPARMS& params,
                           std::vector<std::uint8_t>* normalised = nullptr);

// Sets each minutia's reliability: 0.01 in a block of quality level 0, else
// the product of its ridge surround and its grey coherence, each scaled to 1
// at the level of an undisturbed ridge pattern (see below). `bdata` is the
// binary image, `idata` the normalised 8-bit image. 0, or a negative code.
int combined_minutia_quality(MINUTIAE* minutiae, const int* quality_map, int mw, int mh, int blocksize,
                             const unsigned char* bdata, const unsigned char* idata, int iw, int ih, int id,
                             double ppmm);

// ---- ridge counts -----------------------------------------------------------

// Fills nbrs / ridge_counts of each minutia with its nearest following
// neighbours (list sorted by y, then x). Returns 0 or a negative code.
int count_minutiae_ridges(MINUTIAE* minutiae, const unsigned char* bdata, int iw, int ih,
                          const LFSPARMS& params);

// ---- reliability ------------------------------------------------------------

// Ridges lie on every side of a real minutia. The ridge surround is the
// smallest ridge share of the binary image among the eight sectors of the
// ring from `inner` to `outer` pixels around (x, y), pixels off the image
// counting as valley. At the print's outline, beside a hole or at the image
// edge a sector is empty; inside ridges every sector holds about half ridge.
double ridge_surround(const unsigned char* bdata, int iw, int ih, int x, int y, int inner, int outer);
// The ring's pixels and each sector's size, found once for all the minutiae
// of an image.
class RidgeRing {
 public:
  static constexpr int kSectors = 8;
  RidgeRing(int inner, int outer);
  double surround(const unsigned char* bdata, int iw, int ih, int x, int y) const;

 private:
  struct Offset {
    int dx, dy, sector;
  };
  int outer_;
  std::vector<Offset> offsets_;  // row by row, as a scan of the square meets them
  int total_[kSectors] = {};
};
constexpr double kFullSurround = 0.25;  // half the share of an even pattern

// Ridges run one way, noise and blots have no direction. The grey coherence
// is |sum of squared gradients as doubled angles| / sum of their energies
// (0 none, 1 one direction) over the square of radius `radius` around (x, y).
double grey_coherence(const unsigned char* idata, int iw, int ih, int x, int y, int radius);
constexpr double kFullCoherence = 0.35;  // 99 % of uniform noise windows stay below 0.15

}  // namespace lfs

// Pixels of the straight line from (x1, y1) to (x2, y2), both included, in
// order (malloc'd lists). 0, or a negative code when allocation fails.
int line_points(int** ox_list, int** oy_list, int* onum, const int x1, const int y1, const int x2,
                const int y2);

// Advances *ix to the first i with pixel i = pix1 and pixel i + 1 = pix2 on
// the line; false (0) when there is none.
int find_transition(int* ix, const int pix1, const int pix2, const int* xlist, const int* ylist,
                    const int num, const unsigned char* bdata, const int iw, const int ih);

// 1 when the run from line index ridge_start to ridge_end is a real crossing: its two
// boundary contours, followed for max_ridge_steps steps, do not meet. 0 when
// they meet, negative on error.
int validate_ridge_crossing(const int ridge_start, const int ridge_end, const int* xlist, const int* ylist,
                            const int num, unsigned char* bdata, const int iw, const int ih,
                            const int max_ridge_steps);
