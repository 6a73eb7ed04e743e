// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program keeps its files on this platform.

#include <string>

// $XDG_CONFIG_HOME/Veltrone.ini, else ~/.config/Veltrone.ini.
std::string SettingsFilePath();
// $XDG_CACHE_HOME/Veltrone, else ~/.cache/Veltrone: the per-user temporary folder.
std::string DefaultTempFolder();
// $XDG_RUNTIME_DIR when it is a folder, else the user's cache folder ($XDG_CACHE_HOME,
// else ~/.cache, which may not exist yet): for the sockets and locks of a running program.
std::string RuntimeFolder();
// The documents folder when it exists, else the home folder: $XDG_DOCUMENTS_DIR, else
// the one $XDG_CONFIG_HOME/user-dirs.dirs (or ~/.config/user-dirs.dirs) names, else
// ~/Documents.
std::string DefaultDocumentsFolder();
