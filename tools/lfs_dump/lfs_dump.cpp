// lfs_dump: runs the detector's map and binarisation stages on a BMP or PNG
// fingerprint and writes what they found as PNG pictures, for looking at.
//
//   lfs_dump [--prefix OUT] IMAGE.bmp|IMAGE.png|IMAGE.pgm
//
// Writes OUT_binary.png (the binary image), OUT_direction.png (the image with
// one stroke per block along its ridge direction, coloured by quality level),
// OUT_quality.png (quality levels 0..4 as grey blocks) and OUT_flags.png (low
// contrast red, low flow blue, high curvature green over the image).
// Exit codes: 0 success, 1 the image could not be read or processed, 2 usage.
#include <netpbm/pam.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "acquisition/BitmapCodec.h"
#include "extraction/lfs/lfs_stages.h"

namespace {

// Loads one fingerprint as 8-bit grey, runs the detector stages on it and writes four pictures of
// the result. main picks a reader by file extension, and all three readers fill the same Grey
// buffer. The stages yield maps with one entry per block, which the picture functions spread back
// over pixels using the block size. That size and the direction count must therefore come from the
// same parameters the stages ran with.
constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxSide = 8192;  // larger images are refused before allocation

// Rows are stored top to bottom without padding, so pixel (x, y) is at y * width + x.
struct Grey {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // red, green, blue per pixel
  void set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // Points outside the picture are dropped, which lets strokes in border blocks run over the
    // edge.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
};

bool ends_with(const std::string& s, const std::string& tail) {
  // The size test has to come first: for a shorter s the subtraction would wrap around. The
  // comparison is case-sensitive.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool read_png(const std::string& path, Grey& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Must be set before PNG_IMAGE_SIZE is used, since the macro computes the buffer size from the
  // format; this one takes a byte per pixel.
  image.format = PNG_FORMAT_GRAY;
  if (image.width > static_cast<png_uint_32>(kMaxSide) || image.height > static_cast<png_uint_32>(kMaxSide)) {
    // After a successful begin the image holds libpng's read state, so leaving early must free it.
    // png_image_finish_read frees it by itself, also when it fails.
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return false;
  return true;
}

// Netpbm grey or colour images (the library reports malformed files and
// ends the program with status 1 itself).
bool read_pnm(const std::string& path, Grey& out) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  struct pam pam;
  pnm_readpaminit(file, &pam, PAM_STRUCT_SIZE(tuple_type));
  // maxval is the divisor in the scaling below, so 0 is refused here.
  if (pam.width > kMaxSide || pam.height > kMaxSide || pam.maxval == 0) {
    std::fclose(file);
    return false;
  }
  out.width = pam.width;
  out.height = pam.height;
  out.pixels.resize(static_cast<size_t>(pam.width) * pam.height);
  tuple* row = pnm_allocpamrow(&pam);
  for (int y = 0; y < pam.height; ++y) {
    pnm_readpamrow(&pam, row);
    for (int x = 0; x < pam.width; ++x) {
      // Scales 0..maxval to 0..255, rounding down: with maxval 15 a sample of 7 gives 7 * 255 / 15
      // = 119. Only the first sample is used, which is the red one in a colour file.
      out.pixels[static_cast<size_t>(y) * pam.width + x] =
          static_cast<uint8_t>(row[x][0] * 255 / pam.maxval);
    }
  }
  pnm_freepamrow(row);
  std::fclose(file);
  return true;
}

bool read_bmp(const std::string& path, Grey& out) {
  std::ifstream in(path, std::ios::binary);
  unsigned char* pixels = nullptr;
  float dpi_x = 0, dpi_y = 0;
  if (!in || bmp_load_grey(in, &pixels, &out.width, &out.height, &dpi_x, &dpi_y) != 0) return false;
  // The loader's buffer is copied and then given back with bmp_free, so the Grey owns its pixels
  // like those of the other readers.
  out.pixels.assign(pixels, pixels + static_cast<size_t>(out.width) * out.height);
  bmp_free(pixels);
  return true;
}

// Expects tightly packed rows (the row stride passed is 0), with three bytes per pixel for colour
// and one for grey. It prints its own error, so callers only need the result.
bool write_png(const std::string& path, int width, int height, bool colour, const uint8_t* data) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, data, 0, nullptr);
  if (!ok) std::fprintf(stderr, "lfs_dump: cannot write %s\n", path.c_str());
  return ok != 0;
}

// The input faded to light grey, so drawings over it stand out.
Rgb faded(const Grey& g) {
  Rgb out{g.width, g.height, std::vector<uint8_t>(g.pixels.size() * 3)};
  for (size_t i = 0; i < g.pixels.size(); ++i) {
    // Maps 0..255 to 128..255: black becomes 128 and white 128 + 127 = 255, so the sum still fits
    // a byte.
    const uint8_t v = static_cast<uint8_t>(128 + g.pixels[i] / 2);
    out.pixels[3 * i] = out.pixels[3 * i + 1] = out.pixels[3 * i + 2] = v;
  }
  return out;
}

