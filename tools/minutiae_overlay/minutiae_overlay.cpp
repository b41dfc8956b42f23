// minutiae_overlay: runs the whole minutiae detector on BMP fingerprints and
// prints, per image, the minutiae counts and the time taken; with --prefix it
// also draws the minutiae at twice the size over the image and over the
// binary image as PNG (red ridge endings, blue bifurcations, a tick along
// each direction, brighter when more reliable).
//
//   minutiae_overlay [--prefix OUT] IMAGE.bmp ...
//
// Images above 500 dpi (by their header) are first scaled to 500 dpi, as the
// extraction pipeline does. Exit codes: 0 success, 1 an image failed, 2 usage.
#include <png.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "acquisition/BitmapCodec.h"
#include "extraction/lfs/lfs.h"
#include "extraction/rect_resample.h"

namespace {

struct Grey {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// False when the file cannot be opened or decoded. Otherwise out holds w x h grey bytes row by
// row, with no padding between rows.
bool read_bmp_at_500dpi(const std::string& path, Grey& out) {
  std::ifstream in(path, std::ios::binary);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  float dpiX = 0, dpiY = 0;
  if (!in || bmp_load_grey(in, &pixels, &w, &h, &dpiX, &dpiY) != 0) return false;
  // One factor, taken from the horizontal resolution, serves both axes. A header of 1000 dpi gives
  // 0.5, so 800 x 600 becomes 400 x 300. Anything up to 505 counts as 500 already and is left
  // unsampled, and lower resolutions are never enlarged.
  const double scale = dpiX > 505.0 ? 500.0 / dpiX : 1.0;
  out.width = static_cast<int>(w * scale);
  out.height = static_cast<int>(h * scale);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  // The exact comparison works because the unscaled case assigns the literal 1.0; a real reduction
  // is below 500 / 505.
  if (scale == 1.0)
    std::memcpy(out.pixels.data(), pixels, out.pixels.size());
  else
    img_resample_rect(out.pixels.data(), pixels, rect_corner(0, 0), rect_corner(out.width - 1, out.height - 1),
                      rect_corner(0, 0), rect_corner(w - 1, h - 1), static_cast<uint32_t>(w));
  bmp_free(pixels);
  return true;
}

// Clips to the image, so callers may draw marks that hang over an edge. Without the test, x == w
// would colour the first pixel of the next row.
void put(std::vector<uint8_t>& rgb, int w, int h, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
  p[0] = r, p[1] = g, p[2] = b;
}

// Drawn at twice the size over the grey or the binary image.
bool write_overlay(const std::string& path, int w0, int h0, const uint8_t* background, const MINUTIAE& m) {
  constexpr int kScale = 2;
  const int w = w0 * kScale, h = h0 * kScale;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Integer division repeats each source pixel in a 2 x 2 block. Halving and adding 100 maps
      // 0..255 to 100..227, which fits a byte and leaves the background a muted grey behind the
      // coloured marks.
      const uint8_t g = background[static_cast<size_t>(y / kScale) * w0 + x / kScale] / 2 + 100;
      put(rgb, w, h, x, y, g, g, g);
    }
  for (int i = 0; i < m.num; ++i) {
    const MINUTIA& q = *m.list[i];
    // Reliability 0 gives 80, 0.4 gives 150 and 1 gives 255. The minimum keeps a value above 1
    // from passing 255 and wrapping to a dark shade.
    const uint8_t level = static_cast<uint8_t>(80 + 175 * std::min(1.0, q.reliability));
    const uint8_t r = q.type == RIDGE_ENDING ? level : 0, b = q.type == RIDGE_ENDING ? 0 : level;
    const int cx = q.x * kScale, cy = q.y * kScale;
    // Only the rim of a 7 x 7 square is drawn, so the ridge detail under the minutia stays
    // visible.
    for (int k = -3; k <= 3; ++k)
      for (int j = -3; j <= 3; ++j)
        if (std::abs(k) == 3 || std::abs(j) == 3) put(rgb, w, h, cx + k, cy + j, r, 0, b);
    // 32 direction units make half a turn. Direction 0 points up and angles grow clockwise, as y
    // runs downwards: 16 gives 90 degrees, a tick to the right. The tick starts at 4, just outside
    // the square.
    const double a = q.direction * M_PI / 32.0;
    for (int s = 4; s <= 20; ++s)
      put(rgb, w, h, static_cast<int>(std::lround(cx + s * std::sin(a))),
          static_cast<int>(std::lround(cy - s * std::cos(a))), r, 200, b);
  }
  png_image image;
  // libpng's simplified interface expects the structure zeroed before the version and format are
  // set.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  // The row stride of 0 tells libpng that the rows are tightly packed.
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// The folder goes first, so a dot in a folder name cannot cut the result: "set.1/thumb" gives
// "thumb", and "set.1/a.b.bmp" gives "a.b".
std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

int main(int argc, char** argv) {
  std::string prefix;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::printf("usage: minutiae_overlay [--prefix OUT] IMAGE.bmp ...\n");
      return 0;
    }
    if (arg == "--prefix" && i + 1 < argc)
      prefix = argv[++i];
    else
      inputs.push_back(arg);
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "usage: minutiae_overlay [--prefix OUT] IMAGE.bmp ...\n");
    return 2;
  }
  int failures = 0;
  std::printf("image\twidth\theight\tminutiae\tendings\tat_0.4\tat_0.6\tms\n");
  for (const std::string& path : inputs) {
    Grey img;
    if (!read_bmp_at_500dpi(path, img)) {
      std::fprintf(stderr, "%s: not a readable bitmap\n", path.c_str());
      ++failures;
      continue;
    }
    MINUTIAE* m = nullptr;
    int *q = nullptr, *d = nullptr, *lc = nullptr, *lf = nullptr, *hc = nullptr;
    int mw, mh, bw, bh, bd;
    unsigned char* bdata = nullptr;
    // The clock covers the detector alone, not loading or scaling.
    const auto start = std::chrono::steady_clock::now();
    // 8 is the bit depth, and 19.69 is 500 dpi in pixels per millimetre (500 / 25.4).
    const int ret = get_minutiae(&m, &q, &d, &lc, &lf, &hc, &mw, &mh, &bdata, &bw, &bh, &bd, img.pixels.data(),
                                 img.width, img.height, 8, 19.69, &lfsparms_dactyra);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ret != 0) {
      std::fprintf(stderr, "%s: detector failed with %d\n", path.c_str(), ret);
      ++failures;
      continue;
    }
    // The counts are cumulative: a minutia of reliability 0.7 adds to both at4 and at6.
    int endings = 0, at4 = 0, at6 = 0;
    for (int i = 0; i < m->num; ++i) {
      endings += m->list[i]->type == RIDGE_ENDING;
      at4 += m->list[i]->reliability >= 0.4;
      at6 += m->list[i]->reliability >= 0.6;
    }
    std::printf("%s\t%d\t%d\t%d\t%d\t%d\t%d\t%.2f\n", base_name(path).c_str(), img.width, img.height, m->num, endings,
                at4, at6, ms);
    // The binary image is drawn with the grey image's width and height, so both must have the same
    // size. A failed first overlay skips the second, and the image counts as one failure.
    if (!prefix.empty() &&
        (!write_overlay(prefix + base_name(path) + "_minutiae.png", img.width, img.height, img.pixels.data(), *m) ||
         !write_overlay(prefix + base_name(path) + "_minutiae_binary.png", img.width, img.height, bdata, *m)))
      ++failures;
    // Must come after the overlays, which still read m and bdata. The casts give the braced list
    // one element type, which the loop needs to deduce it.
    free_minutiae(m);
    for (void* p : {static_cast<void*>(q), static_cast<void*>(d), static_cast<void*>(lc), static_cast<void*>(lf),
                    static_cast<void*>(hc), static_cast<void*>(bdata)})
      std::free(p);
  }
  return failures ? 1 : 0;
}
