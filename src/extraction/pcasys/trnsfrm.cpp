// Projection of the registered orientation array onto the transform's rows.
#include <string>

#include "extraction/lfs/lfs.h"
#include "extraction/pcasys/pcasys_stages.h"

namespace pcasys {

// Feature k is the dot product of oa with row k of the row-major transform; on failure *features
// keeps its old contents.
bool trnsfrm(const std::vector<float>& transform, int rows, int cols, const std::vector<float>& oa,
             std::vector<float>* features) {
  // Signs are tested before the casts, since a negative int would become a huge size_t. Surplus
  // transform values pass and are ignored.
  if (cols <= 0 || rows < 0 || static_cast<size_t>(cols) != oa.size() ||
      transform.size() < static_cast<size_t>(rows) * cols) {
    fatalerr("trnsfrm", "transform columns differ from the orientation array's length",
             std::to_string(oa.size()).c_str());
    return false;
  }
  features->assign(static_cast<size_t>(rows), 0.0f);
  for (int k = 0; k < rows; ++k) {
    const float* row = &transform[static_cast<size_t>(k) * cols];
    // Summing in double limits rounding error; the result is narrowed to float once per row.
    double sum = 0;
    for (int j = 0; j < cols; ++j) sum += static_cast<double>(row[j]) * oa[j];
    (*features)[k] = static_cast<float>(sum);
  }
  return true;
}

}  // namespace pcasys