// One stroke per block along its direction (clockwise from vertical).
Rgb direction_picture(const Grey& g, const lfs::ImageMaps& m, const std::vector<int>& quality,
                      int num_directions, int bs) {
  // Indexed by quality level, so levels must stay within 0..4.
  static const uint8_t kLevelColour[5][3] = {
      {160, 160, 160}, {200, 0, 0}, {230, 120, 0}, {0, 90, 220}, {0, 150, 0}};
  Rgb out = faded(g);
  for (int by = 0; by < m.mh; ++by) {
    for (int bx = 0; bx < m.mw; ++bx) {
      const int d = m.dir(bx, by);
      // The centre of the block in pixels: with bs 8, block 2 covers pixels 16 to 23 and its
      // centre is 19.5.
      const double cx = bx * bs + (bs - 1) / 2.0, cy = by * bs + (bs - 1) / 2.0;
      // A negative entry stands for a block without a direction; it gets a single grey dot instead
      // of a stroke.
      if (d < 0) {
        out.set(static_cast<int>(cx), static_cast<int>(cy), 160, 160, 160);
        continue;
      }
      const uint8_t* c = kLevelColour[quality[static_cast<size_t>(by) * m.mw + bx]];
      // The directions divide half a turn: with 16 of them, d = 8 gives a quarter turn, so (ux,
      // uy) is (1, 0) and the stroke is horizontal. The cosine is negated because y grows
      // downwards.
      const double a = d * kPi / num_directions;
      const double ux = std::sin(a), uy = -std::cos(a);
      // Steps of a quarter pixel leave no gaps after rounding, whatever the slope.
      for (double t = -bs / 2.0; t <= bs / 2.0; t += 0.25) {
        out.set(static_cast<int>(std::lround(cx + t * ux)), static_cast<int>(std::lround(cy + t * uy)),
                c[0], c[1], c[2]);
      }
    }
  }
  return out;
}

Grey quality_picture(const Grey& g, const lfs::ImageMaps& m, const std::vector<int>& quality, int bs) {
  Grey out{g.width, g.height, std::vector<uint8_t>(g.pixels.size())};
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      // Integer division finds the pixel's block, so the map must also cover blocks cut off by the
      // right and bottom edges. Level 4 gives 4 * 63 = 252, which still fits a byte.
      out.pixels[static_cast<size_t>(y) * g.width + x] =
          static_cast<uint8_t>(quality[static_cast<size_t>(y / bs) * m.mw + x / bs] * 63);
    }
  }
  return out;
}

Rgb flags_picture(const Grey& g, const lfs::ImageMaps& m, int bs) {
  Rgb out = faded(g);
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      const size_t b = static_cast<size_t>(y / bs) * m.mw + x / bs;
      uint8_t* p = &out.pixels[(static_cast<size_t>(y) * g.width + x) * 3];
      // Each flag raises one colour channel and leaves the others, so flags in the same block mix:
      // low contrast with low flow shows as magenta.
      if (m.low_contrast[b]) p[0] = 255;
      if (m.high_curve[b]) p[1] = 255;
      if (m.low_flow[b]) p[2] = 255;
    }
  }
  return out;
}

int usage() {
  std::fprintf(stderr, "usage: lfs_dump [--prefix OUT] IMAGE.bmp|IMAGE.png|IMAGE.pgm\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // libnetpbm has to be initialised before its other functions are called, here before read_pnm.
  pm_init(argv[0], 0);
  std::string input, prefix;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    }
    // A --prefix with no word after it fails this test and, as it starts with a dash, ends in the
    // usage message; so does a second image name.
    if (arg == "--prefix" && i + 1 < argc) {
      prefix = argv[++i];
    } else if (input.empty() && arg[0] != '-') {
      input = arg;
    } else {
      return usage();
    }
  }
  if (input.empty()) return usage();
  // Cuts at the last dot, so scans/a.png writes scans/a_binary.png and its siblings beside the
  // input.
  if (prefix.empty()) prefix = input.substr(0, input.find_last_of('.'));

  Grey image;
  const bool pnm = ends_with(input, ".pgm") || ends_with(input, ".ppm") || ends_with(input, ".pnm");
  // Any name without a PNG or Netpbm extension goes to the BMP reader, which then decides whether
  // the file is readable.
  const bool read = ends_with(input, ".png") ? read_png(input, image)
                    : pnm                    ? read_pnm(input, image)
                                             : read_bmp(input, image);
  if (!read) {
    std::fprintf(stderr, "lfs_dump: cannot read %s\n", input.c_str());
    return 1;
  }
  const LFSPARMS& parms = lfsparms_dactyra;
  lfs::ImageMaps maps;
  std::vector<uint8_t> binary;
  const int rc = lfs::gen_maps_and_binary(maps, binary, image.pixels.data(), image.width,
                                          image.height, parms);
  if (rc != 0) {
    std::fprintf(stderr, "lfs_dump: detector stages failed with %d\n", rc);
    return 1;
  }
  const std::vector<int> quality = lfs::gen_quality_map(maps);
  const int bs = parms.blocksize;
  const Rgb dirs = direction_picture(image, maps, quality, parms.num_directions, bs);
  const Grey levels = quality_picture(image, maps, quality, bs);
  const Rgb flags = flags_picture(image, maps, bs);
  // The chain stops at the first picture that cannot be written, so the later ones are not
  // attempted. The summary below is still printed, and the exit code tells of the failure.
  const bool ok = write_png(prefix + "_binary.png", image.width, image.height, false, binary.data()) &&
                  write_png(prefix + "_direction.png", dirs.width, dirs.height, true, dirs.pixels.data()) &&
                  write_png(prefix + "_quality.png", levels.width, levels.height, false, levels.pixels.data()) &&
                  write_png(prefix + "_flags.png", flags.width, flags.height, true, flags.pixels.data());
  int counts[5] = {0, 0, 0, 0, 0};
  for (int q : quality) ++counts[q];
  std::printf("%s: %d x %d, %d x %d blocks, quality levels 0..4: %d %d %d %d %d\n", input.c_str(),
              image.width, image.height, maps.mw, maps.mh, counts[0], counts[1], counts[2], counts[3],
              counts[4]);
  return ok ? 0 : 1;
}
