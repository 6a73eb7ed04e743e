// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/AppPaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// An environment variable that holds an absolute path, else nothing.
std::string AbsoluteFromEnvironment(const char* Name) {
  const char* Value = std::getenv(Name);
  if (!Value || !fs::path(Value).is_absolute()) return {};
  return Value;
}

std::string HomeFolder() {
  std::string Home = AbsoluteFromEnvironment("HOME");
#ifndef _WIN32
  if (Home.empty())
    if (const passwd* Entry = getpwuid(getuid()); Entry && Entry->pw_dir) Home = Entry->pw_dir;
#endif
  return Home;
}

// Name in the folder named by the variable, else in the home folder's Fallback.
std::string UserFolder(const char* Variable, const char* Fallback, const char* Name) {
  std::string Base = AbsoluteFromEnvironment(Variable);
  if (Base.empty()) Base = (fs::path(HomeFolder()) / Fallback).string();
  return (fs::path(Base) / Name).string();
}

// The folder user-dirs.dirs names for Variable (lines such as
// XDG_DOCUMENTS_DIR="$HOME/Dokumente", the last one counting), else nothing: a value
// that is neither absolute nor under $HOME is not a folder of this user.
std::string FromUserDirs(const std::string& Variable) {
  std::ifstream In(fs::path(UserFolder("XDG_CONFIG_HOME", ".config", "user-dirs.dirs")));
  std::string Folder;
  for (std::string Line; std::getline(In, Line);) {
    const std::string Start = Variable + "=\"";
    if (Line.rfind(Start, 0) != 0 || Line.size() < Start.size() + 1 || Line.back() != '"')
      continue;
    std::string Value = Line.substr(Start.size(), Line.size() - Start.size() - 1);
    if (Value.rfind("$HOME", 0) == 0 && (Value.size() == 5 || Value[5] == '/'))
      Value = HomeFolder() + Value.substr(5);
    if (fs::path(Value).is_absolute()) Folder = Value;
  }
  return Folder;
}

}  // namespace

std::string SettingsFilePath() { return UserFolder("XDG_CONFIG_HOME", ".config", "Veltrone.ini"); }

std::string DefaultTempFolder() { return UserFolder("XDG_CACHE_HOME", ".cache", "Veltrone"); }

std::string RuntimeFolder() {
  const std::string Runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
  std::error_code Error;
  if (!Runtime.empty() && fs::is_directory(Runtime, Error)) return Runtime;
  return fs::path(DefaultTempFolder()).parent_path().string();
}

std::string DefaultDocumentsFolder() {
  std::string Documents = AbsoluteFromEnvironment("XDG_DOCUMENTS_DIR");
  if (Documents.empty()) Documents = FromUserDirs("XDG_DOCUMENTS_DIR");
  if (Documents.empty()) Documents = (fs::path(HomeFolder()) / "Documents").string();
  std::error_code Error;
  return fs::is_directory(Documents, Error) ? Documents : HomeFolder();
}
