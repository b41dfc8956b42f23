#include "acquisition/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

namespace {

constexpr int kTemporaryNameAttempts = 64;
// Longest part of the target's name kept in the temporary name, which must
// stay within the file system's name limit (255 bytes) whatever the target's.
constexpr size_t kNameKept = 200;

bool write_all(int fd, const void* bytes, size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A device, a pipe or a socket: written as it is, like any stream.
bool write_in_place(const char* fileName, const void* bytes, size_t size) {
  const int fd = ::open(fileName, O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  const bool written = write_all(fd, bytes, size);
  return ::close(fd) == 0 && written;
}

// ".NAME.XXXXXX" beside `target` (NAME cut to kNameKept), with a random suffix.
std::string temporary_name(const std::string& target) {
  static thread_local std::mt19937 random{std::random_device{}()};
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const size_t base = target.rfind('/') + 1;  // 0 when there is no folder part
  std::string name = target.substr(0, base) + "." + target.substr(base, kNameKept) + ".";
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// The path to replace: through a symbolic link, the file it names.
std::string resolved_target(const char* fileName) {
  char resolved[PATH_MAX];
  return ::realpath(fileName, resolved) != nullptr ? std::string(resolved) : std::string(fileName);
}

}  // namespace

int create_new_file(const std::string& path, mode_t mode) {
  // O_EXCL refuses any existing name and does not follow a link there.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                mode);
}

bool replace_file_contents(const char* fileName, const void* bytes, size_t size) {
  if (fileName == nullptr || *fileName == '\0') return false;
  struct stat existing;
  const bool exists = ::stat(fileName, &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return false;
  if (exists && !S_ISREG(existing.st_mode)) return write_in_place(fileName, bytes, size);

  const std::string target = exists ? resolved_target(fileName) : std::string(fileName);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
    temporary = temporary_name(target);
    fd = create_new_file(temporary, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool done = (!exists || ::fchmod(fd, existing.st_mode & 07777) == 0) &&
              write_all(fd, bytes, size) && ::fsync(fd) == 0;
  done = ::close(fd) == 0 && done;
  done = done && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!done) ::unlink(temporary.c_str());
  return done;
}
