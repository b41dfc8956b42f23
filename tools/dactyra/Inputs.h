#pragma once
#include <string>
#include <vector>

// A comparison input: a template file as it is, or an image file extracted
// into a format 1 template. Told apart by the file's content. Throws
// InputError when it is neither or the library refuses it.
std::vector<unsigned char> load_comparison_input(const std::string& path, int dpi, int context);
