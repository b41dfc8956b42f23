// Reading side of the bitmap codec.
#include <algorithm>
#include <climits>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "acquisition/BitmapCodec.h"
#include "acquisition/BitmapHeader.h"
#include "acquisition/RunLength.h"
#include "platform/Console.h"

namespace {

// Turns pixels per metre into dots per inch: 19685 / 39.37 is 500 dpi.
constexpr float kInchesPerMetre = 39.37f;
constexpr std::size_t kReadChunkBytes = 64 * 1024;

struct Rgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// What the headers say, once they passed every check.
struct BitmapLayout {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int depth = 0;
  uint32_t compression = 0;
  uint32_t imageSize = 0;
  int64_t paletteEntries = 0;
  // May be negative after read_layout, when the pixel offset points inside the palette; bmp_load
  // tests for that.
  int64_t gap = 0;  // bytes between the palette and the pixel data
  float dpiX = 0;
  float dpiY = 0;
};

bool palettised(int depth) { return depth <= 8; }

bool supported_compression(uint32_t compression, int depth) {
  return compression == kBitmapUncompressed || (compression == kBitmapRle8 && depth == 8) ||
         (compression == kBitmapRle4 && depth == 4);
}

// Rows are rounded up to whole 32-bit words. Five pixels of 24 bits are 120 bits: (120 + 31) / 32
// = 4 words, 16 bytes. Widening the width first keeps the product from overflowing int.
std::size_t padded_row_bytes(int width, int depth) {
  return (static_cast<std::size_t>(width) * depth + 31) / 32 * 4;
}

// Bytes left in a seekable stream; nullopt when the stream cannot tell.
std::optional<std::size_t> bytes_remaining(std::istream& in) {
  const auto here = in.tellg();
  if (here < 0) return std::nullopt;
  in.seekg(0, std::ios::end);
  const auto end = in.tellg();
  in.seekg(here);
  if (end < 0 || !in) {
    // The failed state has to be cleared first, because seekg does nothing on a failed stream.
    in.clear();
    in.seekg(here);
    return std::nullopt;
  }
  return static_cast<std::size_t>(end - here);
}

// Fills the layout from both headers and leaves the stream at the first palette byte. The order of
// the checks decides which code a file with several defects gets.
int read_layout(std::istream& in, const BmpLimits& limits, BitmapLayout& layout) {
  BitmapFileHeader file;
  if (!read_file_header(in, file) || file.magic != kBitmapMagic) return BMP_READ_BAD_FILE_HEADER;
  BitmapInfoHeader info;
  if (!read_info_header(in, info)) return BMP_READ_BAD_INFO_HEADER;
  // INT32_MIN is refused because its negation below would overflow.
  if (info.size != static_cast<int32_t>(kBitmapInfoHeaderBytes) || info.width <= 0 ||
      info.height == 0 || info.height == INT32_MIN || info.planes <= 0 || info.bitCount <= 0 ||
      info.colorsUsed < 0 || info.colorsImportant < 0) {
    return BMP_READ_BAD_INFO_HEADER;
  }
  if (file.reserved1 != 0 || file.reserved2 != 0 || info.planes != 1) return BMP_READ_UNSUPPORTED;
  const int depth = info.bitCount;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 24 && depth != 32) {
    return BMP_READ_UNSUPPORTED;
  }
  if (!supported_compression(info.compression, depth)) return BMP_READ_UNSUPPORTED;

  int64_t entries = 0;
  if (palettised(depth)) {
    // With colorsUsed 0 the count comes from the offset: 1078 at depth 8 gives (1078 - 54) / 4 =
    // 256 entries. Offset 70 at depth 1 gives 4, capped to 2, and the other 8 bytes become the
    // gap.
    const int64_t most = int64_t{1} << depth;
    entries = info.colorsUsed;
    if (entries == 0) {
      if (file.pixelOffset < kBitmapHeadersBytes + 1) return BMP_READ_BAD_PALETTE;
      // Derived from the offset; room beyond 2^depth entries is a gap.
      entries = std::min<int64_t>((int64_t{file.pixelOffset} - kBitmapHeadersBytes) / 4, most);
    } else if (entries > most) {
      return BMP_READ_BAD_PALETTE;
    }
  }

