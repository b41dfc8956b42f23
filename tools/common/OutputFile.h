#pragma once
#include <string>
#include <vector>

// A file the tool writes whole or not at all. The bytes go to a temporary
// file in the target's folder, which takes the target's name only once every
// byte was written, synced and closed; until then an earlier file of that
// name stays as it was. A target that exists and is not a regular file (a
// device such as /dev/null, a pipe) is written in place, its errors still
// reported. Every failure throws OutputError naming the target.
class OutputFile {
 public:
  // Opens the temporary file at once, so that a folder that does not exist or
  // cannot be written to is reported before any work is done.
  explicit OutputFile(std::string path);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes the bytes and puts the file in place; once per object.
  void commit(const void* data, size_t size);

 private:
  // Closes the file and removes the temporary one, if any.
  void discard();
  // Discards and throws.
  [[noreturn]] void fail(const std::string& reason);

  std::string path_;       // as the user gave it
  std::string target_;     // the file that takes the bytes, symbolic links followed
  std::string temporary_;  // empty when writing in place
  int fd_ = -1;
};

// The whole file in one step.
void write_output_file(const std::string& path, const std::vector<unsigned char>& bytes);
void write_output_file(const std::string& path, const std::string& text);

// Throws the OutputError that writing the file would give for its name and
// folder, leaving no file behind: a check before long work.
void check_writable(const std::string& path);
