// Compares two templates made from arbitrary bytes: either records read
// through the serialisers with their length, or minutiae and edges taken
// straight from the bytes (any angle, length, flag or end index), so that the
// matcher's own guards are reached too. Scores must be defined and the
// exported pairs must stay inside the result block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "matching/OvIdentificadorV1.h"
#include "platform/OvMaquinaVirtualIT.h"
#include "templates/OvTemplate.h"

namespace {

const TemplateLimits kContextLimits{500, 500, 100, 1000};

// Minutiae (7 bytes) and edges (9 bytes) laid out from the bytes as they come.
void fill_raw(OvTemplate& t, const uint8_t* data, size_t size) {
  if (size < 2) return;
  const int n = std::min<int>(data[0], static_cast<int>((size - 2) / 7));
  const uint8_t* p = data + 2;
  const size_t rest = size - 2 - static_cast<size_t>(n) * 7;
  const int m = std::min<int>(data[1] * 8, static_cast<int>(rest / 9));
  std::unique_ptr<TemplateMinutia[]> minutiae(new TemplateMinutia[n > 0 ? n : 1]);
  std::unique_ptr<TemplateEdge[]> edges(new TemplateEdge[m > 0 ? m : 1]);
  for (int i = 0; i < n; ++i, p += 7) {
    std::memcpy(&minutiae[i].x, p, 2);
    std::memcpy(&minutiae[i].y, p + 2, 2);
    minutiae[i].type = p[4];
    std::memcpy(&minutiae[i].angle, p + 5, 2);
  }
  for (int i = 0; i < m; ++i, p += 9) {
    std::memcpy(&edges[i].a, p, 2);
    std::memcpy(&edges[i].b, p + 2, 2);
    std::memcpy(&edges[i].angle, p + 4, 2);
    std::memcpy(&edges[i].length, p + 6, 2);
    edges[i].flag = p[8];
  }
  t.setFromArrays(minutiae.get(), edges.get(), n, m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 1 << 18) return 0;
  static OvMaquinaVirtualIT platform(262144);
  static OvIdentificadorV1 matcher(&platform, nullptr, ParametrosComparacao(), kContextLimits);

  const bool raw = data[0] & 1;
  const size_t split = 3 + (static_cast<size_t>(data[1]) << 8 | data[2]) % (size - 2);
  const uint8_t* first = data + 3;
  const size_t firstSize = split - 3;
  const uint8_t* second = data + split;
  const size_t secondSize = size - split;

  OvTemplate probe(&kContextLimits), candidate(&kContextLimits);
  if (raw) {
    fill_raw(probe, first, firstSize);
    fill_raw(candidate, second, secondSize);
  } else if (!probe.deserializa(first, firstSize) || !candidate.deserializa(second, secondSize)) {
    return 0;
  }

  ParametrosComparacao params = data[0] & 2 ? ParametrosComparacao()
                                            : ParametrosComparacao::identificationDefaults();
  params.p5 = data[0] >> 2 <= 45 ? data[0] >> 2 : 180;
  matcher.defineParametros(params);
  matcher.preparaTemplate(probe, params.p5, data[0] & 2);
  const int single = matcher.identificaImpressaoUnica(probe, candidate, params.p5);
  if (single < 0) std::abort();
  if (matcher.identifyLog().graph) {
    const ExportedPairs written = matcher.exportGraph(probe, candidate);
    if (written.minutiae > ResultadoComparacao::kMinutiaPairs ||
        written.segments > ResultadoComparacao::kSegmentPairs)
      std::abort();
  }
  if (matcher.identificaImpressao(probe, candidate, params.p5) < 0) std::abort();
  return 0;
}
