#include "acquisition/RawImageOutput.h"

#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "acquisition/BitmapCodec.h"
#include "acquisition/FileReplacement.h"
#include "ovgdi.h"

namespace {

// The bitmap description and its grey ramp, built before the bitmap.
struct GreyBitmapDescription {
  OvGdiBitmapInfoHeader header;
  OvGdiRgbQuad ramp[256];
};

std::unique_ptr<GreyBitmapDescription> describe_grey(int width, int height) {
  auto d = std::make_unique<GreyBitmapDescription>();
  d->header = OvGdiBitmapInfoHeader{40, width, height, 1, 8, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    d->ramp[i] = OvGdiRgbQuad{v, v, v, 0};
  }
  return d;
}

enum class DibOutcome { created, noMemory, notCreated };

DibOutcome grey_dib(const unsigned char* pixels, int width, int height, HDC dc, HBITMAP* bitmap) {
  std::unique_ptr<GreyBitmapDescription> d;
  try {
    d = describe_grey(width, height);
  } catch (const std::bad_alloc&) {
    return DibOutcome::noMemory;
  }
  void* bits = nullptr;
  *bitmap = OvGdiCreateDIBSection(dc, &d->header, d->ramp, 256, OVGDI_DIB_RGB_COLORS, &bits);
  if (!*bitmap) return DibOutcome::notCreated;
  OvGdiSelectObject(dc, *bitmap);
  OvGdiSetDIBColorTable(dc, 0, 256, d->ramp);
  OvGdiFlush();
  // Bottom row first, so the picture shows upright.
  const int stride = OvGdiGetStride(*bitmap);
  auto* out = static_cast<unsigned char*>(bits);
  for (int r = 0; r < height; ++r) {
    std::memcpy(out + static_cast<std::size_t>(r) * stride,
                pixels + static_cast<std::size_t>(height - 1 - r) * width, width);
  }
  return DibOutcome::created;
}

}  // namespace

int rawImageToHandle(const unsigned char* pixels, int width, int height, HDC dc, HBITMAP* bitmap) {
  if (!pixels || !bitmap) return OV_NULL_POINTER;
  if (width <= 0 || height <= 0) return OV_BITMAP_FAILED;
  switch (grey_dib(pixels, width, height, dc, bitmap)) {
    case DibOutcome::created:
      return OV_SUCCESS;
    case DibOutcome::noMemory:
      return OV_OUT_OF_MEMORY;
    case DibOutcome::notCreated:
      break;
  }
  return OV_BITMAP_FAILED;
}

int img_gray_to_dib_section(const unsigned char* pixels, int width, int height, HDC dc,
                            HBITMAP* bitmap) {
  if (!pixels || !bitmap || width <= 0 || height <= 0) return -2;
  const DibOutcome outcome = grey_dib(pixels, width, height, dc, bitmap);
  return outcome == DibOutcome::created ? 0 : outcome == DibOutcome::noMemory ? -1 : -2;
}

int saveRawImageToFile(const unsigned char* pixels, int width, int height, const char* fileName,
                       int imageFormat) {
  if (!pixels || !fileName) return OV_NULL_POINTER;
  if (imageFormat != OV_IMAGE_FILE_BMP) return OV_UNKNOWN_FORMAT;
  if (width <= 0 || height <= 0) return OV_BITMAP_FAILED;
  // The whole file is made in memory first: the file on disk is replaced
  // only by a complete one.
  std::ostringstream out(std::ios::binary);
  if (bmp_save_grey(pixels, width, height, false, 0, 0, out) != BMP_WRITE_OK) {
    return OV_FILE_NOT_WRITTEN;
  }
  const std::string bytes = out.str();
  return replace_file_contents(fileName, bytes.data(), bytes.size()) ? OV_SUCCESS
                                                                      : OV_FILE_NOT_WRITTEN;
}
