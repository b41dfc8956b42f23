#pragma once
#include <memory>

#include "ImageFile.h"
#include "Library.h"
#include "extraction/ExtractParams.h"
#include "extraction/OvModuleExtract.h"
#include "extraction/ExtractionModuleBase.h"
#include "templates/RegistroSerializadores.h"

// An extraction module built as a context builds its own, with chosen
// settings. One thread at a time.
class StageExtractor {
 public:
  explicit StageExtractor(const ExtractParams& params);

  // Extracts the image at the forced resolution (else the file's, else 500
  // dpi) into a template of the given format (1, the FVC run's, or 3, which
  // carries the polylines of traced ridges); the result is 1 or the module's
  // negative code.
  Extraction extract(const GreyImage& image, int forcedDpi, int formatId = kFormat1);

  // The module, with the template and the working image of the last
  // extraction.
  OvModuleExtract& module() { return *module_; }

 private:
  std::unique_ptr<ExtractionModuleBase> owner_;
  OvModuleExtract* module_;
};