  layout.width = info.width;
  layout.height = info.height < 0 ? -info.height : info.height;
  layout.topDown = info.height < 0;
  // The product is taken in 64 bits, since two valid int sizes can overflow 32. This cap also
  // bounds the later size calculations.
  if ((limits.maxWidth != -1 && layout.width > limits.maxWidth) ||
      (limits.maxHeight != -1 && layout.height > limits.maxHeight) ||
      int64_t{layout.width} * layout.height > kBmpMaxPixels) {
    return BMP_READ_TOO_LARGE;
  }
  layout.depth = depth;
  layout.compression = info.compression;
  layout.imageSize = info.imageSize;
  layout.paletteEntries = entries;
  // At 24 and 32 bits entries is 0, so a colour table present in such a file counts as gap and is
  // skipped.
  layout.gap = int64_t{file.pixelOffset} - int64_t{kBitmapHeadersBytes} - 4 * entries;
  layout.dpiX = static_cast<float>(info.xPelsPerMeter) / kInchesPerMetre;
  layout.dpiY = static_cast<float>(info.yPelsPerMeter) / kInchesPerMetre;
  return BMP_READ_OK;
}

// Colour of every possible index: palette entries, then the index as grey.
int read_colour_table(std::istream& in, int64_t entries, Rgb (&colours)[256]) {
  // Filling all 256 slots first means an index beyond a short palette still finds a defined
  // colour. The loop below relies on read_layout having limited entries to 2^depth, at most 256.
  for (int i = 0; i < 256; ++i) {
    colours[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
  }
  for (int64_t i = 0; i < entries; ++i) {
    unsigned char bgrx[4];
    if (!in.read(reinterpret_cast<char*>(bgrx), 4)) return BMP_READ_BAD_PALETTE;
    colours[i] = {bgrx[2], bgrx[1], bgrx[0]};
  }
  return BMP_READ_OK;
}

// Writes decoded pixels in the caller's format.
class PixelSink {
 public:
  // Keeps references to the output and colour table, so both must outlive the sink. The grey of
  // each index is worked out once here, which spares putIndex the division per pixel.
  PixelSink(unsigned char* out, int width, bool grey, const Rgb (&colours)[256])
      : out_(out), width_(width), grey_(grey), colours_(colours) {
    for (int i = 0; i < 256; ++i) greyOfIndex_[i] = grey_of(colours[i]);
  }

  // Row and column are not checked; callers pass output coordinates, row 0 at the top.
  void put(int row, int column, Rgb c) {
    const std::size_t at = static_cast<std::size_t>(row) * width_ + column;
    if (grey_) {
      out_[at] = grey_of(c);
    } else {
      out_[3 * at] = c.red;
      out_[3 * at + 1] = c.green;
      out_[3 * at + 2] = c.blue;
    }
  }

  void putIndex(int row, int column, int index) {
    if (grey_) {
      out_[static_cast<std::size_t>(row) * width_ + column] = greyOfIndex_[index];
    } else {
      put(row, column, colours_[index]);
    }
  }

 private:
  // Plain average, rounded down: (10, 20, 40) gives 70 / 3 = 23. The sum is an int, so it cannot
  // wrap at 255.
  static unsigned char grey_of(Rgb c) {
    return static_cast<unsigned char>((c.red + c.green + c.blue) / 3);
  }

  unsigned char* out_;
  int width_;
  bool grey_;
  const Rgb (&colours_)[256];
  unsigned char greyOfIndex_[256];
};

int read_uncompressed(std::istream& in, const BitmapLayout& layout, PixelSink& sink) {
  std::vector<unsigned char> row(padded_row_bytes(layout.width, layout.depth));
  const int depth = layout.depth;
  for (int r = 0; r < layout.height; ++r) {
    if (!in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(row.size()))) {
      return BMP_READ_BAD_PIXELS;
    }
    // Bottom-up files start with the lowest row: at height 3, file row 0 lands in output row 2.
    const int target = layout.topDown ? r : layout.height - 1 - r;
    for (int x = 0; x < layout.width; ++x) {
      if (depth == 24 || depth == 32) {
        // Pixels are stored blue, green, red; at 32 bits the fourth byte is ignored.
        const unsigned char* p = row.data() + static_cast<std::size_t>(x) * (depth / 8);
        sink.put(target, x, {p[2], p[1], p[0]});
        continue;
      }
      if (depth == 8) {
        sink.putIndex(target, x, row[x]);
        continue;
      }
      // Packed pixels start at the high bits of each byte. At depth 2, x = 5 begins at bit 10:
      // byte 1, shift 8 - 2 - 2 = 4, mask 3.
      const std::size_t bit = static_cast<std::size_t>(x) * depth;
      const int shift = 8 - depth - static_cast<int>(bit % 8);
      sink.putIndex(target, x, (row[bit / 8] >> shift) & ((1 << depth) - 1));
    }
  }
  return BMP_READ_OK;
}

