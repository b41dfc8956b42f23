#pragma once
// The classifier's stages and the value types they pass on. Every stage is a
// plain function of its inputs and parameter record; none keeps state between
// calls. The only shared buffer, the segmenter's scratch, is passed in.
//
// Geometry (rows x columns), after segmentation everything is 512 x 480:
// - foreground map: 60 x 64 cells of 8 x 8 pixels;
// - average-orientation squares: 28 x 30 squares of 16 x 16 pixels, square
//   (r, c) covering rows 16 + 16r .. 31 + 16r and columns 16 + 16c .. 31 + 16c;
// - fine orientation array: 58 x 62 squares of 16 x 16 pixels 8 pixels apart,
//   cell (r, c) covering rows 4 + 8r .. 19 + 8r, columns 4 + 8c .. 19 + 8c;
// - pixel orientations: one code per pixel, defined for 4 <= row < 476 and
//   4 <= column < 508.
//
// Orientations are measured counter-clockwise from horizontal as seen on the
// screen ("up" is towards row 0) and averaged as doubled-angle vectors
// (cos 2a, sin 2a): vertical ridges give (-1, 0), horizontal (1, 0), "/"
// (0, 1) and "\" (0, -1). This is not the minutiae detector's convention.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "extraction/pcasys/pcasys.h"

