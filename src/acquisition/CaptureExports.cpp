// Exported capture and raw-image functions.
#include <cstring>
#include <memory>
#include <new>

#include "acquisition/CaptureCallbackTable.h"
#include "acquisition/CaptureManager.h"
#include "acquisition/OvCaptureFile.h"
#include "acquisition/RawImageOutput.h"
#include "dactyra.h"

namespace {

constexpr int kFileSourceLimit = 1280;

// Runs an export's work; no exception reaches the host.
template <class Work>
int guarded(Work work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return OV_OUT_OF_MEMORY;
  } catch (...) {
    return OV_INTERNAL_ERROR;
  }
}

bool valid_reader_id(const char* readerId) {
  return readerId && strnlen(readerId, CaptureCallbackTable::kMaxReaderIdLength + 1) <=
                         CaptureCallbackTable::kMaxReaderIdLength;
}

}  // namespace

extern "C" {

// The manager's sources must not change under a source that is calling the
// host, so the lifecycle exports refuse to run inside a host callback.
DACTYRA_API int OvCapInitialize(CaptureStatusCallback plugEvents) {
  if (CaptureCallbackTable::insideHostCallback()) return OV_INTERNAL_ERROR;
  return guarded([&]() -> int {
    CaptureManager& manager = CaptureManager::obtain();
    if (manager.initialised()) return OV_INTERNAL_ERROR;
    manager.addFileSource(std::make_unique<OvCaptureFile>(kFileSourceLimit, kFileSourceLimit));
    return manager.initializeSources(plugEvents);
  });
}

DACTYRA_API int OvCapFinalize(void) {
  if (CaptureCallbackTable::insideHostCallback()) return OV_INTERNAL_ERROR;
  return guarded([]() -> int {
    CaptureManager* manager = CaptureManager::existing();
    return manager ? manager->finalizeSources() : OV_NOT_INITIALISED;
  });
}

DACTYRA_API int OvCapAddPlugin(OvCaptureBase* source) {
  if (CaptureCallbackTable::insideHostCallback()) return OV_INTERNAL_ERROR;
  return guarded([&]() -> int { return CaptureManager::obtain().addSource(source); });
}

DACTYRA_API int OvCapStartCapture(const char* readerId, CaptureStatusCallback status,
                                  CaptureImageCallback image) {
  if (!valid_reader_id(readerId)) return OV_NULL_POINTER;
  return guarded([&]() -> int {
    CaptureManager* manager = CaptureManager::existing();
    return manager ? manager->startCapture(readerId, status, image) : OV_NOT_INITIALISED;
  });
}

DACTYRA_API int OvCapStopCapture(const char* readerId) {
  if (!valid_reader_id(readerId)) return OV_NULL_POINTER;
  return guarded([&]() -> int {
    CaptureManager* manager = CaptureManager::existing();
    return manager ? manager->stopCapture(readerId) : OV_NOT_INITIALISED;
  });
}

DACTYRA_API int OvCapLoadImageFromFile(const char* fileName, int resolution) {
  if (!fileName) return OV_NULL_POINTER;
  return guarded([&]() -> int {
    CaptureManager* manager = CaptureManager::existing();
    return manager ? manager->loadImageFromFile(fileName, resolution) : OV_NOT_INITIALISED;
  });
}

DACTYRA_API int OvCapRawImageToHandle(const unsigned char* pixels, int width, int height, HDC dc,
                                      HBITMAP* bitmap) {
  return guarded([&]() -> int { return rawImageToHandle(pixels, width, height, dc, bitmap); });
}

DACTYRA_API int OvCapSaveRawImageToFile(const unsigned char* pixels, int width, int height,
                                        const char* fileName, int imageFormat) {
  return guarded([&]() -> int { return saveRawImageToFile(pixels, width, height, fileName, imageFormat); });
}

}  // extern "C"
