// Unloading the shared library while its capture sources are initialised
// finalises them, so their threads stop before the relays' code goes away.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FakeCaptureSource.h"
#include "dactyra.h"

namespace {

// Runs in a child process: 0 when the source was finalised exactly once.
int unload_with_a_started_source() {
  void* library = dlopen(DACTYRA_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!library) return 10;
  auto add = reinterpret_cast<int (*)(OvCaptureBase*)>(dlsym(library, "OvCapAddPlugin"));
  auto init = reinterpret_cast<int (*)(CaptureStatusCallback)>(dlsym(library, "OvCapInitialize"));
  auto start = reinterpret_cast<int (*)(const char*, CaptureStatusCallback, CaptureImageCallback)>(
      dlsym(library, "OvCapStartCapture"));
  if (!add || !init || !start) return 11;
  auto* source = new FakeCaptureSource("Fake");
  if (add(source) != 0 || init(nullptr) != 0 || start("Fake1", nullptr, nullptr) != 0) return 12;
  if (source->finalizations != 0) return 13;
  if (dlclose(library) != 0) return 14;
  return source->finalizations == 1 ? 0 : 15;
}

TEST(CaptureUnload, StartedSourcesAreFinalised) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(unload_with_a_started_source());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
