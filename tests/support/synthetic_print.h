#pragma once
// Seeded synthetic fingerprint-like images with their ground truth, for the
// detector and extraction tests.
//
// Conventions (the detector's):
// - Ridges are dark: grey = mean - amplitude * cos(phase), ridge centres at
//   phase 0 mod 2 pi; `ridge` marks the pixels whose grey is below the mean.
// - Angles of ridge axes are degrees clockwise from vertical on the screen
//   (y down): 0 vertical ridges, 45 "/", 90 horizontal, 135 "\".
// - blockDirection holds, per 8 x 8 block from (0, 0), the ridge axis at the
//   block centre in 32 steps of 5.625 degrees (0..31), or -1 where the block
//   centre lies outside the pattern.
// - Known minutiae: x, y in pixels; direction 0..63 in steps of 5.625
//   degrees clockwise from "up", pointing into the body of the line that ends
//   there (the ridge for an ending, the valley for a bifurcation); type 1
//   ridge ending, 0 bifurcation.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dactyra::test {

struct KnownMinutia {
  int x = 0;
  int y = 0;
  int direction = 0;  // 0..63
  int type = 1;       // 1 ridge ending, 0 bifurcation
};

// A singular point of a ridge-flow field: around a core the flow turns by
// +180 degrees, around a delta by -180. x, y in pixels, y down.
struct SingularPoint {
  double x = 0;
  double y = 0;
  bool core = true;
};

struct SyntheticPrint {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;      // grey, row by row
  std::vector<uint8_t> ridge;       // 1 on ridge (dark) pixels of the pattern
  std::vector<uint8_t> foreground;  // 1 where the pattern is drawn
  int mapWidth = 0;                 // ceil(width / 8)
  int mapHeight = 0;
  std::vector<int> blockDirection;  // -1 or 0..31
  std::vector<KnownMinutia> minutiae;
  std::vector<SingularPoint> singularPoints;  // those that made the flow, also outside the image

  unsigned char* data() { return pixels.data(); }
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool isRidge(int x, int y) const { return ridge[static_cast<size_t>(y) * width + x] != 0; }
  int direction(int bx, int by) const { return blockDirection[static_cast<size_t>(by) * mapWidth + bx]; }
};

struct PrintStyle {
  double period = 9.0;      // ridge period in pixels
  double amplitude = 60.0;  // grey swing either side of the mean
  double mean = 128.0;
  double phase = 0.0;       // radians added to the phase everywhere
  double noise = 0.0;       // standard deviation of added Gaussian noise
  uint32_t seed = 1;        // seeds the noise
};

// Straight parallel ridges at `ridgeDegrees`.
SyntheticPrint make_grating(int width, int height, double ridgeDegrees, const PrintStyle& style = {});

// Concentric circular ridges around (cx, cy); negative centre = image centre.
SyntheticPrint make_rings(int width, int height, const PrintStyle& style = {}, double cx = -1,
                          double cy = -1);

// One grey value everywhere; no pattern.
SyntheticPrint make_blank(int width, int height, uint8_t grey = 128);

// Uniform random grey 0..255; no pattern.
SyntheticPrint make_noise(int width, int height, uint32_t seed);

// Black and white squares of `cell` pixels; no pattern.
SyntheticPrint make_checkerboard(int width, int height, int cell);

// A grating on the left `patternWidth` columns, flat mean grey on the rest.
SyntheticPrint make_half_blank(int width, int height, double ridgeDegrees, int patternWidth,
                               const PrintStyle& style = {});

// Where a known minutia goes: `forward` puts the ending line on the side the
// ridge axis points to at `ridgeDegrees` ("up" for vertical ridges), else on
// the opposite side.
struct MinutiaPlacement {
  double x = 0;
  double y = 0;
  int type = 1;  // 1 ridge ending, 0 bifurcation
  bool forward = true;
};

// A grating at `ridgeDegrees` with one phase dislocation per placement, each
// giving exactly one ridge ending or bifurcation at (about) its place. Keep
// placements at least three periods apart and away from the border.
SyntheticPrint make_minutiae_print(int width, int height, double ridgeDegrees,
                                   const std::vector<MinutiaPlacement>& placements,
                                   const PrintStyle& style = {});

// A seeded print with `count` minutiae of random type and sense on a grid of
// cells of `spacing` pixels (at least 3 periods), as test material.
SyntheticPrint make_random_minutiae_print(int width, int height, double ridgeDegrees, int count,
                                          int spacing, uint32_t seed, const PrintStyle& style = {});

// 255 - grey: ridges and valleys swap, so endings become bifurcations at the
// same place with the same direction.
SyntheticPrint inverted(const SyntheticPrint& print);

// Renders any phase field (radians, ridge centres at 0 mod 2 pi) with its
// ground truth; `inside` limits the pattern (null = everywhere).
SyntheticPrint render_phase(int width, int height, const std::function<double(double, double)>& phase,
                            const PrintStyle& style,
                            const std::function<bool(double, double)>& inside = nullptr);

// Writes the print as a binary 8-bit PGM file, as tools read it; false when
// the file cannot be written.
bool write_pgm(const std::string& path, const SyntheticPrint& print);
// Ridges along the flow of the given cores and deltas (the zero-pole model:
// the flow angle, counter-clockwise on the screen, is baseDegrees plus half
// the angle under which each core is seen from a point, less half that of
// each delta). The ridges are the level lines of the one phase whose
// gradient runs across that flow, so their spacing narrows towards cores and
// widens towards deltas; style.period holds far from them when there are as
// many cores as deltas. The phase is mirrored across a horizontal line from
// each singular point away from the image's middle column, which may leave
// ridge endings there. Points may lie outside the image.
SyntheticPrint render_singular_points(int width, int height, const std::vector<SingularPoint>& points,
                                      double baseDegrees, const PrintStyle& style,
                                      const std::function<bool(double, double)>& inside = nullptr);

// The five pattern classes the generator makes (scars are not made).
enum class PatternKind { kArch, kLeftLoop, kRightLoop, kTentedArch, kWhorl };

// A seeded print of one pattern class as a 500 dpi sensor would take it. The
// class fixes the layout of the singular points, in pixels at 500 dpi
// whatever the image size (a finger is as large on a small sensor as on a
// large one): left loops have their delta below and to the right of the core
// (ridges enter and leave on the left), right loops to the left; tented
// arches a delta close below the core; arches a core-delta pair below the
// print, which bends the ridges above it into a hump; whorls two cores above
// two deltas. The seed varies the layout within the class; the finger's
// place and turn (up to 25 degrees either way); its print, an irregular
// ellipse 220 to 380 px wide, often cut by the image's border or a flat
// lower edge; the ridge period (8 to 12 px, varying by up to 12 % over the
// print); how closely the ridges above the pattern arch along the fingertip;
// pressure, dry and wet skin, creases; and the sensor's background, blur and
// noise. The ridges are grown along the flow at an even spacing, with the
// endings and bifurcations that takes, rather than drawn as level lines of
// one phase (which crowd and spread about the singular points, and break
// along the phase's cuts). `ridge` and `blockDirection` give the grown
// ridges and the flow; `singularPoints` the layout in the image.
SyntheticPrint make_pattern_print(PatternKind kind, int width, int height, uint32_t seed);

// Circular difference of two direction indices modulo `n` (0..n/2).
int circular_distance(int a, int b, int n = 32);

}  // namespace dactyra::test