namespace pcasys {

inline constexpr int kRasterWidth = 512;
inline constexpr int kRasterHeight = 480;
inline constexpr int kForegroundCols = 64;
inline constexpr int kForegroundRows = 60;
inline constexpr int kSquareRows = 28;
inline constexpr int kSquareCols = 30;
inline constexpr int kOrientationArrayLength = 2 * kSquareRows * kSquareCols;  // 1680
inline constexpr int kFineRows = 58;
inline constexpr int kFineCols = 62;
inline constexpr int kPixelBand = 4;       // pixels without an orientation at each side
inline constexpr uint8_t kNoOrientation = 8;
inline constexpr int kNumClasses = 6;
inline constexpr int kWhorlClass = 5;

// Names the front end's version in the transform's description; the training
// tool writes it, and data made for other features draw a warning.
inline constexpr char kFeatureVersion[] = "features=dactyra-pcasys-3";

// An 8-bit grey image, rows top first.
struct Raster8 {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  Raster8() = default;
  Raster8(int w, int h, uint8_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// 1 for print, 0 for background, one cell per 8 x 8 pixels.
struct ForegroundMap {
  int cols = 0;
  int rows = 0;
  std::vector<uint8_t> cells;

  ForegroundMap() = default;
  ForegroundMap(int c, int r) : cols(c), rows(r), cells(static_cast<size_t>(c) * r, 0) {}
  uint8_t at(int col, int row) const { return cells[static_cast<size_t>(row) * cols + col]; }
  uint8_t& at(int col, int row) { return cells[static_cast<size_t>(row) * cols + col]; }
};

// Doubled-angle orientation vectors on a grid.
struct VectorField {
  int rows = 0;
  int cols = 0;
  std::vector<float> x;
  std::vector<float> y;

  VectorField() = default;
  VectorField(int r, int c)
      : rows(r), cols(c), x(static_cast<size_t>(r) * c, 0.0f), y(static_cast<size_t>(r) * c, 0.0f) {}
  size_t index(int r, int c) const { return static_cast<size_t>(r) * cols + c; }
};

// One slit code 0..7 per pixel, or kNoOrientation.
struct PixelOrientations {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> codes;
  uint8_t at(int x, int y) const { return codes[static_cast<size_t>(y) * width + x]; }
};

// The registration point in raster pixels.
struct CorePoint {
  int x = 256;
  int y = 240;
};

// Work buffers of the segmenter, sized for the largest raster and rewritten
// on every call; the classifier keeps one for the process.
struct SegmenterScratch {
  std::vector<uint8_t> blockMin;
  std::vector<uint8_t> candidate;
  std::vector<uint8_t> chosen;
  std::vector<int> component;
  std::vector<int> queue;
  std::vector<double> edgeX;
  std::vector<double> edgeY;
  void release();
};

// Segmentation: the upright 512 x 480 fingerprint cut from the raster and its
// foreground map. False after a fatalerr line when the raster is below
// 512 x 480 or above origras_wmax x origras_hmax.
bool sgmnt(const Raster8& raster, const PcasysParams::Sgmnt& p, SegmenterScratch& scratch,
           Raster8* segmented, ForegroundMap* foreground);

// Enhancement: every 16 x 16 square rebuilt from the band-passed, power-
// sharpened spectrum of its 32 x 32 window; the 16-pixel border is 0.
Raster8 enhnc(const Raster8& segmented, const PcasysParams::Enhnc& p);

// Ridge orientation of every pixel and their 28 x 30 square averages.
void rors(const Raster8& enhanced, const PcasysParams::Rors& p, PixelOrientations* pixels,
          VectorField* average);

// The registration point: the topmost core, else the apex of the arch, else
// the raster centre.
CorePoint r92a(const VectorField& average, const PcasysParams::R92a& p);

// The square averages with every square shifted so that the core lands on the
// standard point; squares that leave the orientation band give (0, 0).
VectorField rgar(const PixelOrientations& pixels, CorePoint core, const PcasysParams::Rgar& p);

// The 1680 values of a 28 x 30 field: all x components, then all y, row by row.
std::vector<float> orientation_array(const VectorField& field);

// Features f_k = sum_j T[k][j] * oa[j] for the first `rows` rows of a
// row-major transform of `cols` columns. False after a fatalerr line when
// cols is not the length of oa.
bool trnsfrm(const std::vector<float>& transform, int rows, int cols, const std::vector<float>& oa,
             std::vector<float>* features);

// The network's answer for one feature vector.
struct PnnResult {
  int cls = 0;
  float confidence = 0.0f;
  float activations[kNumClasses] = {};  // normalised: they add up to 1, or all 0
};

// Probabilistic neural network over `nprotos` prototypes of `nfeats` values
// (row-major) and their class indices (below nclasses).
PnnResult pnn(const std::vector<float>& features, const std::vector<float>& prototypes,
              const std::vector<uint8_t>& classes, int nprotos, int nfeats, int nclasses,
              double osf);

// The 58 x 62 fine orientation array.
VectorField ar2(const PixelOrientations& pixels);

// 1 when a pseudo-ridge traced over the fine array has a concave-upward lobe,
// 0 when none has, -1 after a fatalerr line when the start window does not
// fit the array.
int pseudo(const ForegroundMap& foreground, const VectorField& fine, const PcasysParams::Pseudo& p);

// The final class and confidence from the network's and the tracer's.
void combine(int pnnClass, float pnnConfidence, bool whorlLike, const PcasysParams::Combine& p,
             int* cls, float* confidence);

// What the front end computes from a padded raster: the stages up to the
// registered orientation array, with what the tracer needs.
struct Features {
  std::vector<float> oa;  // 1680 values
  ForegroundMap foreground;
  PixelOrientations pixels;
  CorePoint core;
};

// sgmnt, enhnc, rors, r92a and rgar on a padded raster; false when
// segmentation fails. The classifier and the training tool share it.
bool pcasys_features(const Raster8& raster, const PcasysParams& p, SegmenterScratch& scratch,
                     Features* out);

struct ClassifierData;

// The whole classification of a padded raster with loaded data: features,
// transform, network, fine array, pseudo-ridges and combination. False when
// a stage fails; *cls and *confidence are then untouched.
bool classify_raster(const Raster8& raster, const PcasysParams& p, const ClassifierData& data,
                     SegmenterScratch& scratch, int* cls, float* confidence);

// A padded raster of at least 512 x 480 holding the image at its centre.
Raster8 padded_raster(const unsigned char* pixels, int width, int height);

}  // namespace pcasys
