// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the hum diary window remembers in the settings file's [Diary] section: the diary
// file ("File"; by default HumDiary.tsv in the protocol folder) and the places noted
// lately ("Place 1" the last, up to MaxDiaryPlaces), so that a place is one choice away.

#include <cstddef>
#include <string>
#include <vector>

inline constexpr std::size_t MaxDiaryPlaces = 8;
inline constexpr const char* DefaultDiaryName = "HumDiary.tsv";

class DiarySettings {
 public:
  explicit DiarySettings(std::string IniFileName);

  // The diary file chosen, else DefaultDiaryName in ProtocolFolder.
  std::string DiaryFile(const std::string& ProtocolFolder) const;
  // The places, the last noted first.
  std::vector<std::string> Places() const;

  // Each writes the file at once; false (the file unchanged) when it cannot be written.
  bool RememberDiaryFile(const std::string& Path);
  // Puts Place first (once; blank places are not kept) and keeps MaxDiaryPlaces.
  bool RememberPlace(const std::string& Place);

  static constexpr const char* Section = "Diary";

 private:
  std::string FileName;
};
