#include "acquisition/OvCaptureFile.h"

#include <fstream>

#include "acquisition/BitmapCodec.h"
#include "acquisition/ImageFileType.h"
#include "acquisition/RelayedImage.h"

namespace {

// The host's resolution, or the file's when the host leaves it to the file.
int resolution_of(int requested, float fileDpi) {
  if (requested != -1) return requested;
  if (!(fileDpi > 0) || fileDpi >= 2147483647.0f) return -1;
  return static_cast<int>(fileDpi + 0.5f);
}

}  // namespace

OvCaptureFile::OvCaptureFile(int maxWidth, int maxHeight)
    : maxWidth_(maxWidth), maxHeight_(maxHeight) {}

int OvCaptureFile::startCapture(const char*, SourceStatusCallback status,
                                SourceImageCallback image, int) {
  statusRelay_ = status;
  imageRelay_ = image;
  return 0;
}

int OvCaptureFile::stopCapture(const char*) {
  statusRelay_ = nullptr;
  imageRelay_ = nullptr;
  return 0;
}

int OvCaptureFile::initialize(SourceStatusCallback plugEvents) {
  if (!plugEvents) return -1;
  plugEvents(kName, OV_CAPTURE_EVENT_FILE_READER);
  return 0;
}

int OvCaptureFile::finalize() { return 0; }

const char* OvCaptureFile::getName() { return kName; }

void OvCaptureFile::setLimits(int maxWidth, int maxHeight) {
  maxWidth_ = maxWidth;
  maxHeight_ = maxHeight;
}

int OvCaptureFile::loadImage(const char* fileName, int resX, int resY) {
  if (!fileName) return kNoName;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return kUnreadable;
  if (detect_image_format(in) != IMAGE_FILE_BMP) return kNotABitmap;
  in.clear();
  in.seekg(0);

  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  float dpiX = 0, dpiY = 0;
  const int read = bmp_load_grey(in, &pixels, &width, &height, &dpiX, &dpiY, {maxWidth_, maxHeight_});
  if (read == BMP_READ_NO_MEMORY) return kNoMemory;
  if (read != BMP_READ_OK) return kUnreadable;
  resX = resolution_of(resX, dpiX);
  resY = resolution_of(resY, dpiY);
  in.close();
  // Refused here, the caller learns it; the relay would only drop it.
  if (!relayable_image(width, height, pixels, resX)) {
    bmp_free(pixels);
    return kUnreadable;
  }
  if (!imageRelay_) {
    bmp_free(pixels);
    return kNotStarted;
  }
  imageRelay_(kName, width, height, pixels, resX, resY);
  bmp_free(pixels);
  return kDelivered;
}
