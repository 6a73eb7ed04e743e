// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/DiarySettings.h"

#include <algorithm>

#include "settings/IniFile.h"
#include "support/Paths.h"

namespace {

constexpr const char* FileKey = "File";

std::string PlaceKey(std::size_t Index) { return "Place " + std::to_string(Index + 1); }

}  // namespace

DiarySettings::DiarySettings(std::string IniFileName) : FileName(std::move(IniFileName)) {}

std::string DiarySettings::DiaryFile(const std::string& ProtocolFolder) const {
  const std::string Chosen = IniFile(FileName).ReadString(Section, FileKey, "");
  if (!Chosen.empty()) return Chosen;
  return NormalizeFolderName(ProtocolFolder) + PathDelimiter() + DefaultDiaryName;
}

std::vector<std::string> DiarySettings::Places() const {
  const IniFile Ini(FileName);
  std::vector<std::string> Result;
  for (std::size_t I = 0; I < MaxDiaryPlaces; ++I) {
    const std::string Place = TrimBlanks(Ini.ReadString(Section, PlaceKey(I), ""));
    if (!Place.empty() && std::find(Result.begin(), Result.end(), Place) == Result.end())
      Result.push_back(Place);
  }
  return Result;
}

bool DiarySettings::RememberDiaryFile(const std::string& Path) {
  IniFile Ini(FileName);
  Ini.WriteString(Section, FileKey, Path);
  return Ini.UpdateFile();
}

bool DiarySettings::RememberPlace(const std::string& Place) {
  const std::string Trimmed = TrimBlanks(Place);
  if (Trimmed.empty()) return true;
  std::vector<std::string> Kept = Places();
  Kept.erase(std::remove(Kept.begin(), Kept.end(), Trimmed), Kept.end());
  Kept.insert(Kept.begin(), Trimmed);
  IniFile Ini(FileName);
  for (std::size_t I = 0; I < MaxDiaryPlaces; ++I)
    Ini.WriteString(Section, PlaceKey(I), I < Kept.size() ? Kept[I] : "");
  return Ini.UpdateFile();
}
