#include "acquisition/CaptureCallbackTable.h"

#include <cstring>

#include "acquisition/MarkedImageDescrambler.h"
#include "acquisition/OvCaptureFile.h"
#include "acquisition/RelayedImage.h"

namespace {

// Never destroyed: sources finalised while the library unloads may still relay.
std::recursive_mutex& capture_mutex() {
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

thread_local int hostCallDepth = 0;

// Runs one host callback under the capture mutex.
template <class Callback, class... Args>
void call_host(Callback callback, Args... args) {
  if (!callback) return;
  std::lock_guard<std::recursive_mutex> lock(capture_mutex());
  ++hostCallDepth;
  callback(args...);
  --hostCallDepth;
}

bool same_reader(const char (&id)[12], const char* readerId) {
  return std::strncmp(id, readerId, sizeof id) == 0;
}

}  // namespace

CaptureCallbackTable& CaptureCallbackTable::instance() {
  static auto* table = new CaptureCallbackTable;  // never destroyed, like the mutex
  return *table;
}

void CaptureCallbackTable::clear() {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  for (CaptureCallbackRecord& r : records_) r = CaptureCallbackRecord{};
  plugEvents_ = nullptr;
}

void CaptureCallbackTable::setPlugEventCallback(CaptureStatusCallback callback) {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  plugEvents_ = callback;
}

bool CaptureCallbackTable::registerReader(const char* readerId, CaptureImageCallback image,
                                          CaptureStatusCallback status) {
  if (!readerId || std::strlen(readerId) > kMaxReaderIdLength) return false;
  std::lock_guard<std::mutex> lock(recordsMutex_);
  for (CaptureCallbackRecord& r : records_) {
    if (r.id[0] != 0 && !same_reader(r.id, readerId)) continue;
    std::strncpy(r.id, readerId, sizeof r.id);
    r.image = image;
    r.status = status;
    return true;
  }
  return false;
}

bool CaptureCallbackTable::find(const char* readerId, CaptureCallbackRecord& record) const {
  if (!readerId || !readerId[0]) return false;
  std::lock_guard<std::mutex> lock(recordsMutex_);
  for (const CaptureCallbackRecord& r : records_) {
    if (r.id[0] != 0 && same_reader(r.id, readerId)) {
      record = r;
      return true;
    }
  }
  return false;
}

CaptureStatusCallback CaptureCallbackTable::plugEventCallback() const {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  return plugEvents_;
}

void CaptureCallbackTable::onPlugEvent(const char* readerId, int event) {
  if (readerId) call_host(instance().plugEventCallback(), readerId, event);
}

void CaptureCallbackTable::onStatusEvent(const char* readerId, int event) {
  CaptureCallbackRecord record;
  if (instance().find(readerId, record)) call_host(record.status, readerId, event);
}

void CaptureCallbackTable::onImageEvent(const char* readerId, int width, int height,
                                        unsigned char* pixels, int resX, int) {
  CaptureCallbackRecord record;
  if (!instance().find(readerId, record)) return;
  if (!relayable_image(width, height, pixels, resX)) {
    call_host(record.status, readerId, OV_CAPTURE_EVENT_IMAGE_REFUSED);
    return;
  }
  if (std::strcmp(readerId, OvCaptureFile::kName) == 0) {
    descrambleMarkedImage(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  }
  call_host(record.image, readerId, width, height, pixels, resX);
}

bool CaptureCallbackTable::insideHostCallback() { return hostCallDepth > 0; }
