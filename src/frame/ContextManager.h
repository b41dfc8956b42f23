#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

class DactyraContext;

// The table of the 32 contexts and the library's initialised flag. Each slot
// has its own mutex, held by an export for the whole of its context call; a
// slot is filled or emptied only under its mutex. The flag is atomic because
// every export reads it without a lock.
//
// Lock order: a slot mutex may be held while taking a leaf lock of a lower
// layer, never the other way round.
class ContextManager {
 public:
  static constexpr int kSlots = 32;

  constexpr ContextManager() = default;
  // Deletes every context still present (the library is being unloaded).
  ~ContextManager();
  ContextManager(const ContextManager&) = delete;
  ContextManager& operator=(const ContextManager&) = delete;

  bool isInitialised() const { return initialised_.load(std::memory_order_acquire) != 0; }

  // Builds context 0. 0, -1 when already initialised, -7 when it cannot be built.
  int initialize();
  // Clears the flag, then deletes every context. 0.
  int finalize();
  // Deletes every context, then clears the flag.
  void destroyAll();

  // Takes the first free slot, writes its number and builds a context there.
  // 0, or -7 when no slot is free or the context cannot be built.
  int createContext(int* index);
  // 0; -112 outside 0..31; -111 when the slot is already empty.
  int destroyContext(int index);

  // The context of a slot with the slot's mutex held, or null (nothing left
  // locked) when the number is outside 0..31 or the slot is empty.
  DactyraContext* lockContext(int index);
  void unlockContext(int index);

 private:
  static bool validIndex(int index) { return index >= 0 && index < kSlots; }
  // Builds a context into an empty slot whose mutex is held.
  int fillSlot(int index);
  // Deletes the context of a slot whose mutex is held, if there is one.
  void emptySlot(int index);
  // Empties every slot, each under its mutex, in order.
  void deleteAllContexts();

  std::atomic<uint8_t> initialised_{0};
  // Written only under the slot's mutex; atomic so that createContext may
  // skip a filled slot without taking its lock.
  std::atomic<DactyraContext*> slots_[kSlots] = {};
  std::mutex contextMutexes_[kSlots];
};

// The library's one table of contexts.
extern ContextManager contextManager;

