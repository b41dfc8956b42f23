#pragma once
// Image file types told apart by their leading signature bytes.
#include <iosfwd>

enum ImageFileType {
  IMAGE_FILE_STREAM_FAILURE = -1,
  IMAGE_FILE_UNKNOWN = 0,
  IMAGE_FILE_BMP = 1,
  IMAGE_FILE_JPEG = 2,
  IMAGE_FILE_TIFF = 3,
  IMAGE_FILE_GIF = 4,
  IMAGE_FILE_PNG = 5,
  IMAGE_FILE_JPEG2000 = 6,
  IMAGE_FILE_WSQ = 7,
  IMAGE_FILE_FIR = 8,  // finger image record
};

// Tests the signatures in a fixed order from offset 0 (offset 8 for the
// JPEG 2000 box); the first that matches decides. A stream that fails while a
// signature is read gives IMAGE_FILE_STREAM_FAILURE, so files shorter than a
// signature that matched none before it report failure. Leaves the stream in
// an undefined position.
ImageFileType detect_image_format(std::istream& in);
