#include "PictureFile.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "Errors.h"

namespace {

std::string lower_ending(const std::string& path) {
  const size_t dot = path.rfind('.');
  std::string ending = dot == std::string::npos ? "" : path.substr(dot);
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ending;
}

void write_png(const ColourPicture& picture, const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(picture.width);
  png.height = static_cast<png_uint_32>(picture.height);
  png.format = PNG_FORMAT_BGR;
  if (!png_image_write_to_file(&png, path.c_str(), 0, picture.bgr.data(), 0, nullptr))
    throw InputError(path, std::string("PNG cannot be written: ") + png.message);
}

void put_le(std::vector<unsigned char>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void write_bmp(const ColourPicture& picture, const std::string& path) {
  const uint32_t stride = (3 * static_cast<uint32_t>(picture.width) + 3) / 4 * 4;
  const uint32_t pixelBytes = stride * static_cast<uint32_t>(picture.height);
  std::vector<unsigned char> header;
  header.push_back('B');
  header.push_back('M');
  put_le(header, 54 + pixelBytes, 4);
  put_le(header, 0, 4);
  put_le(header, 54, 4);
  put_le(header, 40, 4);  // BITMAPINFOHEADER
  put_le(header, static_cast<uint32_t>(picture.width), 4);
  put_le(header, static_cast<uint32_t>(picture.height), 4);  // bottom row first
  put_le(header, 1, 2);
  put_le(header, 24, 2);
  put_le(header, 0, 4);
  put_le(header, pixelBytes, 4);
  const auto perMetre = static_cast<uint32_t>(picture.dpi / 0.0254 + 0.5);
  put_le(header, perMetre, 4);
  put_le(header, perMetre, 4);
  put_le(header, 0, 4);
  put_le(header, 0, 4);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  std::vector<char> row(stride, 0);
  const size_t rowBytes = 3 * static_cast<size_t>(picture.width);
  for (int y = picture.height - 1; y >= 0; --y) {
    std::memcpy(row.data(), picture.bgr.data() + static_cast<size_t>(y) * rowBytes, rowBytes);
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  out.close();
  if (!out) throw InputError(path, "bitmap cannot be written");
}

}  // namespace

bool is_picture_file_name(const std::string& path) {
  const std::string ending = lower_ending(path);
  return ending == ".png" || ending == ".bmp";
}

void write_picture(const ColourPicture& picture, const std::string& path) {
  const std::string ending = lower_ending(path);
  if (ending == ".png")
    write_png(picture, path);
  else if (ending == ".bmp")
    write_bmp(picture, path);
  else
    throw UsageError("the picture is written as .png or .bmp, not '" + path + "'");
}
