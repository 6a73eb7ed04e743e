// SPDX-License-Identifier: GPL-3.0-or-later
#include "pack/EvidencePack.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "pack/Sha256.h"
#include "pack/ZipArchive.h"
#include "support/FileCopy.h"
#include "support/FileFailures.h"
#include "support/Paths.h"
#include "support/ReplacingFile.h"

namespace {

constexpr const char* FolderExists = "It exists already; the pack goes into a new folder of its own";

Failure PackFailure(const std::string& What, const std::string& Reason) {
  return {"Could not make the evidence pack:\r\r" + What + "\r\r" + Reason + ".", "Error"};
}

// What the pack wrote, removed again when it cannot be completed: only its own files and
// the folders it made, so that nothing another program put there meanwhile is lost.
class PackFolder {
 public:
  explicit PackFolder(std::string Path) : Path(std::move(Path)) {}
  ~PackFolder() {
    if (Complete) return;
    std::error_code Error;
    for (auto Made = Written.rbegin(); Made != Written.rend(); ++Made)
      std::filesystem::remove(*Made, Error);
  }

  Outcome Make() {
    std::error_code Error;
    if (!std::filesystem::create_directory(Path, Error))
      return PackFailure(Path, Error ? Error.message() : FolderExists);
    Written.push_back(Path);
    return std::nullopt;
  }
  // The path of Name (with '/' between folders) inside, its folders made.
  Result<std::string> Place(const std::string& Name) {
    std::string Inner = Path;
    for (size_t Cut = Name.find('/'); Cut != std::string::npos; Cut = Name.find('/', Cut + 1)) {
      Inner = Path + "/" + Name.substr(0, Cut);
      std::error_code Error;
      if (std::filesystem::create_directory(Inner, Error)) Written.push_back(Inner);
      if (Error) return PackFailure(Inner, Error.message());
    }
    Written.push_back(Path + "/" + Name);
    return Written.back();
  }
  void Completed() { Complete = true; }

 private:
  std::string Path;
  std::vector<std::string> Written;
  bool Complete = false;
};

Outcome CopyInto(PackFolder& Folder, const PackedFile& File) {
  Result<std::string> Target = Folder.Place(File.Name);
  if (!Target.Ok()) return Target.Problem();
  const CopyFailure Copy = CopyIntoNewFile(File.Source, Target.Value());
  if (Copy.At == CopyFailure::Side::Source)
    return PackFailure(File.Source, std::string("It cannot be read: ") + std::strerror(Copy.Error));
  if (Copy.At == CopyFailure::Side::Destination)
    return PackFailure(Target.Value(), WriteFailureText(Target.Value(), Copy.Error));
  return std::nullopt;
}

Outcome WriteText(PackFolder& Folder, const std::string& Name, const std::string& Text) {
  Result<std::string> Path = Folder.Place(Name);
  if (!Path.Ok()) return Path.Problem();
  if (const int Error = ReplaceFileContent(Path.Value(), Text); Error != 0)
    return PackFailure(Path.Value(), WriteFailureText(Path.Value(), Error));
  return std::nullopt;
}

std::vector<std::string> Originals(const PackSources& Sources) {
  std::vector<std::string> All = Sources.Recordings;
  All.insert(All.end(), Sources.Protocols.begin(), Sources.Protocols.end());
  if (Sources.Diary) All.push_back(*Sources.Diary);
  return All;
}

}  // namespace

Outcome CheckNewPackFolder(const std::string& Folder) {
  const std::string Last = ExtractName(Folder);
  if (Last.empty() || Last == "." || Last == "..")
    return PackFailure(Folder, "This names no new folder; give the pack a name of its own");
  std::error_code Error;
  if (std::filesystem::symlink_status(Folder, Error).type() !=
      std::filesystem::file_type::not_found)
    return PackFailure(Folder, FolderExists);
  return std::nullopt;
}

Result<PackWritten> MakeEvidencePack(PackRequest Request, const ReportWriter& WriteReport) {
  if (Outcome Problem = CheckNewPackFolder(Request.Folder)) return *Problem;
  const std::string& Name = Request.Folder;
  const std::string ZipPath = Name + ".zip";
  if (const std::optional<std::string> Original =
          InputAtOutput(ZipPath, Originals(Request.Sources)))
    return PackFailure(
        ZipPath, "This is the file " + *Original + ", which goes into the pack; it stays as it is");
  // Said before the folder is made: libzip could not replace them.
  if (IsExistingFolder(ZipPath) || IsPipeOrDevice(ZipPath))
    return PackFailure(
        ZipPath,
        "It is not a file but a folder, a pipe, a device or a socket, so the archive cannot "
        "take its name");

  PackFolder Folder(Name);
  if (Outcome Problem = Folder.Make()) return *Problem;
  Result<std::string> ReportPath = Folder.Place(Request.ReportName);
  if (!ReportPath.Ok()) return ReportPath.Problem();
  if (Outcome Problem = WriteReport(ReportPath.Value())) return *Problem;

  std::vector<HashedFile> Hashed{{Request.ReportName, "", ""}};
  const std::vector<PackedFile> Layout = PackLayout(Request.Sources);
  for (size_t I = 0; I < Layout.size(); ++I) {
    if (Outcome Problem = CopyInto(Folder, Layout[I])) return *Problem;
    const std::string Original = ExtractName(Layout[I].Source);
    Hashed.push_back({Layout[I].Name, "", ExtractName(Layout[I].Name) == Original ? "" : Original});
    if (I < Request.Facts.Recordings.size()) Request.Facts.Recordings[I].Name = Layout[I].Name;
  }
  Request.Facts.Report = Request.ReportName;

  for (HashedFile& File : Hashed) {
    Result<std::string> Digest = Sha256OfFile(Name + "/" + File.Name);
    if (!Digest.Ok()) return Digest.Problem();
    File.Sha256 = Digest.Value();
  }
  const std::string Manifest = ManifestJson(Request.Facts, Hashed);
  if (Outcome Problem = WriteText(Folder, ManifestName, Manifest)) return *Problem;
  Hashed.push_back({ManifestName, Sha256Hex(Manifest), ""});
  if (Outcome Problem = WriteText(Folder, SumsName, Sha256Sums(Hashed))) return *Problem;
  Folder.Completed();

  std::vector<std::string> Names;
  for (const HashedFile& File : Hashed) Names.push_back(File.Name);
  Names.push_back(SumsName);
  PackWritten Written;
  if (Outcome Problem = WriteZip(ZipPath, Name, SafePackName(ExtractName(Name)), Names))
    Written.ZipProblem =
        Failure{"The folder was written; the ZIP archive could not be: " + Problem->Text + ".\r\r" +
                    Name + "\r\rholds the whole pack, which SHA256SUMS checks.",
                "Error"};
  return Written;
}
