#pragma once
// The capture sources by name: routes the host's start and stop requests to
// the source a reader id names, loads the capture plug-ins, and owns every
// source registered. One process-wide instance, created on first use and
// never deleted; the host must not start, stop, add or finalise sources on two
// threads at once. No lock is held while a source runs.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dactyra_capture.h"

class LoaderApi;
class OvCaptureFile;

class CaptureManager {
 public:
  // Clears the host's callback records.
  explicit CaptureManager(LoaderApi& loader);
  CaptureManager(const CaptureManager&) = delete;
  CaptureManager& operator=(const CaptureManager&) = delete;

  // The process-wide manager, or null before its first use.
  static CaptureManager* existing();
  // The process-wide manager; created, and the plug-ins loaded, on first use.
  static CaptureManager& obtain();

  // Registers a source under its name and initialises it at once when the
  // sources are initialised. 0 (also for a source registered already); -5
  // null source; -113 another source has the name (the caller keeps it).
  int addSource(OvCaptureBase* source);
  // Registers a file source this manager made under "File", replacing (and
  // finalising) the source of that name: an earlier one of its own is
  // deleted, any other kept alive, as a plug-in's threads may still run.
  int addFileSource(std::unique_ptr<OvCaptureFile> source);
  // 0; -113 already initialised.
  int initializeSources(CaptureStatusCallback plugEvents);
  // 0; -2 not initialised.
  int finalizeSources();
  bool initialised() const { return initialised_; }

  // The source is the one named by the reader id's first 4 characters.
  // 0; -204 no such source; -7 no callback record free; else the source's
  // result translated.
  int startCapture(const char* readerId, CaptureStatusCallback status, CaptureImageCallback image);
  int stopCapture(const char* readerId);
  // Delivers a bitmap file through the reader "File". 0; -2 no file source;
  // -207 no file name; -208 not a bitmap; else translated.
  int loadImageFromFile(const char* fileName, int resolution);

  // Lists, loads and registers the plug-ins of the library's folder.
  void loadPlugins();
  // Finalises and deletes every source the manager owns outright.
  void destroy();

 private:
  OvCaptureBase* sourceFor(const char* readerId) const;
  void replace(OvCaptureBase* previous);

  LoaderApi& loader_;
  std::map<std::string, OvCaptureBase*> sources_;
  bool initialised_ = false;
  OvCaptureFile* ownFileSource_ = nullptr;
  std::vector<OvCaptureBase*> retired_;
};
