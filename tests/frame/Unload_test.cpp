// Unloading the shared library without OvFinalize deletes every context it
// still holds. A child process loads the library and counts the allocations
// the library makes through this program's global allocator: whatever the
// contexts took must be back once the library is unloaded.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

// The replacement operators below take their blocks from malloc and give them
// back with free, which is what this warning (raised once the sanitizers
// inline them) objects to.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Addresses allocated while tracking and not yet freed. Only the child
// process, with one thread, tracks.
constexpr int kTracked = 1 << 16;
void* live[kTracked];
int liveCount = 0;
bool tracking = false;
bool overflowed = false;

void remember(void* p) {
  if (!tracking || !p) return;
  if (liveCount == kTracked) {
    overflowed = true;
    return;
  }
  live[liveCount++] = p;
}

void forget(void* p) {
  if (!tracking || !p) return;
  for (int i = liveCount - 1; i >= 0; --i) {
    if (live[i] == p) {
      live[i] = live[--liveCount];
      return;
    }
  }
}

void* allocate(std::size_t n, std::size_t alignment = 0) {
  void* p = nullptr;
  if (alignment > alignof(std::max_align_t)) {
    if (posix_memalign(&p, alignment, n ? n : 1) != 0) p = nullptr;
  } else {
    p = std::malloc(n ? n : 1);
  }
  remember(p);
  return p;
}

void release(void* p) {
  forget(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = allocate(n, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

namespace {

// Exit codes of the child.
enum ChildResult {
  kClean = 0,
  kNotLoaded = 10,
  kCallsFailed = 11,
  kNothingAllocated = 12,
  kStillLoaded = 13,
  kContextsLeft = 14,
  kTooManyAllocations = 15,
};

int loadUseAndUnload(bool finalizeFirst) {
  void* library = dlopen(DACTYRA_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!library) return kNotLoaded;
  auto initialize = reinterpret_cast<int (*)()>(dlsym(library, "OvInitialize"));
  auto finalize = reinterpret_cast<int (*)()>(dlsym(library, "OvFinalize"));
  auto create = reinterpret_cast<int (*)(int*)>(dlsym(library, "OvCreateContext"));
  if (!initialize || !finalize || !create) return kNotLoaded;

  tracking = true;
  int context = -1;
  bool ok = initialize() == 0;
  for (int i = 0; i < 3; ++i) ok = ok && create(&context) == 0;
  if (!ok) return kCallsFailed;
  if (liveCount == 0) return kNothingAllocated;
  if (finalizeFirst && finalize() != 0) return kCallsFailed;

  dlclose(library);
  const int left = liveCount;
  tracking = false;
  if (overflowed) return kTooManyAllocations;
  if (dlopen(DACTYRA_SHARED_LIBRARY, RTLD_NOW | RTLD_NOLOAD)) return kStillLoaded;
  return left == 0 ? kClean : kContextsLeft;
}

int inChild(bool finalizeFirst) {
  pid_t child = fork();
  if (child == 0) _exit(loadUseAndUnload(finalizeFirst));
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(Unload, UnloadingWithoutFinalizeDeletesEveryContext) { EXPECT_EQ(inChild(false), kClean); }

TEST(Unload, UnloadingAfterFinalizeLeavesNothingEither) { EXPECT_EQ(inChild(true), kClean); }

}  // namespace
