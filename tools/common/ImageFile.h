#pragma once
#include <string>
#include <vector>

// An 8-bit grey image read from a file: rows top first, no padding.
struct GreyImage {
  int width = 0;
  int height = 0;
  int dpi = 0;  // resolution recorded in the file; 0 when it records none
  std::vector<unsigned char> pixels;
};

// Kinds of input file told apart by their first bytes.
enum class FileKind { kBitmap, kPng, kPgm, kTiff, kOther };
FileKind sniff_file_kind(const std::vector<unsigned char>& head);
// The kind of a file by its first bytes; throws InputError when it is a
// folder or cannot be opened.
FileKind sniff_file(const std::string& path);

// Reads a Windows bitmap (through the library's file source), PNG, PGM or
// TIFF file. Throws InputError naming the file and the reason.
GreyImage read_grey_image(const std::string& path);

// The whole file; throws InputError when it cannot be read or exceeds
// maxBytes.
std::vector<unsigned char> read_file_bytes(const std::string& path, size_t maxBytes);
