/*
 * Turns a path into template bytes: content that sniff_file does not know as an image must pass as
 * a template, and anything else is extracted.
 */
#include "Inputs.h"

#include "Errors.h"
#include "ImageFile.h"
#include "Library.h"
#include "TemplateInfo.h"
#include "dactyra.h"

namespace {
constexpr size_t kMaxInputFile = 256 * 1024 * 1024;
}

std::vector<unsigned char> load_comparison_input(const std::string& path, int dpi, int context) {
  if (sniff_file(path) == FileKind::kOther) {
    std::vector<unsigned char> bytes = read_file_bytes(path, kMaxInputFile);
    if (bytes.size() > kMaxTemplateFile) throw InputError(path, "too large for a template");
    // An empty format name means that no template format fits the bytes.
    if (detect_template_format(bytes).empty())
      throw InputError(path, "neither an image the tool reads nor a template");
    return readable_template(std::move(bytes), path);
  }
  const GreyImage image = read_grey_image(path);
  Extraction extraction = extract_template(image, dpi, context, OV_FORMAT_1);
  if (extraction.result < 0)
    throw InputError(path, "no template: " + describe_extraction_failure(image, dpi, extraction.result));
  // The explicit move is needed because a member of a local object would otherwise be copied.
  return std::move(extraction.templ);
}
