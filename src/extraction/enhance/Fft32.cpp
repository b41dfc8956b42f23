#include "extraction/enhance/Fft32.h"

#include <fftw.h>

#include <cstddef>
#include <mutex>

static_assert(sizeof(ComplexCell) == sizeof(fftw_complex), "a row of cells is a row of FFTW numbers");
static_assert(offsetof(ComplexCell, re) == offsetof(fftw_complex, re) &&
                  offsetof(ComplexCell, im) == offsetof(fftw_complex, im),
              "a row of cells is a row of FFTW numbers");
static_assert(sizeof(fftw_real) == sizeof(double), "FFTW in double precision");

namespace {

// FFTW keeps process-wide tables behind its plans, which no lock guards:
// both plans are made once, under call_once, and are only read afterwards
// (FFTW_THREADSAFE keeps execution from writing to them). They live until the
// library is unloaded.
struct Plans {
  fftw_plan forward = nullptr;
  fftw_plan backward = nullptr;
  ~Plans() {
    if (forward) fftw_destroy_plan(forward);
    if (backward) fftw_destroy_plan(backward);
  }
};

Plans plans;
std::once_flag plansMade;

const Plans& shared_plans() {
  std::call_once(plansMade, [] {
    constexpr int kFlags = FFTW_ESTIMATE | FFTW_IN_PLACE | FFTW_THREADSAFE;
    plans.forward = fftw_create_plan(Fft32::kSize, FFTW_FORWARD, kFlags);
    plans.backward = fftw_create_plan(Fft32::kSize, FFTW_BACKWARD, kFlags);
  });
  return plans;
}

fftw_complex* as_fftw(ComplexCell* row) { return reinterpret_cast<fftw_complex*>(row); }

}  // namespace

void Fft32::forward(ComplexCell* row) { fftw_one(shared_plans().forward, as_fftw(row), nullptr); }

void Fft32::backward(ComplexCell* row) { fftw_one(shared_plans().backward, as_fftw(row), nullptr); }
