// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack/PackLayout.h"

#include <set>

#include "support/JsonText.h"
#include "support/Paths.h"

std::string SafePackName(const std::string& Name) {
  if (Name.empty() || Name == "." || Name == "..") return "_";
  std::string Safe;
  for (size_t I = 0; I < Name.size();) {
    const size_t Length = Utf8CharLength(Name, I);
    if (Length == 0 || Name[I] == '\\' || Name[I] == '/') {
      Safe += '_';
      ++I;
    } else {
      Safe.append(Name, I, Length);
      I += Length;
    }
  }
  return Safe;
}

namespace {

// Name, or Name with the first free number before its extension.
std::string FreeName(const std::string& Name, std::set<std::string>& Taken) {
  std::string Candidate = Name;
  const std::string Found = ExtractExtension(Name);
  const std::string Extension = Found.empty() ? Found : "." + Found;
  const std::string Stem = Name.substr(0, Name.size() - Extension.size());
  for (int Number = 2; Taken.count(Candidate) > 0; ++Number)
    Candidate = Stem + " (" + std::to_string(Number) + ")" + Extension;
  Taken.insert(Candidate);
  return Candidate;
}

void AddFolder(const std::string& Folder, const std::vector<std::string>& Sources,
               std::vector<PackedFile>& Layout) {
  std::set<std::string> Taken;
  for (const std::string& Source : Sources)
    Layout.push_back({Source, Folder + "/" + FreeName(SafePackName(ExtractName(Source)), Taken)});
}

}  // namespace

std::vector<PackedFile> PackLayout(const PackSources& Sources) {
  std::vector<PackedFile> Layout;
  AddFolder("recordings", Sources.Recordings, Layout);
  AddFolder("protocols", Sources.Protocols, Layout);
  if (Sources.Diary) AddFolder("diary", {*Sources.Diary}, Layout);
  return Layout;
}
