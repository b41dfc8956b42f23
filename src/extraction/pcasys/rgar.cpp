// Registration: the square averages again, each square moved so that the
// core lands on the standard point.
#include "extraction/pcasys/orientation_squares.h"
#include "extraction/pcasys/pcasys_stages.h"

namespace pcasys {

VectorField rgar(const PixelOrientations& pixels, CorePoint core, const PcasysParams::Rgar& p) {
  return shifted_square_averages(pixels, core.x - p.std_corepixel_x, core.y - p.std_corepixel_y);
}

std::vector<float> orientation_array(const VectorField& field) {
  std::vector<float> oa(field.x);
  oa.insert(oa.end(), field.y.begin(), field.y.end());
  return oa;
}

}  // namespace pcasys
