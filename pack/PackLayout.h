#pragma once
// Where each file a report used lies in its evidence pack: the recordings, protocols and
// diary in folders of their own under their own names; a further file of a name already
// taken in its folder gets " (2)", " (3)" … before its extension.

#include <optional>
#include <string>
#include <vector>

struct PackSources {
  std::vector<std::string> Recordings;
  std::vector<std::string> Protocols;
  std::optional<std::string> Diary;
};

struct PackedFile {
  std::string Source;  // the path of the original
  std::string Name;    // inside the pack, folders separated by '/': "recordings/night.flac"
};

std::vector<PackedFile> PackLayout(const PackSources& Sources);
