// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where each file a report used lies in its evidence pack: the recordings, protocols and
// diary in folders of their own under their own names; a further file of a name already
// taken in its folder gets " (2)", " (3)" … before its extension. A name that a ZIP
// archive or another system could not hold as it is stands in its safe form (SafePackName).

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

// Name as one part of a path in the pack: each byte that is not part of a UTF-8
// character, each backslash and each '/' as '_'; ".", ".." and the empty name as "_".
// Other characters (line ends too) stay: SHA256SUMS and manifest.json escape them.
std::string SafePackName(const std::string& Name);

std::vector<PackedFile> PackLayout(const PackSources& Sources);
