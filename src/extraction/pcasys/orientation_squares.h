#pragma once
// Square averages of pixel slit codes, shared by the orientation, registration
// and fine-array stages.
#include "extraction/pcasys/pcasys_stages.h"

namespace pcasys {

// Sum over the size x size pixels from (x0, y0) of each code's
// (cos 2a, sin 2a) / 256; codes without orientation add nothing.
void square_sum(const PixelOrientations& pixels, int x0, int y0, int size, double* vx, double* vy);

// The 28 x 30 square averages with every square moved by (dx, dy) pixels; a
// square that leaves the orientation band is (0, 0).
VectorField shifted_square_averages(const PixelOrientations& pixels, int dx, int dy);

}  // namespace pcasys
