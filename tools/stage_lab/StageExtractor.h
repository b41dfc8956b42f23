#pragma once
#include <memory>

#include "ImageFile.h"
#include "Library.h"
#include "extraction/ExtractParams.h"
#include "extraction/OvModuleExtract.h"
#include "extraction/ExtractionModuleBase.h"

// An extraction module built as a context builds its own, with chosen
// settings. One thread at a time.
class StageExtractor {
 public:
  explicit StageExtractor(const ExtractParams& params);

  // Extracts the image at the forced resolution (else the file's, else 500
  // dpi) into a format 1 template; the result is 1 or the module's negative
  // code.
  Extraction extract(const GreyImage& image, int forcedDpi);

  // The module, with the template and the working image of the last
  // extraction.
  OvModuleExtract& module() { return *module_; }

 private:
  std::unique_ptr<ExtractionModuleBase> owner_;
  OvModuleExtract* module_;
};
