/*
 * Turns an image file into 8-bit grey pixels, and also reads whole files under a size limit.
 * read_grey_image classifies the first bytes and hands the path to one reader per format, which
 * opens the file again and returns a filled GreyImage or throws InputError. The PNG, PGM and TIFF
 * readers check the dimensions before they allocate pixels. Bitmaps go through the fingerprint
 * library, whose callback fills a shared target under a mutex, so those reads run one at a time.
 */
#include "ImageFile.h"

#include <png.h>
#include <tiffio.h>

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

extern "C" {
#include <netpbm/pgm.h>
}

#include "Errors.h"
#include "dactyra.h"

namespace {

// Images beyond these bounds are refused before any pixel memory is taken.
constexpr long long kMaxSide = 65535;
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

// The area limit is the tighter one for large squares: 8192 x 8192 is exactly 67108864 pixels and
// passes, while 8193 x 8192 is refused. Sides that pass also fit in an int, which the readers'
// casts rely on.
void check_size(const std::string& path, long long width, long long height) {
  if (width < 1 || height < 1) throw InputError(path, "image has no pixels");
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    throw InputError(path, "image of " + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels is too large");
}

// The library delivers a bitmap read by its file source through the image
// callback of the reader "File" before OvCapLoadImageFromFile returns.
std::mutex bitmap_mutex;
// Null except while read_bitmap waits for a delivery; changed only under bitmap_mutex.
GreyImage* bitmap_target = nullptr;

// A delivery without a target or without pixels is dropped, which leaves the image empty for
// read_bitmap to report.
void on_file_image(const char*, int width, int height, unsigned char* pixels, int resolution) {
  if (!bitmap_target || width < 1 || height < 1) return;
  bitmap_target->width = width;
  bitmap_target->height = height;
  bitmap_target->dpi = resolution > 0 ? resolution : 0;
  bitmap_target->pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
}

void on_file_status(const char*, int) {}

GreyImage read_bitmap(const std::string& path) {
  std::lock_guard<std::mutex> lock(bitmap_mutex);
  // Runs once per process; a failed start is remembered, so later bitmaps are refused without
  // another try.
  static const bool started = [] {
    const int init = OvCapInitialize(on_file_status);
    if (init != OV_SUCCESS && init != OV_INTERNAL_ERROR)  // -113: already initialised
      return false;
    return OvCapStartCapture("File", on_file_status, on_file_image) == OV_SUCCESS;
  }();
  if (!started) throw InputError(path, "the library's bitmap reader is not available");
  GreyImage image;
  // Set before the load because the callback fires inside it, and cleared straight after, so that
  // the pointer does not outlive the local image.
  bitmap_target = &image;
  const int result = OvCapLoadImageFromFile(path.c_str(), -1);
  bitmap_target = nullptr;
  if (result == OV_UNKNOWN_FORMAT) throw InputError(path, "not a Windows bitmap");
  // Success alone is not enough: the pixels stay empty when the callback dropped the delivery.
  if (result != OV_SUCCESS || image.pixels.empty())
    throw InputError(path, "bitmap cannot be read (library code " + std::to_string(result) + ")");
  return image;
}

// Errors of the full reader end the read quietly; the image reader that
// follows reports what is wrong with the file.
void quiet_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quiet_png_warning(png_structp, png_const_charp) {}

// The resolution the file's pHYs chunk records, in dots per inch; 0 when it
// records none or only an aspect ratio.
int png_recorded_dpi(const std::string& path) {
  // Owned before the jump point below, so the file is closed on the error return as well.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return 0;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_png_error, quiet_png_warning);
  if (!png) return 0;
  png_infop info = png_create_info_struct(png);
  // A libpng error in the calls that follow comes back here as a non-zero setjmp; the image then
  // simply counts as having no recorded resolution.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  png_uint_32 perMetreX = 0, perMetreY = 0;
  int unit = PNG_RESOLUTION_UNKNOWN;
  const bool recorded = png_get_pHYs(png, info, &perMetreX, &perMetreY, &unit) != 0;
  png_destroy_read_struct(&png, &info, nullptr);
  if (!recorded || unit != PNG_RESOLUTION_METER) return 0;
  // An inch is 0.0254 m: 19685 pixels per metre give 499.999, rounded to 500. Only the horizontal
  // value is used.
  return static_cast<int>(std::lround(perMetreX * 0.0254));
}

GreyImage read_png(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str()))
    throw InputError(path, std::string("PNG cannot be read: ") + png.message);
  // Releases libpng's state when check_size throws before the pixels are read.
  std::unique_ptr<png_image, void (*)(png_image*)> guard(&png, png_image_free);
  check_size(path, png.width, png.height);
  // Makes libpng convert colour and other bit depths to one grey byte per pixel.
  png.format = PNG_FORMAT_GRAY;
  GreyImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  // The zero fill matters for images with transparency: without a background argument libpng
  // composes them onto what the buffer holds, here black.
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
    throw InputError(path, std::string("PNG cannot be decoded: ") + png.message);
  image.dpi = png_recorded_dpi(path);
  return image;
}

