#include "TemplateInfo.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "Errors.h"
#include "Library.h"
#include "dactyra.h"

namespace {

unsigned be16(const std::vector<unsigned char>& b, size_t at) { return (b[at] << 8) | b[at + 1]; }

// The unsigned field of `width` bytes at `at`, or nothing when the file ends
// before it.
std::optional<size_t> field(const std::vector<unsigned char>& b, size_t at, int width, bool bigEndian) {
  if (b.size() < at + width) return std::nullopt;
  size_t value = 0;
  for (int i = 0; i < width; ++i) value |= size_t{b[at + (bigEndian ? width - 1 - i : i)]} << (8 * i);
  return value;
}
std::optional<size_t> le(const std::vector<unsigned char>& b, size_t at, int width) {
  return field(b, at, width, false);
}
std::optional<size_t> be(const std::vector<unsigned char>& b, size_t at, int width) {
  return field(b, at, width, true);
}

// Bytes in the header of an ANSI INCITS 378 record with a 2-byte length.
constexpr size_t kAnsiHeader = 26;

// The byte length a record's own header and counts give it, or nothing when
// the file ends before the fields that tell it.
std::optional<size_t> stated_length(const std::vector<unsigned char>& b, const std::string& format) {
  if (format == "1") {  // tag, version, n; 7 bytes per minutia; m; 2 per edge
    const auto n = le(b, 3, 1);
    if (!n) return std::nullopt;
    const size_t at = 4 + 7 * *n;
    const auto m = le(b, at, 2);
    if (!m) return std::nullopt;
    return at + 2 + 2 * *m;
  }
  if (format == "2") {  // 8 header bytes ending with the count; 3 per record
    const auto c = le(b, 7, 1);
    if (!c) return std::nullopt;
    return 8 + 3 * *c;
  }
  if (format == "3") {  // 7 header bytes ending with n, 9 per minutia; then
                        // the edge, point and polyline counts, each before
                        // its records of 5, 4 and 4 bytes
    const auto n = le(b, 5, 2);
    if (!n) return std::nullopt;
    size_t at = 7 + 9 * *n;
    for (size_t width : {5, 4, 4}) {
      const auto count = le(b, at, 2);
      if (!count) return std::nullopt;
      at += 2 + width * *count;
    }
    return at;
  }
  if (format == "classic") {  // 33 header bytes ending with n, 7 per minutia;
                              // m in 4 bytes, 10 per edge; 4 closing bytes
    const auto n = le(b, 32, 1);
    if (!n) return std::nullopt;
    const size_t at = 33 + 7 * *n;
    const auto m = le(b, at, 4);
    if (!m) return std::nullopt;
    return at + 4 + 10 * *m + 4;
  }
  if (format == "iso") return be(b, 8, 4);
  if (format == "ansi") {  // a 2-byte length, or 0 and then 4 bytes
    const auto length = be(b, 8, 2);
    return length && *length == 0 ? be(b, 10, 4) : length;
  }
  return std::nullopt;
}

// ISO/IEC 19794-2: a 24-byte header, then one finger view of 4 bytes and
// 6 bytes per minutia.
void read_iso_record(const std::vector<unsigned char>& iso, TemplateInfo& info) {
  constexpr size_t kHeader = 24, kView = 4, kMinutia = 6;
  if (iso.size() < kHeader + kView) return;
  info.imageWidth = static_cast<int>(be16(iso, 14));
  info.imageHeight = static_cast<int>(be16(iso, 16));
  const size_t count = iso[kHeader + 3];
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kHeader + kView + i * kMinutia;
    if (at + kMinutia > iso.size()) break;
    MinutiaInfo m;
    const unsigned typeBits = iso[at] >> 6;
    m.type = typeBits == 1 ? 1 : typeBits == 2 ? 2 : 0;
    m.x = static_cast<int>(be16(iso, at) & 0x3FFF);
    m.y = static_cast<int>(be16(iso, at + 2) & 0x3FFF);
    // The record measures angles in 360/256 degree steps, half a turn from
    // the library's own sense.
    m.angle = (iso[at + 4] * 360 / 256 + 180) % 360;
    m.quality = iso[at + 5];
    info.minutiae.push_back(m);
  }
}

