#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ImageFile.h"

// The library, initialised for the life of the object, with context 0 and
// further contexts made on request (at most 32 in all).
class Library {
 public:
  Library();
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Context numbers for `count` workers: 0 and then new ones.
  std::vector<int> contexts(int count);

 private:
  std::vector<int> created_;
};

// Room for the largest record the library reads or writes in any format:
// an ISO/IEC 19794-2 record of 1 MiB (include/dactyra.h gives each
// format's largest).
constexpr size_t kLargestRecord = 1024 * 1024;

// Public format code of a format name ("1", "2", "3", "classic", "iso",
// "ansi"); throws UsageError for any other.
int format_code(const std::string& name);
// File extension used for templates written in a format.
std::string format_extension(int formatCode);

struct Extraction {
  int result = 0;  // quality class 0..2, or the library's negative code
  std::vector<unsigned char> templ;
  double milliseconds = 0;
};

// Extracts a template; dpi 0 takes the image's own resolution, else 500.
Extraction extract_template(const GreyImage& image, int dpi, int context, int formatCode);

// What one OvEnroll call gave.
struct EnrolStep {
  int result = 0;      // enrolment quality class 0..4, or the library's negative code
  bool fused = false;  // a fused template was written
};

// An enrolment of several captures of one finger: one step per capture and
// the last template written, with its class and quality.
struct Enrolment {
  std::vector<EnrolStep> steps;
  std::vector<unsigned char> templ;  // empty when the captures did not fuse
  int qualityClass = 0;
  int quality = 0;
};

// Starts an enrolment on the context and enrols every image in turn (dpi as
// for extract_template); onStep, when given, hears each capture's outcome.
Enrolment enrol_images(const std::vector<const GreyImage*>& images, int dpi, int context, int formatCode,
                       const std::function<void(size_t image, const EnrolStep& step)>& onStep = {});

// Resolution used for an image: the forced one, else the file's, else 500.
int effective_dpi(const GreyImage& image, int forcedDpi);

// Words for a library result code.
std::string describe_result(int code);

// True when the image's resolution is taken from its file and is 72 or
// 96 dpi: the defaults image tools write, almost never a fingerprint's.
bool has_screen_resolution(const GreyImage& image, int forcedDpi);

// Words for a failed extraction: the library's reason, or, for an image
// with a screen resolution, that resolution and a pointer to --dpi.
std::string describe_extraction_failure(const GreyImage& image, int forcedDpi, int result);
