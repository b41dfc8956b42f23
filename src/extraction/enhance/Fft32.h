#pragma once
#include "extraction/OvDoubleMatrix.h"

// The 32-point complex transform of the extraction stages, in place on one
// contiguous row. forward computes X[k] = sum of x[j] e^(-2 pi i j k / 32),
// backward the same with +; neither scales, so backward(forward(x)) = 32 x.
// The plans behind it are made once per process and only read afterwards:
// any number of threads may transform at once.
class Fft32 {
 public:
  static constexpr int kSize = 32;

  static void forward(ComplexCell* row);
  static void backward(ComplexCell* row);
};