// ANSI INCITS 378 as the library writes it: a 26-byte header, one finger
// view of 4 bytes and 6 bytes per minutia (every minutia of the template),
// the extended data length, then the segment block: type, length, "SEG\0"
// and the edge count, little-endian.
int ansi_segment_count(const std::vector<unsigned char>& ansi) {
  constexpr size_t kView = 4, kMinutia = 6, kToCount = 2 + 4 + 4;
  if (ansi.size() < kAnsiHeader + kView) return 0;
  const size_t at = kAnsiHeader + kView + kMinutia * ansi[kAnsiHeader + 3] + kToCount;
  if (at + 2 > ansi.size()) return 0;
  return ansi[at] | (ansi[at + 1] << 8);
}

}  // namespace

std::string detect_template_format(const std::vector<unsigned char>& b) {
  if (b.size() >= 3 && b[0] == 0xA7 && b[1] == 0xFF && b[2] >= 1 && b[2] <= 3)
    return std::to_string(b[2]);
  if (b.size() >= 5 && b[0] == 0x10 && b[1] == 0x27 && b[2] == 0 && b[3] == 0 && b[4] == 0xFF)
    return "classic";
  if (b.size() >= 4 && std::memcmp(b.data(), "FMR\0", 4) == 0) {
    // The length field tells them apart: 4 bytes in ISO records, 2 (or 0
    // and then 4) in ANSI ones. When neither gives the file's size (a cut
    // file), a 2-byte length of at least the ANSI header marks ANSI: an ISO
    // record would have to be over 1.7 MB for it.
    const auto iso = be(b, 8, 4), ansi = be(b, 8, 2), ansiLong = be(b, 10, 4);
    if (iso && *iso == b.size()) return "iso";
    if (ansi && (*ansi == b.size() || (*ansi == 0 && ansiLong && *ansiLong == b.size()))) return "ansi";
    return ansi && *ansi >= kAnsiHeader ? "ansi" : "iso";
  }
  return "";
}

std::vector<unsigned char> readable_template(std::vector<unsigned char> bytes, const std::string& path) {
  const std::string format = detect_template_format(bytes);
  if (format.empty()) throw InputError(path, "not a template the library reads");
  const auto stated = stated_length(bytes, format);
  if (!stated)
    throw InputError(path, "truncated template: the file of " + std::to_string(bytes.size()) +
                               " bytes ends inside the record's header");
  if (bytes.size() < *stated)
    throw InputError(path, "truncated template: its header announces " + std::to_string(*stated) +
                               " bytes, the file holds " + std::to_string(bytes.size()));
  bytes.resize(std::max(bytes.size(), kLargestRecord), 0);
  return bytes;
}

std::vector<unsigned char> convert_template(const std::vector<unsigned char>& bytes,
                                            const std::string& path, int context, int formatCode) {
  const std::vector<unsigned char> readable = readable_template(bytes, path);
  std::vector<unsigned char> out(kLargestRecord);
  int size = static_cast<int>(out.size());
  const int result = OvConvertTemplate(readable.data(), out.data(), &size, context, formatCode);
  if (result != OV_SUCCESS)
    throw InputError(path, result == OV_UNKNOWN_FORMAT  ? "not a template the library reads"
                           : result == OV_INTERNAL_ERROR ? "the format cannot hold this template"
                                                         : describe_result(result));
  out.resize(static_cast<size_t>(size));
  out.shrink_to_fit();
  return out;
}

TemplateInfo describe_template(const std::vector<unsigned char>& bytes, const std::string& path,
                               int context) {
  TemplateInfo info;
  info.format = detect_template_format(bytes);
  info.bytes = bytes.size();
  read_iso_record(convert_template(bytes, path, context, OV_FORMAT_ISO_19794_2), info);
  // ANSI keeps every minutia and edge, whatever the positions.
  info.edges = ansi_segment_count(convert_template(bytes, path, context, OV_FORMAT_ANSI_378));
  return info;
}
