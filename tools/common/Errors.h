#pragma once
#include <stdexcept>
#include <string>

// Exit codes of the tool.
enum ExitCode { kExitOk = 0, kExitNoMatch = 1, kExitUsage = 2, kExitUnreadable = 3 };

// A command line the tool cannot run; exit code 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An input file that cannot be read or used; exit code 3. The message names
// the file and the reason.
struct InputError : std::runtime_error {
  InputError(const std::string& file, const std::string& reason)
      : std::runtime_error(file + ": " + reason) {}
};

// A library call that failed for another reason than its input.
struct LibraryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
