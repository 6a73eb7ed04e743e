#include "support/AppPaths.h"

#include <cstdlib>
#include <filesystem>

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

}  // namespace

std::string SettingsFilePath() { return UserFolder("XDG_CONFIG_HOME", ".config", "Veltrone.ini"); }

std::string DefaultTempFolder() { return UserFolder("XDG_CACHE_HOME", ".cache", "Veltrone"); }

std::string DefaultDocumentsFolder() {
  std::string Documents = AbsoluteFromEnvironment("XDG_DOCUMENTS_DIR");
  if (Documents.empty()) Documents = (fs::path(HomeFolder()) / "Documents").string();
  std::error_code Error;
  return fs::is_directory(Documents, Error) ? Documents : HomeFolder();
}
