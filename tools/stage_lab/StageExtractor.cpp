#include "StageExtractor.h"

#include <chrono>
#include <stdexcept>

#include "frame/ContextPartsFactory.h"

namespace {
// A traced template may carry a full polyline store besides its minutiae.
constexpr int kTracedTemplateCapacity =
    kTemplateCapacity + 4 * (OvTemplate::kPolylinePointCapacity + OvTemplate::kPolylineCapacity);
}  // namespace

StageExtractor::StageExtractor(const ExtractParams& params)
    : owner_(contextPartsFactory().createModule(params)),
      module_(dynamic_cast<OvModuleExtract*>(owner_.get())) {
  if (!module_) throw std::runtime_error("the library's extraction module is not available");
}

Extraction StageExtractor::extract(const GreyImage& image, int forcedDpi, int formatId) {
  Extraction out;
  const int dpi = effective_dpi(image, forcedDpi);
  const auto start = std::chrono::steady_clock::now();
  out.result = module_->extract(RawImage{image.pixels.data(), image.width, image.height, dpi, dpi});
  if (out.result == kExtractOk) {
    int size = formatId == kFormat3 ? kTracedTemplateCapacity : kTemplateCapacity;
    out.templ.resize(static_cast<size_t>(size));
    out.result = module_->exportTemplate(out.templ.data(), &size, formatId);
    out.templ.resize(out.result == kExtractOk ? static_cast<size_t>(size) : 0);
  }
  out.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return out;
}
