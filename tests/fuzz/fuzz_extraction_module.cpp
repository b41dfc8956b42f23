// Runs the whole extraction pipeline (resampling, detector, quality,
// selection, border filter, graph) on arbitrary small images at arbitrary
// resolutions with the contexts' settings, with or without the optional
// frequency-domain enhancement, singular points and ridge tracing, and checks
// the template it leaves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "extraction/OvModuleExtract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const int width = 1 + data[0] % 200;
  const int height = 1 + data[1] % 200;
  const int resolution = 40 + (data[2] | (data[3] << 8)) % 1200;
  const bool smooth = data[4] & 1;
  const int stages = (data[4] >> 1) & 7;  // 1 enhancement, 2 singular points, 4 ridge tracing
  const bool traced = stages & 4;
  data += 5;
  size -= 5;

  // Pixels repeat the rest of the input, optionally as a coarse pattern so
  // that the detector finds ridges more often than in noise.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = smooth ? static_cast<size_t>((y / 4) * 64 + x / 4) : static_cast<size_t>(y) * width + x;
      pixels[static_cast<size_t>(y) * width + x] = data[i % size];
    }

  static OvModuleExtract* modules[8] = {};
  if (!modules[stages]) {
    ExtractParams p;
    p.minQuality = 2;
    p.reliabilityFilter = 1;
    p.minMinutiae = 30;
    p.limits = {500, 500, 100, 1000};
    p.fftEnhance = stages & 1;
    p.singularPoints = (stages >> 1) & 1;
    p.traceRidges = (stages >> 2) & 1;
    modules[stages] = new OvModuleExtract(&p, nullptr);
  }
  OvModuleExtract& module = *modules[stages];
  const int result = module.extract(RawImage{pixels.data(), width, height, resolution, resolution});
  if (result == 1) {
    if (module.minutiaCount() > 100) std::abort();
    bool singularSeen = false;
    for (int i = 0; i < module.minutiaCount(); ++i) {
      const TemplateMinutia& m = module.minutia(i);
      if (m.angle < 0 || m.angle > 359) std::abort();
      // Cores and deltas only with the stage on, after every ordinary minutia.
      if (m.isSingularPoint() ? !(stages & 2) || m.angle != 0 : singularSeen) std::abort();
      if (!m.isSingularPoint() && m.type != kRidgeEnding && m.type != kBifurcation) std::abort();
      singularSeen = singularSeen || m.isSingularPoint();
    }
    if ((stages & 1) && module.enhancementMask().size() !=
                            static_cast<size_t>(module.workImage().width()) * module.workImage().height())
      std::abort();
    for (int i = 0; i < module.edgeCount(); ++i)
      if (module.edge(i).a >= module.minutiaCount() || module.edge(i).b >= module.minutiaCount()) std::abort();
    const int ridges = static_cast<int>(module.tracedRidges()->size());
    if (!traced && (ridges != 0 || module.polylineCount() != 0)) std::abort();
    if (module.polylineCount() != ridges) std::abort();
    for (int i = 0; i < module.minutiaCount(); ++i)
      if (module.minutia(i).ridgeLine < 0 || module.minutia(i).ridgeLine > ridges) std::abort();
    // Room for the largest format 3 record: 100 minutiae, 1000 edges and a
    // full polyline store.
    static std::vector<unsigned char> out(13 + 9 * 100 + 5 * 1000 + 4 * 32767 + 4 * 10000);
    int capacity = static_cast<int>(out.size());
    if (module.exportTemplate(out.data(), &capacity, 3) != 1) std::abort();
  } else if (result != -2 && result != -3 && result != -5 && result != -13 && result != -14) {
    std::abort();
  } else if (module.minutiaCount() != 0) {
    std::abort();
  }
  return 0;
}
