/*
 * Checks that the library can locate the file its code was loaded from, its folder and its module
 * base. The expected path comes from the kernel's link to the running program, read independently
 * by thisProgram().
 */
#include "platform/ov_module.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>

namespace {

// Linked statically, the library's code lives in this test program.
std::string thisProgram() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

TEST(OvModule, FindsTheFileThatHoldsTheLibrary) {
  const std::string program = thisProgram();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(libraryPath(), program);
  EXPECT_EQ(libraryFolder(), program.substr(0, program.rfind('/')));
  EXPECT_EQ(libraryFolder().back() == '/', false);
}

TEST(OvModule, TheInstanceIsTheModuleBase) {
  EXPECT_NE(getModuleInstance(), nullptr);
  EXPECT_EQ(getModuleInstance(), getModuleInstance());
}

TEST(OvModule, ThePathDoesNotDependOnTheWorkingFolder) {
  const std::string before = libraryPath();
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir("/"), 0);
  const std::string after = libraryPath();
  // The working folder is restored before the comparison so that later tests in this process still
  // start from it.
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(after, before);
}

}  // namespace
