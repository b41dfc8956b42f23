/*
 * Writes the record to a temporary file, runs the Python checker on it through the shell and turns
 * the exit status into a gtest result, with the script's output as the failure message. The vector
 * overload forwards to the pointer one.
 */
#include "RecordChecker.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#include "support/test_data.h"

::testing::AssertionResult passesRecordChecker(const uint8_t* record, size_t length,
                                               const std::string& standard) {
  // The process id keeps parallel test processes apart and the atomic counter keeps calls within
  // one process apart.
  static std::atomic<int> written{0};
  const std::string path = ::testing::TempDir() + "record_" + std::to_string(getpid()) + "_" +
                           std::to_string(written++) + "." + standard;
  // The unnamed stream is destroyed at the end of this statement, which closes the file before the
  // script opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(record), static_cast<std::streamsize>(length));
  const std::string command = "python3 '" +
                              dactyra::test::sourceFile("tests/templates/record_checker.py") +
                              "' " + standard + " '" + path + "' 2>&1";
  std::string report;
  FILE* checker = popen(command.c_str(), "r");
  if (!checker) return ::testing::AssertionFailure() << "cannot run " << command;
  char line[512];
  while (fgets(line, sizeof line, checker)) report += line;
  const int status = pclose(checker);
  std::remove(path.c_str());
  if (status != 0) return ::testing::AssertionFailure() << "record checker:\n" << report;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult passesRecordChecker(const std::vector<uint8_t>& record,
                                               const std::string& standard) {
  return passesRecordChecker(record.data(), record.size(), standard);
}
