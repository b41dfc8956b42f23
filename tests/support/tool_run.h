#pragma once
// Runs a command-line program as a user would, collecting what it prints.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace dactyra::test {

struct ToolRun {
  int exitCode;
  std::string output;  // standard output and standard error
};

inline ToolRun runTool(const std::string& program, const std::string& arguments) {
  const std::string command = program + " " + arguments + " 2>&1";
  ToolRun result{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace dactyra::test
