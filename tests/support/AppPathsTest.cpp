// SPDX-License-Identifier: GPL-3.0-or-later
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

TEST(AppPaths, TheDocumentsFolderOfUserDirs) {
  const std::string Home = TestHomeFolder();
  fs::create_directories(Home + "/config");
  fs::create_directories(Home + "/Dokumente");
  fs::create_directories(Home + "/Documents");
  const struct {
    std::string Lines;
    std::string Documents;
  } Cases[] = {
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       Home + "/Dokumente"},
      {"XDG_DOCUMENTS_DIR=\"" + Home + "/Dokumente\"\n", Home + "/Dokumente"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/gone\"\n", Home},          // missing: the home folder
      {"XDG_DOCUMENTS_DIR=\"relative/Dokumente\"\n", Home + "/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOMEDokumente\"\n", Home + "/Documents"},
      {"", Home + "/Documents"},
  };
  for (const auto& Case : Cases) {
    WriteWholeFile(Home + "/config/user-dirs.dirs", Case.Lines);
    EXPECT_EQ(DefaultDocumentsFolder(), Case.Documents) << Case.Lines;
  }
  // The environment comes first.
  setenv("XDG_DOCUMENTS_DIR", (Home + "/Documents").c_str(), 1);
  WriteWholeFile(Home + "/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(DefaultDocumentsFolder(), Home + "/Documents");
}
