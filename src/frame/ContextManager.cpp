#include "frame/ContextManager.h"

#include "dactyra.h"
#include "frame/DactyraContext.h"

// Constant-initialised, so it is usable before any static constructor runs;
// its destructor runs when the library is unloaded or the process exits.
ContextManager contextManager;

ContextManager::~ContextManager() { destroyAll(); }

int ContextManager::fillSlot(int index) {
  DactyraContext* context;
  try {
    context = new DactyraContext;
  } catch (...) {
    return OV_OUT_OF_MEMORY;
  }
  slots_[index].store(context);
  int result = context->initialize();
  if (result < 0) emptySlot(index);
  return result < 0 ? result : OV_SUCCESS;
}

void ContextManager::emptySlot(int index) {
  delete slots_[index].exchange(nullptr);
}

int ContextManager::initialize() {
  if (isInitialised()) return OV_ALREADY_INITIALISED;
  int result;
  {
    std::lock_guard<std::mutex> slotLock(contextMutexes_[0]);
    result = fillSlot(0);
  }
  if (result == OV_SUCCESS) initialised_.store(1, std::memory_order_release);
  return result;
}

void ContextManager::deleteAllContexts() {
  for (int i = 0; i < kSlots; ++i) {
    std::lock_guard<std::mutex> slotLock(contextMutexes_[i]);
    emptySlot(i);
  }
}

int ContextManager::finalize() {
  // Cleared first, so that exports starting from here on see no library.
  initialised_.store(0, std::memory_order_release);
  deleteAllContexts();
  return OV_SUCCESS;
}

void ContextManager::destroyAll() {
  deleteAllContexts();
  initialised_.store(0, std::memory_order_release);
}

int ContextManager::createContext(int* index) {
  for (int i = 0; i < kSlots; ++i) {
    // A slot seen filled is skipped without waiting for the call running on
    // it; one seen empty is tested again under its lock.
    if (slots_[i].load()) continue;
    std::lock_guard<std::mutex> slotLock(contextMutexes_[i]);
    if (slots_[i].load()) continue;
    *index = i;
    return fillSlot(i);
  }
  return OV_OUT_OF_MEMORY;
}

int ContextManager::destroyContext(int index) {
  if (!validIndex(index)) return OV_INVALID_CONTEXT;
  std::lock_guard<std::mutex> slotLock(contextMutexes_[index]);
  if (!slots_[index].load()) return OV_CONTEXT_EMPTY;
  emptySlot(index);
  return OV_SUCCESS;
}

DactyraContext* ContextManager::lockContext(int index) {
  if (!validIndex(index)) return nullptr;
  contextMutexes_[index].lock();
  DactyraContext* context = slots_[index].load();
  if (!context) contextMutexes_[index].unlock();
  return context;
}

void ContextManager::unlockContext(int index) { contextMutexes_[index].unlock(); }
