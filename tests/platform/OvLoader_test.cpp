/*
 * Tests the plug-in loader against real files. The fixture makes a temporary folder, fills it with
 * files of chosen names and modes, and asks the loader to list or open them; the remaining tests
 * use a plug-in named by TEST_PLUGIN_PATH and the library's own folder. Listing depends on the
 * modes of both the folder and the file, so the fixture sets them explicitly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ov_loader.h"

namespace {

// A plug-in folder of its own per test, removed afterwards.
class PluginFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = ::testing::TempDir() + "plugins_XXXXXX";
    // mkdtemp replaces the X's in place, so templ holds the real name afterwards and is copied to
    // folder only then.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    folder = templ;
    chmod(folder.c_str(), 0755);
  }
  void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
  std::string file(const std::string& name, mode_t mode = 0644) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << "not a library";
    // The mode is set after creation because the process's umask would otherwise strip bits such
    // as the group write bit that the refusal cases need.
    chmod(path.c_str(), mode);
    return path;
  }
  std::string folder;
  LoaderApi& loader = system_loader();
};

TEST_F(PluginFolder, ListsTrustedPluginFilesInByteOrder) {
  file("CapPluginb.so");
  file("CapPluginB.so");
  file("CapPluginA.so");
  // This name lacks the .so ending and the next lacks the CapPlugin prefix; neither is listed.
  file("CapPlugin.so.txt");
  file("OtherPlugin.so");
  file("CapPluginWritable.so", 0666);
  file("CapPluginGroup.so", 0664);
  // The link points to a file that is itself accepted, so being a link is the only reason for its
  // refusal.
  ASSERT_EQ(symlink((folder + "/CapPluginA.so").c_str(), (folder + "/CapPluginLink.so").c_str()), 0);
  mkdir((folder + "/CapPluginDir.so").c_str(), 0755);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // Byte order puts capitals first: 'A' is 65, 'B' is 66 and 'b' is 98, whatever the locale.
  EXPECT_EQ(loader.listPlugins(folder),
            (std::vector<std::string>{folder + "/CapPluginA.so", folder + "/CapPluginB.so",
                                      folder + "/CapPluginb.so"}));
  // Each refusal is one line on the library's console; the host's standard
  // error is left alone.
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(
      console.find("not loaded (owned or writable by others): " + folder + "/CapPluginGroup.so\n"),
      std::string::npos)
      << console;
  EXPECT_NE(console.find("not loaded (symbolic link): " + folder + "/CapPluginLink.so\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PluginFolder, AFolderOthersMayWriteIsRefused) {
  file("CapPluginA.so");
  chmod(folder.c_str(), 0775);
  EXPECT_TRUE(loader.listPlugins(folder).empty());
  // Taking the group write bit away again makes the same file appear, which shows that the
  // folder's mode alone caused the empty list.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(loader.listPlugins(folder).size(), 1u);
}

TEST_F(PluginFolder, RelativeOrMissingFoldersListNothing) {
  EXPECT_TRUE(loader.listPlugins("").empty());
  EXPECT_TRUE(loader.listPlugins("relative/folder").empty());
  EXPECT_TRUE(loader.listPlugins(folder + "/missing").empty());
}

TEST_F(PluginFolder, FilesThatAreNotLibrariesDoNotOpen) {
  EXPECT_EQ(loader.open(file("CapPluginJunk.so")), nullptr);
}

TEST(SystemLoader, OpensALibraryAndFindsItsEntryPoint) {
  void* library = system_loader().open(TEST_PLUGIN_PATH);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(system_loader().symbol(library, "getCapPlugins"), nullptr);
  EXPECT_EQ(system_loader().symbol(library, "noSuchEntry"), nullptr);
}

TEST(SystemLoader, ModuleFolderIsAbsolute) {
  const std::string folder = system_loader().moduleFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder[0], '/');
}

}  // namespace
