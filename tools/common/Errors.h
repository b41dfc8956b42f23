#pragma once
#include <stdexcept>
#include <string>

// Exit codes of the tool.
enum ExitCode { kExitOk = 0, kExitNoMatch = 1, kExitUsage = 2, kExitUnreadable = 3 };

// A command line the tool cannot run; exit code 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file the tool cannot use; exit code 3. The message names the file and
// the reason.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& file, const std::string& reason)
      : std::runtime_error(file + ": " + reason), file_(file), reason_(reason) {}
  const std::string& file() const { return file_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string file_, reason_;
};

// An input file that cannot be read or used.
struct InputError : FileError {
  using FileError::FileError;
};

// An output file that cannot be written.
struct OutputError : FileError {
  using FileError::FileError;
};

// A library call that failed for another reason than its input.
struct LibraryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
