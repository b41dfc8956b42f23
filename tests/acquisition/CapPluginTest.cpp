// A capture plug-in for tests: the source "Test" announces the reader
// "Test1" and, once started, sends from a thread of its own the status events
// 1 and 2, one fixed 16 x 8 image at 500 x 600 dpi, and the status event 3.
// The hostile source "Evil" announces "Evil1" (and a reader without an id)
// and, once started, relays images no host can take and events without a
// reader id, then one good 4 x 4 image and the status event 9. A second
// source named "Test" comes last.
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "dactyra_capture.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 8;

class TestSource : public OvCaptureSourceWithoutDeviceOperations {
 public:
  // The second "Test" source starts with the event 66, so it shows if it
  // ever serves.
  explicit TestSource(int firstEvent) : firstEvent_(firstEvent) {}
  int startCapture(const char* readerId, SourceStatusCallback status, SourceImageCallback image,
                   int) override {
    if (std::strcmp(readerId, "Test1") != 0) return -4;
    join();
    worker_ = std::thread([status, image, first = firstEvent_] {
      unsigned char pixels[kWidth * kHeight];
      for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = static_cast<unsigned char>(i * 2);
      status("Test1", first);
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
  int firstEvent_;
  std::thread worker_;
};

class EvilSource : public OvCaptureSourceWithoutDeviceOperations {
 public:
  int startCapture(const char* readerId, SourceStatusCallback status, SourceImageCallback image,
                   int) override {
    if (std::strcmp(readerId, "Evil1") != 0) return -4;
    join();
    worker_ = std::thread([status, image] {
      std::vector<unsigned char> pixels(64 * 64, 7);
      unsigned char* p = pixels.data();
      image("Evil1", -5, 8, p, 500, 500);
      image("Evil1", 8, 8, nullptr, 500, 500);
      image("Evil1", 0, 0, p, 500, 500);
      image("Evil1", 8, 8, p, -7, 500);
      image("Evil1", 1048576, 1048576, p, 500, 500);
      image(nullptr, 8, 8, p, 500, 500);
      status(nullptr, 5);
      image("Evil1", 4, 4, p, 500, -7);  // the vertical resolution is not passed on
      status("Evil1", 9);
    });
    return 0;
  }
  int stopCapture(const char*) override {
    join();
    return 0;
  }
  int initialize(SourceStatusCallback plugEvents) override {
    plugEvents(nullptr, 1);
    plugEvents("Evil1", 1);
    return 0;
  }
  int finalize() override {
    join();
    return 0;
  }
  const char* getName() override { return "Evil"; }

 private:
  void join() {
    if (worker_.joinable()) worker_.join();
  }
  std::thread worker_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) OvCaptureBase** getCapPlugins() {
  // The library owns the sources it registers; none is ever deleted.
  static OvCaptureBase* sources[] = {new TestSource(1), new EvilSource, new TestSource(66), nullptr};
  return sources;
}
