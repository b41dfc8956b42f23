#pragma once
#include <string>
#include <vector>

// A colour picture: 3 bytes per pixel, blue, green, red, rows top first (the
// biometric display's layout).
struct ColourPicture {
  int width = 0;
  int height = 0;
  int dpi = 500;  // recorded in bitmap files
  std::vector<unsigned char> bgr;
};

// Writes the picture as PNG (".png") or as a 24-bit Windows bitmap (".bmp"),
// chosen by the file name's ending. Throws UsageError for another ending and
// OutputError when the file cannot be written.
void write_picture(const ColourPicture& picture, const std::string& path);

// True when the name ends in ".png" or ".bmp" (any case).
bool is_picture_file_name(const std::string& path);
