#pragma once
#include <string>
#include <vector>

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

// A template file's bytes as the library may be given them. Throws
// InputError when they hold no template the tool knows or fewer bytes than
// the record's own length fields and counts say. The library's readers take
// no length and trust those fields; the bytes are then zero-filled up to the
// largest record, so that a record that fails its own format's checks and is
// offered to the other formats' readers is still read inside the buffer.
std::vector<unsigned char> readable_template(std::vector<unsigned char> bytes, const std::string& path);

// Reads a template through the library (context `context`) by converting it
// to an ISO record, for minutiae and image size, and to an ANSI one, for the
// edge count. Throws InputError (with `path`) when the library refuses it.
TemplateInfo describe_template(const std::vector<unsigned char>& bytes, const std::string& path,
                               int context);

// Converts a template; throws InputError when the library refuses it.
std::vector<unsigned char> convert_template(const std::vector<unsigned char>& bytes,
                                            const std::string& path, int context, int formatCode);
