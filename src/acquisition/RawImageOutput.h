#pragma once
// Raw 8-bit grey images (rows top first, no padding) as bitmap handles and as
// bitmap files.
#include "dactyra.h"

// Makes an 8-bit grey-ramp bitmap of the image, selects it into the device
// context (left selected; a null context is allowed) and writes the handle to
// *bitmap. 0; -5 null pixels; -6 width or height <= 0 or the bitmap cannot be
// created (*bitmap null); -7 out of memory before anything was created
// (*bitmap untouched).
int rawImageToHandle(const unsigned char* pixels, int width, int height, HDC dc, HBITMAP* bitmap);

// The same with the codes -1 (out of memory) and -2 (not created).
int img_gray_to_dib_section(const unsigned char* pixels, int width, int height, HDC dc,
                            HBITMAP* bitmap);

// Writes the image as an 8-bit grey bitmap file (format 501), 0 pixels per
// metre, through a temporary file in the same folder that replaces the file
// only once complete (replace_file_contents). 0; -5 null pixels or file name;
// -208 another format; -6 width or height <= 0 (nothing created); -207 the
// file cannot be written (an existing file is left as it was).
int saveRawImageToFile(const unsigned char* pixels, int width, int height, const char* fileName,
                       int imageFormat);
