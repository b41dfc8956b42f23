#include "TemplateInfo.h"

#include <cstring>

#include "Errors.h"
#include "Library.h"
#include "dactyra.h"

namespace {


unsigned be16(const std::vector<unsigned char>& b, size_t at) { return (b[at] << 8) | b[at + 1]; }
unsigned long be32(const std::vector<unsigned char>& b, size_t at) {
  return (static_cast<unsigned long>(be16(b, at)) << 16) | be16(b, at + 2);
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
  constexpr size_t kHeader = 26, kView = 4, kMinutia = 6, kToCount = 2 + 4 + 4;
  if (ansi.size() < kHeader + kView) return 0;
  const size_t at = kHeader + kView + kMinutia * ansi[kHeader + 3] + kToCount;
  if (at + 2 > ansi.size()) return 0;
  return ansi[at] | (ansi[at + 1] << 8);
}

}  // namespace

std::string detect_template_format(const std::vector<unsigned char>& b) {
  if (b.size() >= 3 && b[0] == 0xA7 && b[1] == 0xFF && b[2] >= 1 && b[2] <= 3)
    return std::to_string(b[2]);
  if (b.size() >= 5 && b[0] == 0x10 && b[1] == 0x27 && b[2] == 0 && b[3] == 0 && b[4] == 0xFF)
    return "classic";
  if (b.size() >= 14 && std::memcmp(b.data(), "FMR\0", 4) == 0) {
    // The length field tells them apart: 4 bytes in ISO records, 2 (or 0
    // and then 4) in ANSI ones.
    if (be32(b, 8) == b.size()) return "iso";
    if (be16(b, 8) == b.size() || (be16(b, 8) == 0 && be32(b, 10) == b.size())) return "ansi";
    return "iso";
  }
  return "";
}

void check_template_length(const std::vector<unsigned char>& b, const std::string& path) {
  size_t announced = 0;
  const std::string format = detect_template_format(b);
  if (format == "1") {
    // 4 header bytes, 7 per minutia, the edge count, 2 per edge.
    announced = 4 + 7 * static_cast<size_t>(b.size() > 3 ? b[3] : 0) + 2;
    if (b.size() >= announced) announced += 2 * static_cast<size_t>(b[announced - 2] | (b[announced - 1] << 8));
  } else if (format == "2") {
    // 8 header bytes and 3 per record.
    announced = 8 + 3 * static_cast<size_t>(b.size() > 7 ? b[7] : 0);
  }
  if (b.size() < announced)
    throw InputError(path, "truncated template: its header announces " + std::to_string(announced) +
                               " bytes, the file holds " + std::to_string(b.size()));
}

std::vector<unsigned char> convert_template(const std::vector<unsigned char>& bytes,
                                            const std::string& path, int context, int formatCode) {
  check_template_length(bytes, path);
  // Template readers trust the counts in the record's header; zero padding
  // keeps a truncated file from sending them past the bytes read.
  std::vector<unsigned char> padded(bytes);
  padded.resize(bytes.size() + kTemplateReadPadding, 0);
  std::vector<unsigned char> out(kTemplateCapacity);
  int size = kTemplateCapacity;
  const int result = OvConvertTemplate(padded.data(), out.data(), &size, context, formatCode);
  if (result != OV_SUCCESS)
    throw InputError(path, result == OV_UNKNOWN_FORMAT  ? "not a template the library reads"
                           : result == OV_INTERNAL_ERROR ? "the format cannot hold this template"
                                                         : describe_result(result));
  out.resize(static_cast<size_t>(size));
  return out;
}

TemplateInfo describe_template(const std::vector<unsigned char>& bytes, const std::string& path,
                               int context) {
  TemplateInfo info;
  info.format = detect_template_format(bytes);
  if (info.format.empty()) throw InputError(path, "not a template the library reads");
  info.bytes = bytes.size();
  read_iso_record(convert_template(bytes, path, context, OV_FORMAT_ISO_19794_2), info);
  // ANSI keeps every minutia and edge, whatever the positions.
  info.edges = ansi_segment_count(convert_template(bytes, path, context, OV_FORMAT_ANSI_378));
  return info;
}
