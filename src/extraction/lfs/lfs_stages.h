#pragma once
// The detector's first stages, shared by the full detector and the
// binarise-only run: parameter checks, set-up tables, padding, block maps,
// quality map and directional binarisation. Everything here works on
// library-owned buffers; only the public entry points hand out malloc blocks.
#include <cstdint>
#include <memory>
#include <vector>

#include "extraction/lfs/lfs.h"

namespace lfs {

// Stage error codes (the detector's range is -500..-699).
constexpr int kErrBadParams = -500;      // the record is outside what the stages support
constexpr int kErrBadImage = -501;       // null pixels, or an image below 2 x 2 or above kMaxSide
constexpr int kErrOutOfMemory = -502;    // an allocation failed
constexpr int kErrNoPadData = -580;      // the working copy could not be made
constexpr int kErrBadBinarySize = -581;  // the binary image does not match the input

constexpr int kMaxSide = 8192;  // largest width or height the detector accepts

// Binarisation sums its grid for this many neighbouring pixels at once and
// may read that far past a partial block into the padding.
constexpr int kBinarizeRun = 8;

// 0 when the stages can run with this record, else kErrBadParams. Accepts
// 4..64 directions, 1..8 waves of at most windowsize / 2 cycles, windows of
// 4..64 pixels, blocks of 2..windowsize, grids of 1..15 by 1..15.
int check_lfsparms(const LFSPARMS& parms);

// Sample offsets of one grid per direction: entry [d][r * width + c] is the
// (dx, dy) of sample c of row r for direction d. Rows run along direction d
// and stack one pixel apart across it.
struct RotGrids {
  int width = 0;
  int height = 0;
  int num_directions = 0;
  std::vector<int8_t> dx;
  std::vector<int8_t> dy;
  const int8_t* dxOf(int d) const { return dx.data() + static_cast<size_t>(d) * width * height; }
  const int8_t* dyOf(int d) const { return dy.data() + static_cast<size_t>(d) * width * height; }
};

// The DFT window of each direction laid out as rows of pixels along
// digital lines, so that a row sum is the difference of two running sums.
// Each row steps one pixel per sample along the "major" axis of its view and
// drifts across it by a fixed slope; rows closer to horizontal are read in
// the transposed image, so that the major axis is always the view's y.
struct GridRow {
  int cx = 0;  // pixel nearest the row's centre, view coordinates relative
  int cy = 0;  //   to the window origin
  int y0 = 0;  // first and last major coordinate of the row
  int y1 = 0;
};

struct DirectionRows {
  bool transposed = false;  // rows run closer to horizontal than to vertical
  double slope = 0.0;       // view x change per view y step along a row
  int samples = 0;          // pixels per row, spanning about the window width
  std::vector<GridRow> rows;
  // Bounds, in view coordinates relative to the window origin, of every
  // pixel the rows are read from (the one before each row included).
  int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
};

// Running sums of a view along the digital lines of one slope, so that the
// sum over any row of a grid costs two reads. Sums wrap modulo 2^16; a row
// sum is below 2^16, so the difference of two entries is exact.
struct LineSums {
  int width = 0;
  int height = 0;
  std::vector<int> shift;      // across position of line 0 at each view row
  std::vector<uint16_t> sums;  // entry y * width + x: sum of the line through (x, y) up to y
  // `first_row` is the view's first row in the whole image: the lines are
  // laid out from the image's row 0, so a band of rows sees the same lines.
  void build(const uint8_t* view, int view_width, int view_height, double slope, int first_row = 0);
  // Flat indices, less the view x of the grid origin, of the entries whose
  // difference is the sum of `row` for a grid whose origin is at view row oy.
  void rowBounds(const GridRow& row, int oy, int* end, int* start) const;
  int rowSum(int ox, int end, int start) const {
    return static_cast<uint16_t>(sums[ox + end] - sums[ox + start]);
  }
};

constexpr int kMaxDftWaves = 8;

// cos and sin of k * 2 pi * i / windowsize for the coefficient k of each
// wave, interleaved by row: basis[i * 2 * num_waves + 2 * wave] is the
// cosine and the next entry the sine.
struct DftWaves {
  int num_waves = 0;
  int length = 0;
  std::vector<float> basis;
};

// Cosine and sine of twice each direction's angle, for averaging axes.
struct Dir2Rad {
  int num_directions = 0;
  std::vector<double> cos;
  std::vector<double> sin;
};

// Immutable tables of one parameter set, built once and shared by threads.
struct DetectorTables {
  int pad = 0;            // border added on every side of the working image
  Dir2Rad dir2rad;
  DftWaves waves;
  std::vector<DirectionRows> dft_rows;  // windowsize rows, relative to the window origin
  RotGrids dirbin_grids;                // dirbin_grid_w x dirbin_grid_h, relative to the centre
};

// Tables for a checked record, from a process-wide cache (thread-safe).
std::shared_ptr<const DetectorTables> detector_tables(const LFSPARMS& parms);

// Table builders (detector_tables uses them; exposed for tests).
int get_max_padding_V2(int windowsize, int windowoffset, int dirbin_grid_w, int dirbin_grid_h);
Dir2Rad init_dir2rad(int num_directions);
DftWaves init_dftwaves(const double* coefs, int num_waves, int windowsize);
// relative_to_centre false: offsets from the first pixel of the unrotated
// square (the window origin); true: offsets from the grid centre.
RotGrids init_rotgrids(int width, int height, double start_angle, int num_directions,
                       bool relative_to_centre);
// The same windows (relative to their origin) as rows along digital lines.
std::vector<DirectionRows> init_dft_rows(int windowsize, double start_angle, int num_directions);

// Flat offsets of every grid sample into an image `stride` pixels wide, in
// the order of the grid's (dx, dy) entries.
std::vector<int32_t> grid_offsets(const RotGrids& grids, int stride);

// Powers of every wave for direction d of one window from its row sums,
// into powers[wave * num_directions + d]: the squared magnitude of the
// wave's sum over the rows, unnormalised. `basis` is DftWaves::basis.
void dft_direction_powers(float* powers, int d, int num_directions, const float* row_sums,
                          int rows, int num_waves, const float* basis);

// Coefficients (cycles per window) of the DFT waves, one per wave.
extern const double kDftCoefficients[8];

// The working image: the input surrounded by `pad` pixels of the pad value.
struct PaddedImage {
  int width = 0;   // padded width
  int height = 0;
  int pad = 0;
  std::vector<uint8_t> pixels;
  const uint8_t* at(int x, int y) const {  // x, y in input coordinates
    return pixels.data() + static_cast<size_t>(y + pad) * width + (x + pad);
  }
};

// Padded rows y0..y0+rows-1 of the working image and their transpose: the
// two views that the window rows of one band of blocks are read in. In the
// direct view (x, y) is padded pixel (x, y0 + y); in the transposed view it
// is padded pixel (y, y0 + x).
struct BandViews {
  int y0 = 0;
  int rows = 0;
  int width = 0;  // padded width
  const uint8_t* direct = nullptr;
  std::vector<uint8_t> transposed;  // width rows of `rows` pixels
  void build(const PaddedImage& image, int first_row, int end_row);
};

// Copies the image into a padded working image (pad 0 copies it as it is).
// 0, or kErrNoPadData when the copy cannot be allocated.
int pad_uchar_image(PaddedImage& out, const unsigned char* idata, int iw, int ih, int pad,
                    int pad_value);

// Reduces grey to 6 bits (0..63) in place.
void bits_8to6(PaddedImage& image);

// Block maps of an image, in input block coordinates.
struct ImageMaps {
  int mw = 0;  // ceil(iw / blocksize)
  int mh = 0;
  std::vector<int> direction;  // -1 or 0..num_directions-1
  std::vector<int> low_contrast;
  std::vector<int> low_flow;
  std::vector<int> high_curve;
  int& dir(int bx, int by) { return direction[static_cast<size_t>(by) * mw + bx]; }
  int dir(int bx, int by) const { return direction[static_cast<size_t>(by) * mw + bx]; }
};

// Per block, before the clean-up of the map: whether the grey levels of the
// block's window (windowsize pixels square, kept inside the image) spread
// less than min_contrast_delta between the percentile_min_max-th lowest and
// highest.
std::vector<int> low_contrast_blocks(const PaddedImage& image6, int iw, int ih, const LFSPARMS& parms);

// The block maps of 6-bit padded images, in two steps. The first sizes
// every map and fills the low-contrast one; the second fills the direction,
// low-flow and high-curvature maps, skipping low-contrast blocks, and may
// read a different image of the same size. 0, or a negative code.
void gen_low_contrast_map(ImageMaps& maps, const PaddedImage& image6, int iw, int ih, const LFSPARMS& parms);
int gen_direction_maps(ImageMaps& maps, const PaddedImage& image6, int iw, int ih,
                       const DetectorTables& tables, const LFSPARMS& parms);

// Grey mean and spread the detector works at. The print's pixels are mapped
// linearly onto them, so that the flow thresholds judge the ridges rather
// than how light or faint the sensor made them. The maps see a gain of at
// most kMapsMaxGain: a faint print is lifted a little, but sensor noise on a
// bare background is never raised to ridge contrast. The minutia reliability
// reads the print with the full gain.
constexpr double kPrintMeanGrey = 127.0;
constexpr double kPrintGreySpread = 64.0;
constexpr double kMapsMaxGain = 1.25;

// Mean and standard deviation of the pixels of the blocks that are not low
// contrast; kPrintMeanGrey and kPrintGreySpread when there are none.
struct GreyStats {
  double mean = kPrintMeanGrey;
  double spread = kPrintGreySpread;
};
GreyStats print_grey_stats(const unsigned char* idata, int iw, int ih, const std::vector<int>& low_contrast,
                           int blocksize);

// The image with `stats` moved to kPrintMeanGrey and kPrintGreySpread, the
// gain limited to max_gain and values clamped to 0..255; a copy when the
// spread is below one grey level.
std::vector<uint8_t> normalize_grey(const unsigned char* idata, int iw, int ih, const GreyStats& stats,
                                    double max_gain);

// Quality levels 0..4 per block from the four maps.
std::vector<int> gen_quality_map(const ImageMaps& maps);

// One pass of the binariser's hole filling on a binary image (pixels 0 or
// 255): a pixel between two equal neighbours along its row, then along its
// column, that differs from them takes their value; the row pass carries each
// written pixel on as the next one's left neighbour. Border pixels stay.
void fill_holes(std::vector<uint8_t>& b, int w, int h);

// Directional binary image of exactly iw x ih: 0 ridge, 255 valley and
// every pixel of a block without direction. 0, or a negative code.
int binarize_V2(std::vector<uint8_t>& bdata, const PaddedImage& image6, int iw, int ih,
                const ImageMaps& maps, const DetectorTables& tables, const LFSPARMS& parms);

// The whole first half on an 8-bit image: checks, set-up, padding, 6-bit
// reduction, the low-contrast map, grey normalisation, the other maps and
// binarisation. When `normalised` is given it receives the image normalised
// with the full gain, for the minutia reliability. 0, or a negative code
// (messages for -580 are written here).
int gen_maps_and_binary(ImageMaps& maps, std::vector<uint8_t>& bdata, const unsigned char* idata,
                        int iw, int ih, const LFSPARMS& parms, std::vector<uint8_t>* normalised = nullptr);

}  // namespace lfs
