// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's benchmarks run in a fresh home folder of their own, offscreen, with
// SDL's dummy audio driver: nothing of the user's settings is read or written.

#include <cstdlib>
#include <filesystem>
#include <string>

// Makes the folder, points HOME and the XDG folders at it and returns its path.
inline std::string EnterThrowAwayHome() {
  namespace fs = std::filesystem;
  std::string Pattern = (fs::temp_directory_path() / "veltrone-bench-XXXXXX").string();
  const std::string Home = mkdtemp(Pattern.data());
  setenv("HOME", Home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Home + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (Home + "/cache").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return Home;
}
