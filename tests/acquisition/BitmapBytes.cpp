/*
 * Produces bitmap files in memory through the codec's own writer and reads them back through its
 * loader. The put and get helpers work on little-endian header fields at absolute file offsets and
 * do no bounds check, so the file must already reach past the field.
 */
#include "BitmapBytes.h"

#include <memory>
#include <sstream>

namespace bitmap_bytes {

void put16(std::string& file, std::size_t offset, uint16_t value) {
  file[offset] = static_cast<char>(value & 0xFF);
  file[offset + 1] = static_cast<char>(value >> 8);
}

void put32(std::string& file, std::size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<char>(value >> (8 * i));
}

uint32_t get32(const std::string& file, std::size_t offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(file[offset + i])} << (8 * i);
  return v;
}

std::string grey8(const std::vector<uint8_t>& pixels, int width, int height, float dpi) {
  std::ostringstream out;
  bmp_save_grey(pixels.data(), width, height, false, dpi, dpi, out);
  return out.str();
}

std::string greyAtDepth(const std::vector<uint8_t>& pixels, int width, int height, int depth,
                        bool rle) {
  // Depths above 8 bits have no palette; the unique_ptr then holds null and skips its deleter.
  std::unique_ptr<bmp_palette_entry[], void (*)(bmp_palette_entry*)> palette(
      depth <= 8 ? bmp_grey_palette(1 << depth) : nullptr, bmp_free_palette);
  std::ostringstream out;
  bmp_save_stream(pixels.data(), width, height, depth, palette.get(), true, rle, 0, 0, out);
  return out.str();
}

std::string runLength(int depth, int width, int height, const std::vector<uint8_t>& data) {
  // A blank image supplies valid headers and palette; its encoded pixels are cut off at the offset
  // stored at byte 10 and replaced by data. The file size at 2 and the image size at 34 must then
  // be set to match.
  std::string file = greyAtDepth(std::vector<uint8_t>(width * height, 0), width, height, depth, true);
  const std::size_t offset = get32(file, 10);
  file.resize(offset);
  file.append(data.begin(), data.end());
  put32(file, 2, static_cast<uint32_t>(file.size()));
  put32(file, 34, static_cast<uint32_t>(data.size()));
  return file;
}

Loaded load(const std::string& file, bool grey, const BmpLimits& limits) {
  std::istringstream in(file);
  Loaded r;
  unsigned char* pixels = nullptr;
  r.code = bmp_load(in, grey, &pixels, &r.width, &r.height, &r.dpiX, &r.dpiY, limits);
  if (pixels) {
    // Three bytes per pixel for colour; when the loader hands out no buffer, the vector stays
    // empty.
    r.pixels.assign(pixels, pixels + static_cast<std::size_t>(r.width) * r.height * (grey ? 1 : 3));
    bmp_free(pixels);
  }
  return r;
}

}  // namespace bitmap_bytes
