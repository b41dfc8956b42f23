// A capture plug-in for tests: the source "Test" announces the reader
// "Test1" and, once started, sends from a thread of its own the status events
// 1 and 2, one fixed 16 x 8 image at 500 x 600 dpi, and the status event 3.
#include <cstring>
#include <mutex>
#include <thread>

#include "dactyra_capture.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 8;

class TestSource : public OvCaptureSourceWithoutDeviceOperations {
 public:
  int startCapture(const char* readerId, SourceStatusCallback status, SourceImageCallback image,
                   int) override {
    if (std::strcmp(readerId, "Test1") != 0) return -4;
    join();
    worker_ = std::thread([status, image] {
      unsigned char pixels[kWidth * kHeight];
      for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = static_cast<unsigned char>(i * 2);
      status("Test1", 1);
      status("Test1", 2);
      image("Test1", kWidth, kHeight, pixels, 500, 600);
      status("Test1", 3);
    });
    return 0;
  }
  int stopCapture(const char*) override {
    join();
    return 0;
  }
  int initialize(SourceStatusCallback plugEvents) override {
    if (plugEvents) plugEvents("Test1", 1);
    return 0;
  }
  int finalize() override {
    join();
    return 0;
  }
  const char* getName() override { return "Test"; }

 private:
  void join() {
    if (worker_.joinable()) worker_.join();
  }
  std::thread worker_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) OvCaptureBase** getCapPlugins() {
  // The library owns the source; it is never deleted.
  static OvCaptureBase* sources[] = {new TestSource, nullptr};
  return sources;
}
