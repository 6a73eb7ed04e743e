#include "pack/PackLayout.h"

#include <set>

#include "support/Paths.h"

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
    Layout.push_back({Source, Folder + "/" + FreeName(ExtractName(Source), Taken)});
}

}  // namespace

std::vector<PackedFile> PackLayout(const PackSources& Sources) {
  std::vector<PackedFile> Layout;
  AddFolder("recordings", Sources.Recordings, Layout);
  AddFolder("protocols", Sources.Protocols, Layout);
  if (Sources.Diary) AddFolder("diary", {*Sources.Diary}, Layout);
  return Layout;
}
