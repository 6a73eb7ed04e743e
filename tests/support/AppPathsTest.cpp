#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../testkit/TestHome.h"
#include "support/AppPaths.h"

namespace fs = std::filesystem;

TEST(AppPaths, XdgFoldersComeFirst) {
  const std::string Home = TestHomeFolder();
  EXPECT_EQ(SettingsFilePath(), Home + "/config/Veltrone.ini");
  EXPECT_EQ(DefaultTempFolder(), Home + "/cache/Veltrone");
  fs::create_directory(Home + "/docs");
  setenv("XDG_DOCUMENTS_DIR", (Home + "/docs").c_str(), 1);
  EXPECT_EQ(DefaultDocumentsFolder(), Home + "/docs");
}

TEST(AppPaths, HomeFoldersWithoutXdg) {
  const std::string Home = TestHomeFolder();
  unsetenv("XDG_CONFIG_HOME");
  setenv("XDG_CACHE_HOME", "relative/ignored", 1);
  EXPECT_EQ(SettingsFilePath(), Home + "/.config/Veltrone.ini");
  EXPECT_EQ(DefaultTempFolder(), Home + "/.cache/Veltrone");
  EXPECT_EQ(DefaultDocumentsFolder(), Home);  // no ~/Documents yet
  fs::create_directory(Home + "/Documents");
  EXPECT_EQ(DefaultDocumentsFolder(), Home + "/Documents");
  setenv("XDG_DOCUMENTS_DIR", (Home + "/missing").c_str(), 1);
  EXPECT_EQ(DefaultDocumentsFolder(), Home);
}
