/*
 * Wraps the fingerprint library's C calls in objects and exceptions. A Library object initialises
 * it, hands out contexts and shuts it down, so it has to outlive the extractions and enrolments
 * run on those contexts. Failures of setup throw LibraryError, whereas the failure of a single
 * image comes back as a negative code in Extraction or EnrolStep, which the describe functions put
 * into words.
 */
#include "Library.h"

#include <chrono>

#include "Errors.h"
#include "dactyra.h"

Library::Library() {
  const int result = OvInitialize();
  if (result != OV_SUCCESS) throw LibraryError("the library cannot be initialised: " + describe_result(result));
}

Library::~Library() {
  // Contexts are destroyed while the library is still up; context 0 is not in the list, as it was
  // not created here.
  for (int context : created_) OvDestroyContext(context);
  OvFinalize();
}

// A further call creates new contexts instead of reusing earlier ones, and a count below 2 gives
// just context 0. Contexts made before a throw are already in created_, so the destructor still
// destroys them.
std::vector<int> Library::contexts(int count) {
  std::vector<int> numbers = {0};
  while (static_cast<int>(numbers.size()) < count) {
    int context = -1;
    const int result = OvCreateContext(&context);
    if (result != OV_SUCCESS) throw LibraryError("no further context: " + describe_result(result));
    created_.push_back(context);
    numbers.push_back(context);
  }
  return numbers;
}

int format_code(const std::string& name) {
  if (name == "1") return OV_FORMAT_1;
  if (name == "2") return OV_FORMAT_2;
  if (name == "3") return OV_FORMAT_3;
  if (name == "classic") return OV_FORMAT_CLASSIC;
  if (name == "iso") return OV_FORMAT_ISO_19794_2;
  if (name == "ansi") return OV_FORMAT_ANSI_378;
  throw UsageError("unknown format '" + name + "' (1, 2, 3, classic, iso or ansi)");
}

std::string format_extension(int formatCode) {
  switch (formatCode) {
    case OV_FORMAT_ISO_19794_2: return ".iso";
    case OV_FORMAT_ANSI_378: return ".ansi";
    case OV_FORMAT_CLASSIC: return ".classic";
    // The default format shares .ovt1 with format 1.
    default: return ".ovt" + std::to_string(formatCode == OV_FORMAT_DEFAULT ? 1 : formatCode);
  }
}

int effective_dpi(const GreyImage& image, int forcedDpi) {
  if (forcedDpi > 0) return forcedDpi;
  return image.dpi > 0 ? image.dpi : 500;
}

Extraction extract_template(const GreyImage& image, int dpi, int context, int formatCode) {
  Extraction out;
  std::vector<unsigned char> buffer(kLargestRecord);
  // Goes in as the buffer's capacity and is read back as the template's length.
  int size = static_cast<int>(buffer.size());
  // The clock covers the library call alone, not the allocation of the buffer.
  const auto start = std::chrono::steady_clock::now();
  out.result = OvExtractEx(image.pixels.data(), image.width, image.height, effective_dpi(image, dpi),
                           buffer.data(), &size, context, formatCode);
  out.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (out.result >= 0) out.templ.assign(buffer.begin(), buffer.begin() + size);
  return out;
}

Enrolment enrol_images(const std::vector<const GreyImage*>& images, int dpi, int context, int formatCode,
                       const std::function<void(size_t image, const EnrolStep& step)>& onStep) {
  const int started = OvStartEnroll(context);
  if (started != OV_SUCCESS) throw LibraryError("enrolment cannot start: " + describe_result(started));
  Enrolment out;
  std::vector<unsigned char> buffer(kLargestRecord);
  for (size_t i = 0; i < images.size(); ++i) {
    const GreyImage& image = *images[i];
    int size = static_cast<int>(buffer.size());
    // The library writes the quality only with a fused template.
    int quality = -1;
    EnrolStep step;
    step.result = OvEnroll(image.pixels.data(), image.width, image.height, effective_dpi(image, dpi), buffer.data(),
                           &size, &quality, formatCode, context);
    // A result of 0 or more does not by itself mean a template: quality still at -1 shows that
    // none was written.
    step.fused = step.result >= 0 && quality >= 0;
    if (step.fused) {
      // A later fused template replaces the earlier one, while a capture that fails or does not
      // fuse leaves it in place.
      out.templ.assign(buffer.begin(), buffer.begin() + size);
      out.qualityClass = step.result;
      out.quality = quality;
    }
    out.steps.push_back(step);
    if (onStep) onStep(i, step);
  }
  return out;
}

std::string describe_result(int code) {
  switch (code) {
    case OV_IMAGE_REFUSED: return "image refused (resolution or size out of range, or no minutiae found)";
    case OV_LOW_QUALITY: return "fingerprint quality too low";
    case OV_BUFFER_TOO_SMALL: return "template larger than the tool's buffer";
    case OV_UNKNOWN_FORMAT: return "format not recognised or not supported";
    case OV_TEMPLATE_REJECTED: return "template cannot be read";
    case OV_OUT_OF_MEMORY: return "out of memory";
    case OV_INTERNAL_ERROR: return "internal error of the library";
    case OV_NOT_INITIALISED: return "library not initialised";
    case OV_INVALID_CONTEXT: return "no such context";
    default: return "library code " + std::to_string(code);
  }
}

// Only a forced value of 0 means that the file's own resolution was used.
bool has_screen_resolution(const GreyImage& image, int forcedDpi) {
  return forcedDpi == 0 && (image.dpi == 72 || image.dpi == 96);
}

std::string describe_extraction_failure(const GreyImage& image, int forcedDpi, int result) {
  // The recorded resolution is looked at first, so for an image at 72 or 96 dpi the library's code
  // does not appear in the message.
  if (!has_screen_resolution(image, forcedDpi)) return describe_result(result);
  return "the file records " + std::to_string(image.dpi) +
         " dpi, the default of image tools and almost never a fingerprint's resolution; give the "
         "scanner's resolution with --dpi (500 for most fingerprint sensors)";
}
