#pragma once
// The built-in capture source "File": a virtual reader that reads bitmap
// files on request and delivers them through its image relay, on the calling
// thread, like a real reader's images.
#include "dactyra_capture.h"

class OvCaptureFile : public OvCaptureSourceWithoutDeviceOperations {
 public:
  // The reader's name, which is also the only reader id it serves.
  static constexpr const char* kName = "File";
  // Results of loadImage.
  enum LoadResult : int {
    kDelivered = 0,
    kUnreadable = -1,
    kNoMemory = -2,
    kNotABitmap = -6,
    kNotStarted = -12,
    kNoName = -14,
  };

  // Size limits of the images it reads; -1 means no limit.
  OvCaptureFile(int maxWidth, int maxHeight);

  int startCapture(const char* readerId, SourceStatusCallback status, SourceImageCallback image,
                   int reserved) override;
  int stopCapture(const char* readerId) override;
  int initialize(SourceStatusCallback plugEvents) override;
  int finalize() override;
  const char* getName() override;

  void setLimits(int maxWidth, int maxHeight);

  // Reads the bitmap file and delivers it. A resolution of -1 is replaced by
  // the file's (rounded; -1 when the file gives none or a negative one).
  // kUnreadable also covers a file that cannot be opened or is larger than
  // the limits, and a resolution the relay would refuse (relayable_image);
  // kNotStarted means there is no image relay.
  int loadImage(const char* fileName, int resX, int resY);

 private:
  int maxWidth_;
  int maxHeight_;
  SourceImageCallback imageRelay_ = nullptr;
  SourceStatusCallback statusRelay_ = nullptr;  // kept for the reader, never called
};