int read_run_length(std::istream& in, const BitmapLayout& layout, PixelSink& sink) {
  // Read in chunks so a hostile image-size field costs no more than the file holds.
  std::vector<uint8_t> data;
  while (data.size() < layout.imageSize) {
    // An image size of 150000 is read as 65536, 65536 and 18928 bytes.
    const std::size_t take = std::min<std::size_t>(kReadChunkBytes, layout.imageSize - data.size());
    const std::size_t at = data.size();
    data.resize(at + take);
    if (!in.read(reinterpret_cast<char*>(data.data() + at), static_cast<std::streamsize>(take))) {
      return BMP_READ_BAD_PIXELS;
    }
  }
  // Starts at index 0, so a pixel the decoder leaves unwritten still has a defined value.
  std::vector<uint8_t> indices(static_cast<std::size_t>(layout.width) * layout.height, 0);
  const int code =
      rle_decode(data.data(), data.size(), layout.depth, layout.width, layout.height, indices.data());
  if (code != RLE_DECODE_OK) {
    console_print("erro: %d\n", code);
    return BMP_READ_BAD_PIXELS;
  }
  for (int r = 0; r < layout.height; ++r) {
    const uint8_t* row = indices.data() + static_cast<std::size_t>(r) * layout.width;
    for (int x = 0; x < layout.width; ++x) sink.putIndex(layout.height - 1 - r, x, row[x]);
  }
  return BMP_READ_OK;
}

// Refuses pixel data the stream cannot hold before the output is allocated.
bool pixel_data_present(std::istream& in, const BitmapLayout& layout) {
  const auto remaining = bytes_remaining(in);
  if (!remaining) return true;  // unseekable: the reads themselves will tell
  // Uncompressed data is measured from the dimensions, not from imageSize, which plays no part in
  // reading it. Run-length data has no size derivable from the dimensions, so the declared one
  // counts.
  const std::size_t needed = layout.compression == kBitmapUncompressed
                                 ? padded_row_bytes(layout.width, layout.depth) * layout.height
                                 : layout.imageSize;
  return needed <= *remaining;
}

}  // namespace

// The steps follow the stream: headers, palette, gap, pixels. The output is allocated only after
// the size limits and the presence check have passed. On failure *pixels is null and the other
// results are left untouched.
int bmp_load(std::istream& in, bool grey, unsigned char** pixels, int* width, int* height,
             float* dpiX, float* dpiY, const BmpLimits& limits) {
  *pixels = nullptr;
  // The vectors in the pixel readers may throw bad_alloc; it becomes a result code here, and the
  // unique_ptr frees the output.
  try {
    BitmapLayout layout;
    if (int r = read_layout(in, limits, layout)) return r;
    Rgb colours[256];
    if (int r = read_colour_table(in, layout.paletteEntries, colours)) return r;
    if (layout.gap < 0) return BMP_READ_BAD_OFFSET;
    in.ignore(static_cast<std::streamsize>(layout.gap));
    // ignore() reaching the end of the stream sets only eofbit, so the count is what reveals a gap
    // cut short.
    if (in.gcount() != layout.gap || in.bad()) return BMP_READ_BAD_OFFSET;
    if (!pixel_data_present(in, layout)) return BMP_READ_BAD_PIXELS;

    // Cannot overflow: read_layout caps the pixels at 2^26, so RGB needs at most 201326592 bytes.
    const std::size_t bytes =
        static_cast<std::size_t>(layout.width) * layout.height * (grey ? 1 : 3);
    std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[bytes]);
    if (!out) return BMP_READ_NO_MEMORY;
    PixelSink sink(out.get(), layout.width, grey, colours);
    const int r = layout.compression == kBitmapUncompressed ? read_uncompressed(in, layout, sink)
                                                            : read_run_length(in, layout, sink);
    if (r != BMP_READ_OK) return r;
    *pixels = out.release();
    *width = layout.width;
    *height = layout.height;
    *dpiX = layout.dpiX;
    *dpiY = layout.dpiY;
    return BMP_READ_OK;
  } catch (const std::bad_alloc&) {
    return BMP_READ_NO_MEMORY;
  }
}

int bmp_load_grey(std::istream& in, unsigned char** pixels, int* width, int* height, float* dpiX,
                  float* dpiY, const BmpLimits& limits) {
  return bmp_load(in, true, pixels, width, height, dpiX, dpiY, limits);
}

int bmp_load_rgb(std::istream& in, unsigned char** pixels, int* width, int* height, float* dpiX,
                 float* dpiY, const BmpLimits& limits) {
  return bmp_load(in, false, pixels, width, height, dpiX, dpiY, limits);
}

// Matches the new[] in bmp_load; null is allowed.
void bmp_free(unsigned char* pixels) { delete[] pixels; }
