#pragma once
// Where the program keeps its files on this platform.

#include <string>

// $XDG_CONFIG_HOME/Veltrone.ini, else ~/.config/Veltrone.ini.
std::string SettingsFilePath();
// $XDG_CACHE_HOME/Veltrone, else ~/.cache/Veltrone: the per-user temporary folder.
std::string DefaultTempFolder();
// $XDG_DOCUMENTS_DIR (else ~/Documents) when it exists, else the home folder.
std::string DefaultDocumentsFolder();
