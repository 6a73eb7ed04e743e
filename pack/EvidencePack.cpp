#include "pack/EvidencePack.h"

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

Failure PackFailure(const std::string& What, const std::string& Reason) {
  return {"Could not make the evidence pack:\r\r" + What + "\r\r" + Reason + ".", "Error"};
}

Outcome MakeEmptyFolder(const std::string& Folder) {
  std::error_code Error;
  if (std::filesystem::exists(Folder, Error) && !std::filesystem::is_empty(Folder, Error))
    return PackFailure(Folder, "The folder already exists and is not empty");
  std::filesystem::create_directories(Folder, Error);
  if (Error) return PackFailure(Folder, Error.message());
  return std::nullopt;
}

Outcome CopyInto(const std::string& Folder, const PackedFile& File) {
  const std::filesystem::path Target = std::filesystem::path(Folder) / File.Name;
  std::error_code Error;
  std::filesystem::create_directories(Target.parent_path(), Error);
  if (Error) return PackFailure(Target.parent_path().string(), Error.message());
  const CopyFailure Copy = CopyIntoNewFile(File.Source, Target.string());
  if (Copy.At == CopyFailure::Side::Source)
    return PackFailure(File.Source, std::string("It cannot be read: ") + std::strerror(Copy.Error));
  if (Copy.At == CopyFailure::Side::Destination) return PackFailure(Target.string(), WriteFailureText(Target.string(), Copy.Error));
  return std::nullopt;
}

Outcome WriteText(const std::string& Folder, const std::string& Name, const std::string& Text) {
  const std::string Path = Folder + "/" + Name;
  if (const int Error = ReplaceFileContent(Path, Text); Error != 0)
    return PackFailure(Path, WriteFailureText(Path, Error));
  return std::nullopt;
}

}  // namespace

Outcome MakeEvidencePack(PackRequest Request, const ReportWriter& WriteReport) {
  const std::string& Folder = Request.Folder;
  if (Outcome Problem = MakeEmptyFolder(Folder)) return Problem;
  if (Outcome Problem = WriteReport(Folder + "/" + Request.ReportName)) return Problem;

  std::vector<std::string> Names{Request.ReportName};
  const std::vector<PackedFile> Layout = PackLayout(Request.Sources);
  for (size_t I = 0; I < Layout.size(); ++I) {
    if (Outcome Problem = CopyInto(Folder, Layout[I])) return Problem;
    Names.push_back(Layout[I].Name);
    if (I < Request.Facts.Recordings.size()) Request.Facts.Recordings[I].Name = Layout[I].Name;
  }
  Request.Facts.Report = Request.ReportName;

  std::vector<HashedFile> Hashed;
  for (const std::string& Name : Names) {
    Result<std::string> Digest = Sha256OfFile(Folder + "/" + Name);
    if (!Digest.Ok()) return Digest.Problem();
    Hashed.push_back({Name, Digest.Value()});
  }
  const std::string Manifest = ManifestJson(Request.Facts, Hashed);
  if (Outcome Problem = WriteText(Folder, ManifestName, Manifest)) return Problem;
  Hashed.push_back({ManifestName, Sha256Hex(Manifest)});
  Names.push_back(ManifestName);
  if (Outcome Problem = WriteText(Folder, SumsName, Sha256Sums(Hashed))) return Problem;
  Names.push_back(SumsName);

  const std::string Trimmed = TrimFolderName(Folder);
  return WriteZip(Trimmed + ".zip", Trimmed, ExtractName(Trimmed), Names);
}
