// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHome.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/Locale.h"
#include "support/Random.h"
#include "support/UserDialogs.h"

namespace fs = std::filesystem;

namespace {

std::string CurrentHome;

class FreshHomeListener final : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    std::string Pattern = (fs::temp_directory_path() / "veltrone-test-XXXXXX").string();
    CurrentHome = mkdtemp(Pattern.data());
    setenv("HOME", CurrentHome.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (CurrentHome + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (CurrentHome + "/cache").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    LocaleFormats Formats;
    Formats.DecimalSeparator = '.';
    SetLocale(Formats);
    SetFixedRandomSeed(std::nullopt);
    InstallUserDialogs(nullptr);
  }

  void OnTestEnd(const testing::TestInfo&) override {
    std::error_code Ignored;
    // Tests may have made folders read-only; make them removable again.
    for (auto It = fs::recursive_directory_iterator(CurrentHome, Ignored);
         It != fs::recursive_directory_iterator(); It.increment(Ignored))
      fs::permissions(It->path(), fs::perms::owner_all, fs::perm_options::add, Ignored);
    fs::remove_all(CurrentHome, Ignored);
  }
};

}  // namespace

const std::string& TestHomeFolder() { return CurrentHome; }

void InstallTestHome() {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeListener);
}

std::string ReadWholeFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

void WriteWholeFile(const std::string& Path, const std::string& Text) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out << Text;
}

std::vector<std::string> NamesInFolder(const std::string& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder)) Names.push_back(Entry.path().filename());
  std::sort(Names.begin(), Names.end());
  return Names;
}
