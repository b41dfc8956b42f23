#include "acquisition/CaptureManager.h"

#include <atomic>
#include <cstring>

#include "acquisition/CaptureCallbackTable.h"
#include "acquisition/CaptureResultCodes.h"
#include "acquisition/OvCaptureFile.h"
#include "platform/ov_loader.h"

namespace {

constexpr std::size_t kSourceKeyLength = 4;

std::atomic<CaptureManager*> processManager{nullptr};

// Finalises the started sources when the library is unloaded, so plug-in
// threads stop before the relays' code goes away.
struct FinaliseAtUnload {
  ~FinaliseAtUnload() {
    if (CaptureManager* m = processManager.load(); m && m->initialised()) m->finalizeSources();
  }
} finaliseAtUnload;

}  // namespace

CaptureManager::CaptureManager(LoaderApi& loader) : loader_(loader) {
  CaptureCallbackTable::instance().clear();
}

CaptureManager* CaptureManager::existing() { return processManager.load(); }

CaptureManager& CaptureManager::obtain() {
  if (CaptureManager* m = processManager.load()) return *m;
  auto* m = new CaptureManager(system_loader());
  // Published before the scan: plug-ins that register sources find this one.
  processManager.store(m);
  m->loadPlugins();
  return *m;
}

void CaptureManager::replace(OvCaptureBase* previous) {
  if (initialised_) previous->finalize();
  if (previous == ownFileSource_) {
    delete ownFileSource_;
    ownFileSource_ = nullptr;
  } else {
    retired_.push_back(previous);
  }
}

int CaptureManager::addSource(OvCaptureBase* source) {
  if (!source) return OV_NULL_POINTER;
  const char* name = source->getName();
  const auto [entry, added] = sources_.try_emplace(name ? name : "", source);
  if (!added) return entry->second == source ? OV_SUCCESS : OV_INTERNAL_ERROR;
  if (initialised_) source->initialize(&CaptureCallbackTable::onPlugEvent);
  return OV_SUCCESS;
}

int CaptureManager::addFileSource(std::unique_ptr<OvCaptureFile> source) {
  OvCaptureFile* file = source.release();
  OvCaptureBase*& entry = sources_[file->getName()];
  if (entry) replace(entry);
  entry = file;
  ownFileSource_ = file;
  if (initialised_) file->initialize(&CaptureCallbackTable::onPlugEvent);
  return OV_SUCCESS;
}

int CaptureManager::initializeSources(CaptureStatusCallback plugEvents) {
  if (initialised_) return OV_INTERNAL_ERROR;
  CaptureCallbackTable::instance().setPlugEventCallback(plugEvents);
  // A snapshot: a host's plug callback may start readers meanwhile.
  std::vector<OvCaptureBase*> sources;
  for (const auto& entry : sources_) sources.push_back(entry.second);
  for (OvCaptureBase* source : sources) source->initialize(&CaptureCallbackTable::onPlugEvent);
  initialised_ = true;
  return OV_SUCCESS;
}

int CaptureManager::finalizeSources() {
  if (!initialised_) return OV_NOT_INITIALISED;
  std::vector<OvCaptureBase*> sources;
  for (const auto& entry : sources_) sources.push_back(entry.second);
  for (OvCaptureBase* source : sources) source->finalize();
  initialised_ = false;
  return OV_SUCCESS;
}

OvCaptureBase* CaptureManager::sourceFor(const char* readerId) const {
  const auto it = sources_.find(std::string(readerId, strnlen(readerId, kSourceKeyLength)));
  return it == sources_.end() ? nullptr : it->second;
}

int CaptureManager::startCapture(const char* readerId, CaptureStatusCallback status,
                                 CaptureImageCallback image) {
  OvCaptureBase* source = sourceFor(readerId);
  if (!source) return OV_UNKNOWN_SENSOR;
  if (!CaptureCallbackTable::instance().registerReader(readerId, image, status)) {
    return OV_OUT_OF_MEMORY;
  }
  return mapCaptureResult(source->startCapture(readerId, &CaptureCallbackTable::onStatusEvent,
                                               &CaptureCallbackTable::onImageEvent, 0));
}

int CaptureManager::stopCapture(const char* readerId) {
  OvCaptureBase* source = sourceFor(readerId);
  if (!source) return OV_UNKNOWN_SENSOR;
  return mapCaptureResult(source->stopCapture(readerId));
}

int CaptureManager::loadImageFromFile(const char* fileName, int resolution) {
  const auto it = sources_.find(OvCaptureFile::kName);
  auto* file = it == sources_.end() ? nullptr : dynamic_cast<OvCaptureFile*>(it->second);
  if (!file) return OV_NOT_INITIALISED;
  const int r = file->loadImage(fileName, resolution, resolution);
  // Two file source results the load path translates itself.
  if (r == OvCaptureFile::kNoName) return OV_FILE_NOT_WRITTEN;
  if (r == OvCaptureFile::kNotABitmap) return OV_UNKNOWN_FORMAT;
  return mapCaptureResult(r);
}

void CaptureManager::loadPlugins() {
  const std::string folder = loader_.moduleFolder();
  if (folder.empty()) return;
  for (const std::string& path : loader_.listPlugins(folder)) {
    void* library = loader_.open(path);
    if (!library) continue;
    auto entry = reinterpret_cast<GetCapPluginsFunction>(loader_.symbol(library, OV_CAPTURE_PLUGIN_ENTRY));
    if (!entry) continue;
    OvCaptureBase** sources = entry();
    for (; sources && *sources; ++sources) addSource(*sources);
  }
}

void CaptureManager::destroy() {
  finalizeSources();
  for (auto& entry : sources_) delete entry.second;
  for (OvCaptureBase* source : retired_) delete source;
  sources_.clear();
  retired_.clear();
  ownFileSource_ = nullptr;
}
