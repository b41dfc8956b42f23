// Reads arbitrary bytes through the serialiser registry (recognise, then read)
// into a conversion template and a comparison-engine template, with the
// buffer's real length; whatever is read must be usable by the matcher, must
// write in every format without harm, whatever is written both templates
// must read again, and its polylines (format 3) must draw into ridge lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "templates/OvTemplate.h"
#include "templates/RegistroSerializadores.h"

namespace {

void check_usable(const OvTemplate& t) {
  for (int e = 0; e < t.edgeCount(); ++e) {
    const TemplateEdge& g = t.edge(e);
    if (g.a >= t.minutiaCount() || g.b >= t.minutiaCount() || g.flag > 63) std::abort();
    if (g.length < 0 || g.angle < 0 || g.angle > 179) std::abort();
    if (e > 0 && t.edge(e - 1).length > g.length) std::abort();
  }
  if (t.minutiaCount() > t.limits().maxMinutiae) std::abort();
}

// Ridge lines drawn from the polylines read: one per polyline, within the cap.
void check_ridge_lines(OvTemplate& t) {
  t.buildRidgeLines();
  if (t.ridgeLineCount() != t.polylineCount()) std::abort();
  for (int i = 0; i < t.ridgeLineCount(); ++i) {
    const RidgeLine& line = t.ridgeLine(i);
    if (line.id != i + 1 || line.count() > RidgeLine::kCapacity) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  // The comparison engine's work templates: the reading frame, the contexts'
  // capacities.
  static const TemplateLimits engineLimits{kReadingFrameSide, kReadingFrameSide, 100, 1000};
  OvTemplate conversion;
  OvTemplate engine(&engineLimits);
  static std::vector<uint8_t> out(1 << 20);
  for (OvTemplate* t : {&conversion, &engine}) {
    const uint8_t* end = t->deserializa(data, size);
    if (end == nullptr) continue;
    if (end > data + size) std::abort();
    check_usable(*t);
    for (int id : {kFormat1, kFormat2, kFormat3, kFormatClassic, kFormatRaw, kFormatIso,
                   kFormatAnsi}) {
      int written = static_cast<int>(out.size());
      if (writeTemplateById(*t, out.data(), &written, id) == nullptr || id == kFormatRaw) continue;
      OvTemplate conversionBack;
      OvTemplate engineBack(&engineLimits);
      for (OvTemplate* back : {&conversionBack, &engineBack}) {
        if (back->deserializa(out.data(), static_cast<size_t>(written)) == nullptr) std::abort();
      }
    }
    check_ridge_lines(*t);
  }
  return 0;
}
