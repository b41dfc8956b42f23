#pragma once
#include "frame/ContextManager.h"

// A context locked for the length of one export call. context() is null when
// the number names no context; the slot is then not locked.
class LockedContext {
 public:
  explicit LockedContext(int index) : index_(index), context_(contextManager.lockContext(index)) {}
  ~LockedContext() {
    if (context_) contextManager.unlockContext(index_);
  }
  LockedContext(const LockedContext&) = delete;
  LockedContext& operator=(const LockedContext&) = delete;

  DactyraContext* context() const { return context_; }

 private:
  int index_;
  DactyraContext* context_;
};
