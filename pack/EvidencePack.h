// SPDX-License-Identifier: GPL-3.0-or-later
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
  // Made here, in a folder that exists: a name whose last part is ".", ".." or empty, or
  // that names anything that exists already (an empty folder too), is refused.
  std::string Folder;
  std::string ReportName;  // of the report inside the folder: "report.pdf"
  PackSources Sources;
  PackFacts Facts;         // Report and the recordings' names are filled in here
};

// Writes the report to the path it is given; a failure names the reason.
using ReportWriter = std::function<Outcome(const std::string& Path)>;

struct PackWritten {
  // The folder is complete; none when its ZIP archive was written too, else why not
  // ("The folder was written; the ZIP archive could not be: …").
  Outcome ZipProblem;
};

// The refusal of Folder as a pack's folder (see PackRequest), told before a report is
// measured for it; none when the pack can be made there.
Outcome CheckNewPackFolder(const std::string& Folder);

// The folder, then Folder + ".zip" (an archive of that name is replaced; one of the
// originals at that name is refused before anything is written). The archive holds the
// folder's files under one top folder, the folder's safe name (SafePackName). Nothing
// outside the folder and the archive is written. A failure before the folder is complete
// names what could not be done and removes what the pack had written into it (and the
// folder, when nothing else came into it); the originals are never touched.
Result<PackWritten> MakeEvidencePack(PackRequest Request, const ReportWriter& WriteReport);

// The pack's own files: manifest.json is listed in SHA256SUMS, SHA256SUMS only in the archive.
inline constexpr const char* ManifestName = "manifest.json";
inline constexpr const char* SumsName = "SHA256SUMS";
