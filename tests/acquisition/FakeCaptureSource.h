#pragma once
// A capture source for tests: answers with set results, counts its calls and
// sends events through the relays it was given.
#include <atomic>
#include <string>

#include "dactyra_capture.h"

class FakeCaptureSource : public OvCaptureSourceWithoutDeviceOperations {
 public:
  explicit FakeCaptureSource(std::string name) : name_(std::move(name)) {}

  int startCapture(const char* readerId, SourceStatusCallback status, SourceImageCallback image,
                   int reserved) override {
    ++starts;
    lastReader = readerId;
    lastReserved = reserved;
    this->status = status;
    this->image = image;
    return startResult;
  }
  int stopCapture(const char* readerId) override {
    ++stops;
    lastReader = readerId;
    return stopResult;
  }
  int initialize(SourceStatusCallback plugEvents) override {
    ++initializations;
    plug = plugEvents;
    if (plugEvents && !announce.empty()) plugEvents(announce.c_str(), 1);
    return 0;
  }
  int finalize() override {
    ++finalizations;
    return 0;
  }
  const char* getName() override { return name_.c_str(); }

  int startResult = 0;
  int stopResult = 0;
  std::string announce;  // reader announced on initialisation, if any
  std::atomic<int> starts{0}, stops{0}, initializations{0}, finalizations{0};
  std::string lastReader;
  int lastReserved = -1;
  SourceStatusCallback status = nullptr;
  SourceImageCallback image = nullptr;
  SourceStatusCallback plug = nullptr;

 private:
  std::string name_;
};
