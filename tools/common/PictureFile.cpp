/*
 * Encodes the whole picture in memory and hands the bytes to write_output_file, so a failed
 * encoding leaves the target as it was. The file name's ending, put in lower case, alone decides
 * the encoder. libpng produces the PNG, while the bitmap's header and rows are put together here
 * byte by byte.
 */
#include "PictureFile.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "Errors.h"
#include "OutputFile.h"

namespace {

// Takes everything from the last dot, so "a.b.PNG" gives ".png" and a name without a dot gives "".
// The lambda takes unsigned char because std::tolower is undefined for negative char values.
std::string lower_ending(const std::string& path) {
  const size_t dot = path.rfind('.');
  std::string ending = dot == std::string::npos ? "" : path.substr(dot);
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ending;
}

std::vector<unsigned char> encode_png(const ColourPicture& picture) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(picture.width);
  png.height = static_cast<png_uint_32>(picture.height);
  png.format = PNG_FORMAT_BGR;
  png_alloc_size_t size = 0;
  std::vector<unsigned char> bytes;
  // The first call only works out the encoded size; the second fills the buffer and sets size to
  // the bytes used. Row stride 0 tells libpng that the rows are packed.
  if (png_image_write_get_memory_size(png, size, 0, picture.bgr.data(), 0, nullptr)) {
    bytes.resize(size);
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, picture.bgr.data(), 0, nullptr)) {
      bytes.resize(size);
      return bytes;
    }
  }
  throw LibraryError(std::string("the picture cannot be encoded as PNG: ") + png.message);
}

// Low byte first whatever the host's byte order: 54 in 4 bytes gives 54, 0, 0, 0.
void put_le(std::vector<unsigned char>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::vector<unsigned char> encode_bmp(const ColourPicture& picture) {
  // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16.
  const uint32_t stride = (3 * static_cast<uint32_t>(picture.width) + 3) / 4 * 4;
  const uint32_t pixelBytes = stride * static_cast<uint32_t>(picture.height);
  std::vector<unsigned char> bmp;
  bmp.reserve(54 + pixelBytes);
  bmp.push_back('B');
  bmp.push_back('M');
  put_le(bmp, 54 + pixelBytes, 4);
  put_le(bmp, 0, 4);
  put_le(bmp, 54, 4);
  put_le(bmp, 40, 4);  // BITMAPINFOHEADER
  put_le(bmp, static_cast<uint32_t>(picture.width), 4);
  put_le(bmp, static_cast<uint32_t>(picture.height), 4);  // bottom row first
  put_le(bmp, 1, 2);
  put_le(bmp, 24, 2);
  put_le(bmp, 0, 4);
  put_le(bmp, pixelBytes, 4);
  // Dots per inch become dots per metre, rounded to nearest: 500 dpi gives 19685.
  const auto perMetre = static_cast<uint32_t>(picture.dpi / 0.0254 + 0.5);
  put_le(bmp, perMetre, 4);
  put_le(bmp, perMetre, 4);
  put_le(bmp, 0, 4);
  put_le(bmp, 0, 4);
  const size_t rowBytes = 3 * static_cast<size_t>(picture.width);
  for (int y = picture.height - 1; y >= 0; --y) {
    const unsigned char* row = picture.bgr.data() + static_cast<size_t>(y) * rowBytes;
    bmp.insert(bmp.end(), row, row + rowBytes);
    bmp.insert(bmp.end(), stride - rowBytes, 0);
  }
  return bmp;
}

}  // namespace

bool is_picture_file_name(const std::string& path) {
  const std::string ending = lower_ending(path);
  return ending == ".png" || ending == ".bmp";
}

void write_picture(const ColourPicture& picture, const std::string& path) {
  const std::string ending = lower_ending(path);
  if (ending != ".png" && ending != ".bmp")
    throw UsageError("the picture is written as .png or .bmp, not '" + path + "'");
  write_output_file(path, ending == ".png" ? encode_png(picture) : encode_bmp(picture));
}
