#include "platform/ov_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Any symbol of this module identifies it to dladdr.
bool moduleInfo(Dl_info* info) {
  return dladdr(reinterpret_cast<const void*>(&moduleInfo), info) != 0;
}

std::string executablePath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

}  // namespace

const void* getModuleInstance() {
  Dl_info info;
  return moduleInfo(&info) ? info.dli_fbase : nullptr;
}

std::string libraryPath() {
  Dl_info info;
  if (!moduleInfo(&info) || !info.dli_fname) return std::string();
  // The main program is named as it was started, possibly relatively.
  char* resolved = realpath(info.dli_fname, nullptr);
  if (!resolved) return executablePath();
  std::string path(resolved);
  free(resolved);
  return path;
}

std::string libraryFolder() {
  std::string path = libraryPath();
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}
