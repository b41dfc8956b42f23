#pragma once
#include <string>
#include <vector>

// Zero bytes the tool appends to a template read from a file: more than the
// largest record any header can announce (format 1 with 255 minutiae and
// 65535 edges), since the library's readers trust the record's counts.
constexpr size_t kTemplateReadPadding = 256 * 1024;

// Largest template file the tool reads.
constexpr size_t kMaxTemplateFile = 4 * 1024 * 1024;

// What the tool shows of a template.
struct MinutiaInfo {
  int x, y;
  int type;   // 1 ridge ending, 2 bifurcation, 0 other
  int angle;  // degrees as the library keeps them
  int quality;
};

struct TemplateInfo {
  std::string format;  // "1", "2", "3", "classic", "iso" or "ansi"
  size_t bytes = 0;
  int imageWidth = 0, imageHeight = 0;
  std::vector<MinutiaInfo> minutiae;
  int edges = 0;
};

// The stored format a buffer's header names, or "" when it names none.
std::string detect_template_format(const std::vector<unsigned char>& bytes);

// Throws InputError when the buffer is shorter than its header announces
// (formats 1 and 2, whose sizes follow from their counts; the records with
// a length field are checked by the library).
void check_template_length(const std::vector<unsigned char>& bytes, const std::string& path);

// Reads a template through the library (context `context`) by converting it
// to an ISO record, for minutiae and image size, and to an ANSI one, for the
// edge count. Throws InputError (with `path`) when the library refuses it.
TemplateInfo describe_template(const std::vector<unsigned char>& bytes, const std::string& path,
                               int context);

// Converts a template; throws InputError when the library refuses it.
std::vector<unsigned char> convert_template(const std::vector<unsigned char>& bytes,
                                            const std::string& path, int context, int formatCode);
