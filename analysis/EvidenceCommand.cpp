#include "analysis/EvidenceCommand.h"

#include <cstring>
#include <iostream>

#include "analysis/EvidenceReport.h"
#include "analysis/SpectrogramPicture.h"
#include "support/ReplacingFile.h"

namespace {

// Writes the spectrogram's picture; false (after saying why) when it cannot be written.
bool WritePicture(const std::string& File, const RecordingEvidence& Evidence, const std::string& Path) {
  const PngImage Image = SpectrogramPicture(*Evidence.Picture, Evidence.Scale,
                                            "Spectrogram of " + File, Evidence.Start);
  if (const int Error = ReplaceFileContent(Path, EncodePng(Image)); Error != 0) {
    std::cerr << "veltrone-analyse: " << Path << ": cannot be written (" << std::strerror(Error) << ").\n";
    return false;
  }
  return true;
}

}  // namespace

bool PrintEvidence(const std::vector<std::string>& Files, const EvidenceOptions& Options,
                   const EvidenceProgress& Progress) {
  EvidenceRequest Request;
  Request.Scale.OffsetDb = Options.CalibrationDb;
  Request.IntervalSeconds = Options.IntervalSeconds.value_or(1);
  Request.WithSpectrogram = !Options.SpectrogramPath.empty();
  const bool Intervals = Options.IntervalSeconds.has_value();
  const bool Table = Options.Bands || Intervals;
  bool AllDone = true;
  bool FirstJson = true;
  if (Table && Options.Format == "tsv") std::cout << (Intervals ? IntervalsTsvHeader() : BandsTsvHeader());
  if (Table && Options.Format == "json") std::cout << "[";
  for (const std::string& File : Files) {
    const RecordingEvidence Evidence = GatherEvidence(File, Request, [&](double Fraction) {
      Progress.Show(File, Fraction);
      return true;
    });
    Progress.Clear();
    if (!Evidence.Ok()) {
      std::cerr << "veltrone-analyse: " << Evidence.Error << "\n";
      AllDone = false;
      continue;
    }
    if (Table) {
      if (Options.Format == "text") std::cout << (Intervals ? IntervalsAsText(File, Evidence) : BandsAsText(File, Evidence));
      if (Options.Format == "tsv") std::cout << (Intervals ? IntervalsAsTsv(File, Evidence) : BandsAsTsv(File, Evidence));
      if (Options.Format == "json") {
        std::cout << (FirstJson ? "\n  " : ",\n  ")
                  << (Intervals ? IntervalsAsJson(File, Evidence) : BandsAsJson(File, Evidence));
        FirstJson = false;
      }
      std::cout << std::flush;
    }
    if (Evidence.Picture && !WritePicture(File, Evidence, Options.SpectrogramPath)) AllDone = false;
  }
  if (Table && Options.Format == "json") std::cout << (FirstJson ? "]\n" : "\n]\n");
  return AllDone;
}
