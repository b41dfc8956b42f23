#pragma once
#include <cstdint>
#include <vector>

#include "extraction/OvDoubleMatrix.h"
#include "extraction/OvMatrix.h"

// Frequency-domain enhancement of a fingerprint image, block by block: each
// 8 x 8 block sits at the centre of its 32 x 32 window. A block whose
// spectrum peaks at one or two cycles per window along an axis and whose
// window is bright (mean grey above 60) is background; every foreground block
// has its Fourier coefficients F raised to F |F|^exponent, which strengthens
// its dominant ridge frequencies. Any number of threads may enhance at once.

// The window size every function here takes; other sizes are refused.
constexpr int kFftWindow = 32;

// Enhances the 8-bit image (rows top first) in place and returns the
// foreground mask (255 fingerprint, 0 background, one byte per pixel),
// dilated by 5 pixels on every side as the enhancement used it.
std::vector<uint8_t> fft_enhance_image(uint8_t* image, int width, int height, double exponent);

// The undilated foreground mask of an image; n must be 32, else the mask is
// all foreground.
OvMatrix fft_foreground_mask(const OvMatrix& image, int n);

// The enhanced image; blocks whose window holds fewer than a third of
// foreground pixels of the mask keep theirs. n must be 32, else the image
// comes back unchanged.
OvMatrix fft_enhance_blocks(const OvMatrix& image, int n, const OvMatrix& mask, double exponent);

// The two-dimensional transform of a square 32 x 32 matrix in place: rows,
// then columns. Normalisation -1 is the forward transform divided by 32 on
// each pass (1/1024 in all); any other value the backward one, unscaled.
// Other sizes are left as they are.
void fft_2d(OvComplexMatrix& window, int normalisation);

// Every cell of a 32 x 32 matrix replaced by the magnitude of the matrix's
// forward fft_2d.
void fft_magnitude_2d(OvDoubleMatrix& window);

// The direction of the line through two points, y growing upwards, 0..179
// degrees; -1 for equal points.
int direction_between_points(int x1, int y1, int x2, int y2);
// The direction from the first point to the second, clockwise with y growing
// downwards, 0..359 degrees; -1 for equal points.
int angle_between_points(int x1, int y1, int x2, int y2);
