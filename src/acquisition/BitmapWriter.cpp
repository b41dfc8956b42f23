// Writing side of the bitmap codec, and its palettes.
#include <cmath>
#include <cstdint>
#include <new>
#include <ostream>
#include <vector>

#include "acquisition/BitmapCodec.h"
#include "acquisition/BitmapHeader.h"
#include "acquisition/RunLength.h"

namespace {

constexpr double kInchesPerMetre = 39.37;
constexpr std::size_t kMaxFileBytes = UINT32_MAX;

int32_t pixels_per_metre(float dpi) {
  const double ppm = static_cast<double>(dpi) * kInchesPerMetre;
  if (!(ppm >= INT32_MIN && ppm <= INT32_MAX)) return INT32_MIN;  // 0x80000000: not representable
  return static_cast<int32_t>(ppm);
}

bool supported_depth(int depth) {
  return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 24 || depth == 32;
}

// Source pixels as colours, and colours as palette indices.
class SourceImage {
 public:
  SourceImage(const unsigned char* pixels, int width, bool grey, const bmp_palette_entry* palette,
              int paletteEntries)
      : pixels_(pixels), width_(width), grey_(grey), palette_(palette), entries_(paletteEntries) {
    if (grey_) {
      for (int v = 0; v < 256; ++v) greyIndex_[v] = find(v, v, v);
    }
  }

  void colour(int row, int x, uint8_t& r, uint8_t& g, uint8_t& b) const {
    const std::size_t at = static_cast<std::size_t>(row) * width_ + x;
    if (grey_) {
      r = g = b = pixels_[at];
    } else {
      r = pixels_[3 * at];
      g = pixels_[3 * at + 1];
      b = pixels_[3 * at + 2];
    }
  }

  // Index of the first palette entry equal to the pixel's colour, 0 when none is.
  uint8_t index(int row, int x) const {
    if (grey_) return greyIndex_[pixels_[static_cast<std::size_t>(row) * width_ + x]];
    uint8_t r, g, b;
    colour(row, x, r, g, b);
    return find(r, g, b);
  }

 private:
  uint8_t find(int r, int g, int b) const {
    for (int i = 0; i < entries_; ++i) {
      const bmp_palette_entry& e = palette_[i];
      if (e.red == r && e.green == g && e.blue == b) return static_cast<uint8_t>(i);
    }
    return 0;
  }

  const unsigned char* pixels_;
  int width_;
  bool grey_;
  const bmp_palette_entry* palette_;
  int entries_;
  uint8_t greyIndex_[256] = {};
};

std::vector<uint8_t> encode_uncompressed(const SourceImage& src, int width, int height, int depth,
                                         std::size_t rowBytes) {
  std::vector<uint8_t> data(rowBytes * height, 0);
  for (int r = 0; r < height; ++r) {
    uint8_t* out = data.data() + static_cast<std::size_t>(r) * rowBytes;
    const int source = height - 1 - r;  // the file stores the bottom row first
    for (int x = 0; x < width; ++x) {
      if (depth == 24 || depth == 32) {
        uint8_t* p = out + static_cast<std::size_t>(x) * (depth / 8);
        src.colour(source, x, p[2], p[1], p[0]);
        continue;
      }
      if (depth == 8) {
        out[x] = src.index(source, x);
        continue;
      }
      const std::size_t bit = static_cast<std::size_t>(x) * depth;
      const int shift = 8 - depth - static_cast<int>(bit % 8);
      out[bit / 8] |= static_cast<uint8_t>(src.index(source, x) << shift);
    }
  }
  return data;
}

std::vector<uint8_t> encode_run_length(const SourceImage& src, int width, int height, int depth) {
  std::vector<uint8_t> data;
  std::vector<uint8_t> indices(width);
  for (int r = 0; r < height; ++r) {
    const int source = height - 1 - r;
    for (int x = 0; x < width; ++x) indices[x] = src.index(source, x);
    if (r > 0) rle_append_end_of_row(data);
    rle_encode_row(indices.data(), width, depth, data);
  }
  rle_append_end_of_bitmap(data);
  return data;
}

}  // namespace

