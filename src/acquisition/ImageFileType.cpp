#include "acquisition/ImageFileType.h"

#include <istream>
#include <string_view>

namespace {

struct Signature {
  std::streamoff offset;
  std::string_view bytes;
  ImageFileType type;
};

using namespace std::string_view_literals;

// In the order they are tested.
constexpr Signature kSignatures[] = {
    {0, "\xFF\xA0"sv, IMAGE_FILE_WSQ},
    {0, "BM"sv, IMAGE_FILE_BMP},
    {0, "\xFF\xD8"sv, IMAGE_FILE_JPEG},
    {0, "\xFF\x4F"sv, IMAGE_FILE_JPEG2000},
    {8, "\x0D\x0A\x87\x0A"sv, IMAGE_FILE_JPEG2000},
    {0, "GIF"sv, IMAGE_FILE_GIF},
    {0, "\x89PNG\x0D\x0A\x1A\x0A"sv, IMAGE_FILE_PNG},
    {0, "II\x2A\x00"sv, IMAGE_FILE_TIFF},
    {0, "MM\x00\x2A"sv, IMAGE_FILE_TIFF},
    {0, "FIR\x00"sv, IMAGE_FILE_FIR},
};

// Reads byte by byte and stops at the first that differs.
bool matches(std::istream& in, const Signature& s) {
  in.clear();
  in.seekg(s.offset);
  for (char expected : s.bytes) {
    const int c = in.get();
    if (c == std::char_traits<char>::eof() || static_cast<char>(c) != expected) return false;
  }
  return true;
}

}  // namespace

ImageFileType detect_image_format(std::istream& in) {
  for (const Signature& s : kSignatures) {
    if (matches(in, s)) return s.type;
    if (in.fail() || in.bad()) return IMAGE_FILE_STREAM_FAILURE;
  }
  return IMAGE_FILE_UNKNOWN;
}
