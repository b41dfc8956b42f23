// Random small images through the whole minutiae detector: the first two
// bytes give the width and height (2..96), the rest the pixels (repeated
// when short). Every run must succeed or fail cleanly, leaving nothing held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "extraction/lfs/lfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int w = 2 + data[0] % 95, h = 2 + data[1] % 95;
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = data[2 + i % (size - 2)];
  MINUTIAE* minutiae = nullptr;
  int *quality, *direction, *low_contrast, *low_flow, *high_curve, mw, mh, bw, bh, bd;
  unsigned char* binary = nullptr;
  const int rc = get_minutiae(&minutiae, &quality, &direction, &low_contrast, &low_flow, &high_curve, &mw, &mh,
                              &binary, &bw, &bh, &bd, pixels.data(), w, h, 8, 19.69, &lfsparms_dactyra);
  if (rc != 0) return 0;
  if (bw != w || bh != h) std::abort();
  for (int i = 0; i < minutiae->num; ++i) {
    const MINUTIA* m = minutiae->list[i];
    if (m->x < 0 || m->y < 0 || m->x >= w || m->y >= h || m->direction < 0 || m->direction >= 64) std::abort();
    if (!(m->reliability >= 0.0 && m->reliability <= 1.0)) std::abort();
  }
  free_minutiae(minutiae);
  for (void* p : {static_cast<void*>(quality), static_cast<void*>(direction), static_cast<void*>(low_contrast),
                  static_cast<void*>(low_flow), static_cast<void*>(high_curve), static_cast<void*>(binary)})
    std::free(p);
  return 0;
}