// netpbm reports errors by a long jump; the message is kept for the caller.
std::string& pgm_message() {
  static thread_local std::string message;
  return message;
}

void keep_pgm_message(const char* message) { pgm_message() = message ? message : ""; }

GreyImage read_pgm(const std::string& path) {
  static std::once_flag once;
  std::call_once(once, [] { pm_init("dactyra", 0); });
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw InputError(path, std::strerror(errno));
  // Owned before setjmp, so that the throws below close the file.
  std::unique_ptr<FILE, int (*)(FILE*)> closer(file, std::fclose);

  jmp_buf jump;
  jmp_buf* previous = nullptr;
  pm_setusererrormsgfn(keep_pgm_message);
  if (setjmp(jump) != 0) {
    pm_setjmpbuf(previous);
    throw InputError(path, "PGM cannot be read: " + pgm_message());
  }
  pm_setjmpbufsave(&jump, &previous);
  int cols = 0, rows = 0, format = 0;
  gray maxval = 0;
  pgm_readpgminit(file, &cols, &rows, &maxval, &format);
  // Handed back before check_size can throw, since netpbm must not keep a jump buffer of a frame
  // that has been left.
  pm_setjmpbuf(previous);
  check_size(path, cols, rows);

  GreyImage image;
  image.width = cols;
  image.height = rows;
  image.pixels.resize(static_cast<size_t>(cols) * rows);
  gray* row = pgm_allocrow(cols);
  // A second jump point, because from here on an error must also free the row buffer.
  if (setjmp(jump) != 0) {
    pm_setjmpbuf(previous);
    pgm_freerow(row);
    throw InputError(path, "PGM cannot be read: " + pgm_message());
  }
  pm_setjmpbufsave(&jump, &previous);
  for (int y = 0; y < rows; ++y) {
    pgm_readpgmrow(file, row, cols, maxval, format);
    // Scales samples to 0..255, rounding down: with maxval 100 a sample of 50 gives 12750 / 100 =
    // 127. With maxval 255 they are copied unchanged.
    for (int x = 0; x < cols; ++x)
      image.pixels[static_cast<size_t>(y) * cols + x] =
          static_cast<unsigned char>(maxval == 255 ? row[x] : row[x] * 255u / (maxval ? maxval : 1));
  }
  pm_setjmpbuf(previous);
  pgm_freerow(row);
  return image;
}

std::string& tiff_message() {
  static thread_local std::string message;
  return message;
}

// libtiff reports through this handler rather than by return value, so the text is kept per thread
// for read_tiff to put in its exception. Text beyond 511 characters is cut.
void keep_tiff_message(const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  tiff_message() = std::string(module ? module : "") + (module ? ": " : "") + text;
}

