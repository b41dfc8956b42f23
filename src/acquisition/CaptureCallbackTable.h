#pragma once
// The host's capture callbacks: the plug-event callback given to
// OvCapInitialize and one record per reader started, and the relays through
// which sources reach them. Process-wide, like the relays, which are plain
// functions handed to sources.
//
// Sources call the relays from any thread. The records are read and written
// under a small lock of their own that is never held while the host runs;
// every host call happens under the capture mutex, so host callbacks never
// overlap. The capture mutex may be taken again by the thread that holds it: a
// host callback that loads a file image is served with a nested callback. A
// host callback may call context exports (capture mutex before slot mutex).
#include <cstddef>
#include <mutex>

#include "dactyra.h"

struct CaptureCallbackRecord {
  char id[12];  // the reader id; first byte 0: unused
  CaptureImageCallback image;
  CaptureStatusCallback status;
};

class CaptureCallbackTable {
 public:
  static constexpr int kRecords = 32;
  static constexpr std::size_t kMaxReaderIdLength = sizeof(CaptureCallbackRecord::id) - 1;

  static CaptureCallbackTable& instance();

  // Every record unused, no plug-event callback.
  void clear();
  void setPlugEventCallback(CaptureStatusCallback callback);
  // Sets the callbacks of the reader's record, taking the first unused record
  // for a new reader. False when the id is too long or all records hold other ids.
  bool registerReader(const char* readerId, CaptureImageCallback image,
                      CaptureStatusCallback status);

  // The relays given to sources. Events without a reader id are dropped; an
  // image that is not relayable_image reaches the reader's status callback
  // as OV_CAPTURE_EVENT_IMAGE_REFUSED instead.
  static void onPlugEvent(const char* readerId, int event);
  static void onStatusEvent(const char* readerId, int event);
  static void onImageEvent(const char* readerId, int width, int height, unsigned char* pixels,
                           int resX, int resY);

  // True on a thread that is running a host callback.
  static bool insideHostCallback();

 private:
  CaptureCallbackTable() = default;
  bool find(const char* readerId, CaptureCallbackRecord& record) const;
  CaptureStatusCallback plugEventCallback() const;

  mutable std::mutex recordsMutex_;
  CaptureCallbackRecord records_[kRecords] = {};
  CaptureStatusCallback plugEvents_ = nullptr;
};
