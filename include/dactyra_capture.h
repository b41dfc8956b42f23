/*
 * Dactyra capture plug-in interface (C++).
 *
 * A capture plug-in is a shared library named "CapPlugin<anything>.so" in the
 * folder of libdactyra.so. OvCapInitialize loads such files once per process
 * (regular files only, not symbolic links; the folder and the file must be
 * owned by root or the effective user and not writable by group or others),
 * in byte order of their names, and calls their entry point
 *
 *   extern "C" OvCaptureBase** getCapPlugins(void);
 *
 * which returns a null-terminated array of sources. The library owns the
 * sources it registers from then on; a source whose name an earlier one has
 * is refused and stays the plug-in's. A plug-in library is never unloaded.
 * The library never changes the process environment: a plug-in finds its own
 * dependencies through its run path (for example -Wl,-rpath,'$ORIGIN').
 *
 * Each source has a name (getName); a reader id is served by the source whose
 * name equals its first 4 characters, so useful names have 4 characters.
 * Reader ids have at most 11 characters.
 *
 * Sources call the relays they are given from any thread. The library
 * forwards every event to the host one at a time, dropping events without a
 * reader id and turning images no host can take into the status event
 * OV_CAPTURE_EVENT_IMAGE_REFUSED (dactyra.h); a source must not hold a
 * lock of its own that its startCapture, stopCapture or finalize also take
 * while it calls a relay, since the host may call those from its callback.
 *
 * Build plug-ins with g++ against this header: the operations below are
 * called through the virtual table in this declaration order.
 */
#ifndef DACTYRA_CAPTURE_H
#define DACTYRA_CAPTURE_H

#include <cstdint>

#include "dactyra.h"

/* Relays the library hands to a source. The pixels are 8-bit grey, rows top
 * first; they stay the source's. */
typedef void (*SourceImageCallback)(const char* readerId, int width, int height,
                                    unsigned char* pixels, int resX, int resY);
typedef void (*SourceStatusCallback)(const char* readerId, int event);

/* Event code with which the file source announces the reader "File". */
#define OV_CAPTURE_EVENT_FILE_READER 21

/* Result of a device operation a source does not offer. */
#define OV_CAPTURE_NOT_OFFERED (-6)

/* A capture source. Results are source codes: 0 success; -16, -15, -14, -13,
 * -10, -4 and -2 reach the host translated (-4, -3, -8, -201, -107, -204, -7);
 * any other negative code reaches it as -113. */
class OvCaptureBase {
 public:
  virtual ~OvCaptureBase() = default;
  /* Starts capture on the reader; events go to status, images to image. */
  virtual int startCapture(const char* readerId, SourceStatusCallback status,
                           SourceImageCallback image, int reserved) = 0;
  virtual int stopCapture(const char* readerId) = 0;
  /* Announces the source's readers through plugEvents. */
  virtual int initialize(SourceStatusCallback plugEvents) = 0;
  virtual int finalize() = 0;
  virtual const char* getName() = 0;
  /* Device operations: part of the layout, never called by the library. */
  virtual int deviceOperation6(std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation7(std::intptr_t) = 0;
  virtual int deviceOperation8(std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation9(std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation10(std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation11(std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation12(std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation13(std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation14(std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation15(std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation16(std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation17(std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation18(std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation19(std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation20(std::intptr_t, std::intptr_t, std::intptr_t) = 0;
  virtual int deviceOperation21(std::intptr_t, std::intptr_t, std::intptr_t) = 0;
};

/* A base for sources that offer no device operations: all sixteen answer
 * OV_CAPTURE_NOT_OFFERED. */
class OvCaptureSourceWithoutDeviceOperations : public OvCaptureBase {
 public:
  int deviceOperation6(std::intptr_t, std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation7(std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation8(std::intptr_t, std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation9(std::intptr_t, std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation10(std::intptr_t, std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation11(std::intptr_t, std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation12(std::intptr_t, std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation13(std::intptr_t, std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation14(std::intptr_t, std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation15(std::intptr_t, std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation16(std::intptr_t, std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation17(std::intptr_t, std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation18(std::intptr_t, std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation19(std::intptr_t, std::intptr_t) override { return OV_CAPTURE_NOT_OFFERED; }
  int deviceOperation20(std::intptr_t, std::intptr_t, std::intptr_t) override {
    return OV_CAPTURE_NOT_OFFERED;
  }
  int deviceOperation21(std::intptr_t, std::intptr_t, std::intptr_t) override {
    return OV_CAPTURE_NOT_OFFERED;
  }
};

/* The plug-in entry point. */
extern "C" typedef OvCaptureBase** (*GetCapPluginsFunction)(void);
#define OV_CAPTURE_PLUGIN_ENTRY "getCapPlugins"

#endif /* DACTYRA_CAPTURE_H */
