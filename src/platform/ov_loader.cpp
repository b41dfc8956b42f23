#include "platform/ov_loader.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/Console.h"
#include "platform/ov_module.h"

namespace {

constexpr const char* kPluginPrefix = "CapPlugin";
constexpr const char* kPluginSuffix = ".so";

bool plugin_name(const char* name) {
  const std::size_t n = std::strlen(name);
  const std::size_t prefix = std::strlen(kPluginPrefix);
  const std::size_t suffix = std::strlen(kPluginSuffix);
  return n >= prefix + suffix && std::strncmp(name, kPluginPrefix, prefix) == 0 &&
         std::strcmp(name + n - suffix, kPluginSuffix) == 0;
}

// Only root or the user running the host may have put code here.
bool trusted(const struct stat& st) {
  return (st.st_uid == 0 || st.st_uid == geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void refuse(const std::string& path, const char* why) {
  console_print("dactyra: capture plug-in not loaded (%s): %s\n", why, path.c_str());
}

class SystemLoader : public LoaderApi {
 public:
  std::string moduleFolder() override { return libraryFolder(); }

  std::vector<std::string> listPlugins(const std::string& folder) override {
    std::vector<std::string> found;
    struct stat st;
    if (folder.empty() || folder[0] != '/' || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return found;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) return found;
    while (const dirent* entry = readdir(dir)) {
      if (plugin_name(entry->d_name)) found.push_back(folder + "/" + entry->d_name);
    }
    closedir(dir);
    if (!found.empty() && !trusted(st)) {
      refuse(folder, "folder writable by others");
      return {};
    }
    std::sort(found.begin(), found.end());
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const std::string& path) {
                                 struct stat file;
                                 if (lstat(path.c_str(), &file) != 0) return true;
                                 if (S_ISLNK(file.st_mode)) {
                                   refuse(path, "symbolic link");
                                   return true;
                                 }
                                 if (!S_ISREG(file.st_mode)) return true;
                                 if (!trusted(file)) {
                                   refuse(path, "owned or writable by others");
                                   return true;
                                 }
                                 return false;
                               }),
                found.end());
    return found;
  }

  void* open(const std::string& path) override { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

  void* symbol(void* library, const char* name) override { return dlsym(library, name); }
};

}  // namespace

LoaderApi& system_loader() {
  static SystemLoader loader;
  return loader;
}
