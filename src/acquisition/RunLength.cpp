#include "acquisition/RunLength.h"

namespace {

constexpr uint8_t kEscape = 0;
constexpr uint8_t kEndOfRow = 0;
constexpr uint8_t kEndOfBitmap = 1;
constexpr uint8_t kMove = 2;
constexpr int kMinAbsoluteRun = 3;
constexpr int kMaxRun = 254;

// Pixel k of a run or absolute run: RLE4 bytes hold two pixels, high nibble first.
uint8_t pixel_of(const uint8_t* bytes, int k, int bitsPerPixel) {
  if (bitsPerPixel == 8) return bytes[k];
  const uint8_t b = bytes[k / 2];
  return (k % 2 == 0) ? static_cast<uint8_t>(b >> 4) : static_cast<uint8_t>(b & 0x0F);
}

std::size_t absolute_run_bytes(int pixels, int bitsPerPixel) {
  const std::size_t bytes = bitsPerPixel == 8 ? pixels : (pixels + 1) / 2;
  return bytes + (bytes & 1);  // padded to an even count
}

}  // namespace

int rle_decode(const uint8_t* data, std::size_t size, int bitsPerPixel, int width, int height,
               uint8_t* indices) {
  int64_t x = 0;
  int64_t y = 0;
  std::size_t p = 0;
  auto fits = [&](int count) -> int {
    if (y >= height) return RLE_DECODE_PAST_IMAGE;
    if (x + count > width) return RLE_DECODE_PAST_ROW;
    return RLE_DECODE_OK;
  };
  while (p < size) {
    if (size - p < 2) return RLE_DECODE_TRUNCATED;
    const uint8_t count = data[p];
    const uint8_t value = data[p + 1];
    p += 2;
    if (count != kEscape) {
      if (int r = fits(count)) return r;
      uint8_t* row = indices + y * width;
      for (int k = 0; k < count; ++k) row[x + k] = pixel_of(&value, bitsPerPixel == 8 ? 0 : k % 2, bitsPerPixel);
      x += count;
      continue;
    }
    switch (value) {
      case kEndOfRow:
        x = 0;
        ++y;
        break;
      case kEndOfBitmap:
        return RLE_DECODE_OK;
      case kMove: {
        if (size - p < 2) return RLE_DECODE_TRUNCATED;
        x += data[p];
        y += data[p + 1];
        p += 2;
        if (x > width) return RLE_DECODE_PAST_ROW;
        if (y > height) return RLE_DECODE_PAST_IMAGE;
        break;
      }
      default: {
        const int n = value;
        const std::size_t bytes = absolute_run_bytes(n, bitsPerPixel);
        if (size - p < bytes) return RLE_DECODE_TRUNCATED;
        if (int r = fits(n)) return r;
        uint8_t* row = indices + y * width;
        for (int k = 0; k < n; ++k) row[x + k] = pixel_of(data + p, k, bitsPerPixel);
        x += n;
        p += bytes;
      }
    }
  }
  return RLE_DECODE_OK;  // data without the closing escape ends the bitmap as well
}

void rle_encode_row(const uint8_t* indices, int width, int bitsPerPixel,
                    std::vector<uint8_t>& out) {
  auto run_length = [&](int i) {
    int n = 1;
    while (i + n < width && n < kMaxRun && indices[i + n] == indices[i]) ++n;
    return n;
  };
  int i = 0;
  while (i < width) {
    const int run = run_length(i);
    if (run >= 2) {
      const uint8_t v = indices[i];
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(bitsPerPixel == 8 ? v : static_cast<uint8_t>((v << 4) | v));
      i += run;
      continue;
    }
    // Changing values up to the start of the next repeat.
    int j = i;
    while (j < width && j - i < kMaxRun && (j + 1 >= width || indices[j] != indices[j + 1])) ++j;
    const int n = j - i;
    if (n < kMinAbsoluteRun) {
      for (int k = i; k < j; ++k) {
        const uint8_t v = indices[k];
        out.push_back(1);
        out.push_back(bitsPerPixel == 8 ? v : static_cast<uint8_t>(v << 4));
      }
    } else {
      out.push_back(kEscape);
      out.push_back(static_cast<uint8_t>(n));
      const std::size_t start = out.size();
      out.resize(start + absolute_run_bytes(n, bitsPerPixel), 0);
      for (int k = 0; k < n; ++k) {
        const uint8_t v = indices[i + k];
        if (bitsPerPixel == 8) {
          out[start + k] = v;
        } else {
          out[start + k / 2] |= static_cast<uint8_t>(k % 2 == 0 ? v << 4 : v);
        }
      }
    }
    i = j;
  }
}

void rle_append_end_of_row(std::vector<uint8_t>& out) {
  out.push_back(kEscape);
  out.push_back(kEndOfRow);
}

void rle_append_end_of_bitmap(std::vector<uint8_t>& out) {
  out.push_back(kEscape);
  out.push_back(kEndOfBitmap);
}
