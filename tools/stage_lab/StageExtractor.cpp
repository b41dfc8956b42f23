/*
 * Runs one extraction module directly and returns its template, result code and time.
 */
#include "StageExtractor.h"

#include <chrono>
#include <stdexcept>

#include "frame/ContextPartsFactory.h"

// owner_ is declared before module_, so it is already set when the cast reads it. module_ is only
// a view of the same object, valid while owner_ holds it.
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
    // Room for any record, a traced one with a full polyline store included.
    int size = static_cast<int>(kLargestRecord);
    out.templ.resize(kLargestRecord);
    // size goes in as the buffer's capacity and comes back as the record's length. A failed export
    // replaces the result code and leaves the template empty.
    out.result = module_->exportTemplate(out.templ.data(), &size, formatId);
    out.templ.resize(out.result == kExtractOk ? static_cast<size_t>(size) : 0);
    out.templ.shrink_to_fit();
  }
  out.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return out;
}
