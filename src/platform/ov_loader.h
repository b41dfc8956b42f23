#pragma once
// Loading of capture plug-ins: the library's folder, the plug-in files in it,
// and the dynamic loader. Behind an interface so tests can stand in for files.
#include <string>
#include <vector>

class LoaderApi {
 public:
  virtual ~LoaderApi() = default;
  // Absolute folder of the library's own file; empty when unknown.
  virtual std::string moduleFolder() = 0;
  // Absolute paths of the plug-in files of the folder, in byte order of their names.
  virtual std::vector<std::string> listPlugins(const std::string& folder) = 0;
  // A loaded library, or null.
  virtual void* open(const std::string& path) = 0;
  virtual void* symbol(void* library, const char* name) = 0;
};

// The process's own loader. Plug-ins are the regular files "CapPlugin*.so"
// (symbolic links skipped) of a folder that, like each file, belongs to root or
// the effective user and is writable by neither group nor others; refusals are
// reported on the library's console.
LoaderApi& system_loader();
