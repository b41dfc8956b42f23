// Reads arbitrary bytes as the command-line tool reads a template file: the
// check of the record's length fields, then the library's conversion of the
// zero-filled buffer into every format through the exports. The readers take
// no length, so any read past what the tool allocated is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Errors.h"
#include "TemplateInfo.h"
#include "dactyra.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialised = OvInitialize() == OV_SUCCESS;
  if (!initialised) std::abort();
  const std::vector<unsigned char> bytes(data, data + size);
  for (int format : {OV_FORMAT_1, OV_FORMAT_2, OV_FORMAT_3, OV_FORMAT_CLASSIC, OV_FORMAT_ISO_19794_2,
                     OV_FORMAT_ANSI_378}) {
    try {
      convert_template(bytes, "input", 0, format);
    } catch (const InputError&) {
      return 0;  // refused: by the length check, or by every reader
    }
  }
  return 0;
}
