#pragma once
// The evidence pack of a report: one new folder with the report, copies of the
// recordings, protocols and diary it used (PackLayout), SHA256SUMS and manifest.json
// (PackManifest), and a ZIP archive of the folder beside it, so that an officer can check
// that nothing was altered after the report was made.

#include <functional>
#include <string>

#include "pack/PackLayout.h"
#include "pack/PackManifest.h"
#include "support/Failure.h"

struct PackRequest {
  std::string Folder;      // made here; must not exist yet, or be empty
  std::string ReportName;  // of the report inside the folder: "report.pdf"
  PackSources Sources;
  PackFacts Facts;         // Report and the recordings' names are filled in here
};

// Writes the report to the path it is given; a failure names the reason.
using ReportWriter = std::function<Outcome(const std::string& Path)>;

// The folder, then Folder + ".zip". A failure names what could not be done; what was
// written up to then stays for the user to see, nothing of the originals is touched.
Outcome MakeEvidencePack(PackRequest Request, const ReportWriter& WriteReport);

// The pack's own files: manifest.json is listed in SHA256SUMS, SHA256SUMS only in the archive.
inline constexpr const char* ManifestName = "manifest.json";
inline constexpr const char* SumsName = "SHA256SUMS";