int bmp_save_stream(const unsigned char* pixels, int width, int height, int depth,
                    const bmp_palette_entry* palette, bool greySource, bool rle, float dpiX,
                    float dpiY, std::ostream& out) {
  if (!supported_depth(depth) || (rle && depth != 4 && depth != 8) || width <= 0 || height <= 0) {
    return BMP_WRITE_UNSUPPORTED;
  }
  const int entries = depth <= 8 ? 1 << depth : 0;
  if (entries > 0 && !palette) return BMP_WRITE_PALETTE_FAILED;
  if (!pixels) return BMP_WRITE_PIXELS_FAILED;
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * depth + 31) / 32 * 4;
  if (rowBytes * height > kMaxFileBytes ||
      static_cast<std::size_t>(width) * height > kMaxFileBytes / 3) {
    return BMP_WRITE_PIXELS_FAILED;
  }

  std::vector<uint8_t> data;
  try {
    const SourceImage src(pixels, width, greySource, palette, entries);
    data = rle ? encode_run_length(src, width, height, depth)
               : encode_uncompressed(src, width, height, depth, rowBytes);
  } catch (const std::bad_alloc&) {
    return BMP_WRITE_PIXELS_FAILED;
  }
  const std::size_t offset = kBitmapHeadersBytes + 4 * static_cast<std::size_t>(entries);
  if (data.size() > kMaxFileBytes - offset) return BMP_WRITE_PIXELS_FAILED;

  BitmapFileHeader file;
  file.fileSize = static_cast<uint32_t>(offset + data.size());
  file.pixelOffset = static_cast<uint32_t>(offset);
  BitmapInfoHeader info;
  info.width = width;
  info.height = height;
  info.bitCount = static_cast<int16_t>(depth);
  info.compression = !rle ? kBitmapUncompressed : depth == 8 ? kBitmapRle8 : kBitmapRle4;
  info.imageSize = static_cast<uint32_t>(data.size());
  info.xPelsPerMeter = pixels_per_metre(dpiX);
  info.yPelsPerMeter = pixels_per_metre(dpiY);
  info.colorsUsed = entries;
  if (!write_file_header(out, file)) return BMP_WRITE_FILE_HEADER_FAILED;
  if (!write_info_header(out, info)) return BMP_WRITE_INFO_HEADER_FAILED;
  for (int i = 0; i < entries; ++i) {
    const char bgrx[4] = {static_cast<char>(palette[i].blue), static_cast<char>(palette[i].green),
                          static_cast<char>(palette[i].red), static_cast<char>(palette[i].reserved)};
    if (!out.write(bgrx, 4)) return BMP_WRITE_PALETTE_FAILED;
  }
  if (!out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
    return BMP_WRITE_PIXELS_FAILED;
  }
  return BMP_WRITE_OK;
}

int bmp_save_grey(const unsigned char* pixels, int width, int height, bool rle, float dpiX,
                  float dpiY, std::ostream& out) {
  bmp_palette_entry* palette = bmp_grey_palette(256);
  if (!palette) return BMP_WRITE_NO_PALETTE_MEMORY;
  const int r = bmp_save_stream(pixels, width, height, 8, palette, true, rle, dpiX, dpiY, out);
  bmp_free_palette(palette);
  return r;
}

int bmp_save(const unsigned char* pixels, int width, int height, int depth,
             const bmp_palette_entry* palette, bool rle, float dpiX, float dpiY,
             std::ostream& out) {
  return bmp_save_stream(pixels, width, height, depth, palette, false, rle, dpiX, dpiY, out);
}

bmp_palette_entry* bmp_grey_palette(int n) {
  if (n < 1 || n > 256) return nullptr;
  auto* palette = new (std::nothrow) bmp_palette_entry[n];
  if (!palette) return nullptr;
  for (int k = 0; k < n; ++k) {
    const auto v = static_cast<uint16_t>((256 / n) * k);
    palette[k] = {v, v, v, 0};
  }
  return palette;
}

bmp_palette_entry* bmp_palette_from_rgb(const unsigned char* rgbTriples, int n) {
  if (!rgbTriples || n < 1 || n > 256) return nullptr;
  auto* palette = new (std::nothrow) bmp_palette_entry[n];
  if (!palette) return nullptr;
  for (int k = 0; k < n; ++k) {
    palette[k] = {rgbTriples[3 * k], rgbTriples[3 * k + 1], rgbTriples[3 * k + 2], 0};
  }
  return palette;
}

void bmp_free_palette(bmp_palette_entry* palette) { delete[] palette; }