GreyImage read_tiff(const std::string& path) {
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(keep_tiff_message);
  std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(path.c_str(), "r"), TIFFClose);
  if (!tiff) throw InputError(path, "TIFF cannot be opened: " + tiff_message());
  uint32_t width = 0, height = 0;
  // A missing size tag leaves the 0 in place, which check_size then refuses.
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  check_size(path, width, height);
  std::vector<uint32_t> rgba(static_cast<size_t>(width) * height);
  // Asks for the top row first, the order GreyImage promises, however the file stores its rows.
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, rgba.data(), ORIENTATION_TOPLEFT, 0))
    throw InputError(path, "TIFF cannot be decoded: " + tiff_message());
  GreyImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(rgba.size());
  // The weights add up to 1000, so white stays 255 and the result fits a byte; the 500 rounds to
  // nearest. Pure red gives (76245 + 500) / 1000 = 76.
  for (size_t i = 0; i < rgba.size(); ++i) {
    const uint32_t p = rgba[i];
    image.pixels[i] = static_cast<unsigned char>(
        (299 * TIFFGetR(p) + 587 * TIFFGetG(p) + 114 * TIFFGetB(p) + 500) / 1000);
  }
  float resolution = 0;
  uint16_t unit = RESUNIT_INCH;
  if (TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &resolution) && resolution > 0) {
    // A file without a unit tag counts as inches. Per centimetre, 196.85 becomes 499.999 and
    // rounds to 500; with any other unit dpi stays 0.
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit == RESUNIT_INCH) image.dpi = static_cast<int>(std::lround(resolution));
    if (unit == RESUNIT_CENTIMETER) image.dpi = static_cast<int>(std::lround(resolution * 2.54));
  }
  return image;
}

}  // namespace

FileKind sniff_file_kind(const std::vector<unsigned char>& head) {
  // The length is passed along because the TIFF marks contain a zero byte, which would end a
  // string comparison early. A head shorter than the mark does not match.
  auto starts = [&](const char* magic, size_t n) {
    return head.size() >= n && std::memcmp(head.data(), magic, n) == 0;
  };
  if (starts("BM", 2)) return FileKind::kBitmap;
  if (starts("\x89PNG\r\n\x1a\n", 8)) return FileKind::kPng;
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return FileKind::kTiff;
  // P2 is the text form and P5 the binary one; netpbm reads both, so they share a reader.
  if (head.size() >= 3 && head[0] == 'P' && (head[1] == '2' || head[1] == '5') &&
      std::strchr(" \t\r\n#", head[2]))
    return FileKind::kPgm;
  return FileKind::kOther;
}

namespace {

// Checked before opening, because a folder may open without error on some systems and fail only on
// reading. An error of the query itself is ignored and left to the open that follows.
void check_not_folder(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw InputError(path, "is a folder, not a file");
}

}  // namespace

std::vector<unsigned char> read_file_bytes(const std::string& path, size_t maxBytes) {
  check_not_folder(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError(path, std::strerror(errno));
  // The length is found by seeking to the end, so that maxBytes is enforced before any memory is
  // taken.
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  if (length < 0) throw InputError(path, "cannot be read");
  if (static_cast<unsigned long long>(length) > maxBytes)
    throw InputError(path, "file of " + std::to_string(length) + " bytes is too large");
  std::vector<unsigned char> bytes(static_cast<size_t>(length));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), length);
  // A file that became shorter since it was measured gives a short read and ends here.
  if (!in) throw InputError(path, "cannot be read");
  return bytes;
}

FileKind sniff_file(const std::string& path) {
  check_not_folder(path);
  std::vector<unsigned char> head(8, 0);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError(path, std::strerror(errno));
  in.read(reinterpret_cast<char*>(head.data()), 8);
  // A file of fewer than eight bytes is no error: the head is cut to what was read and judged on
  // that.
  head.resize(static_cast<size_t>(in.gcount()));
  return sniff_file_kind(head);
}

GreyImage read_grey_image(const std::string& path) {
  switch (sniff_file(path)) {
    case FileKind::kBitmap: return read_bitmap(path);
    case FileKind::kPng: return read_png(path);
    case FileKind::kPgm: return read_pgm(path);
    case FileKind::kTiff: return read_tiff(path);
    case FileKind::kOther: break;
  }
  throw InputError(path, "not an image the tool reads (Windows bitmap, PNG, PGM or TIFF)");
}
