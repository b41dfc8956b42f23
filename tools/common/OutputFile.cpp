#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "Errors.h"

namespace fs = std::filesystem;

namespace {

// Longest part of the target's name kept in the temporary name, which must
// stay within the file system's name limit.
constexpr size_t kNameKept = 200;

// Where the bytes land: the file a symbolic link leads to, so that the
// rename replaces that file rather than the link.
fs::path resolved_target(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
  const fs::path resolved = fs::weakly_canonical(path, ec);
  return ec ? fs::path(path) : resolved;
}

std::string temporary_name(const fs::path& folder, const fs::path& target) {
  static std::mt19937 random{std::random_device{}()};
  const std::string name = target.filename().string().substr(0, kNameKept);
  return (folder / ("." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(random()) + ".tmp"))
      .string();
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (path_.empty()) throw OutputError(path_, "no file name");
  const fs::path target = resolved_target(path_);
  target_ = target.string();
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) throw OutputError(path_, "is a folder, not a file");
  if (exists && !S_ISREG(existing.st_mode)) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) throw OutputError(path_, std::strerror(errno));
    return;
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::exists(folder, ec)) throw OutputError(path_, "folder " + folder.string() + " not found");
  if (!fs::is_directory(folder, ec)) throw OutputError(path_, folder.string() + " is not a folder");
  do {
    temporary_ = temporary_name(folder, target);
    // The mode is filtered by the umask, as for any new file.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd_ < 0 && errno == EEXIST);
  if (fd_ < 0) {
    const int error = errno;
    temporary_.clear();
    throw OutputError(path_, std::strerror(error));
  }
  // A replaced file keeps its permissions; when that is not allowed the new
  // file simply has the default ones.
  if (exists) static_cast<void>(::fchmod(fd_, existing.st_mode & 07777));
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::commit(const void* data, size_t size) {
  if (fd_ < 0) throw OutputError(path_, "already written");
  for (size_t done = 0; done < size;) {
    const ssize_t written = ::write(fd_, static_cast<const char*>(data) + done, size - done);
    if (written < 0 && errno != EINTR) fail(std::strerror(errno));
    if (written > 0) done += static_cast<size_t>(written);
  }
  if (!temporary_.empty() && ::fsync(fd_) != 0) fail(std::strerror(errno));
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) fail(std::strerror(errno));
  if (temporary_.empty()) return;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(std::strerror(errno));
  temporary_.clear();
}

void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void OutputFile::fail(const std::string& reason) {
  discard();
  throw OutputError(path_, reason);
}

void write_output_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  OutputFile(path).commit(bytes.data(), bytes.size());
}

void write_output_file(const std::string& path, const std::string& text) {
  OutputFile(path).commit(text.data(), text.size());
}

void check_writable(const std::string& path) { OutputFile probe(path); }
