#include "analysis/EvidenceCommand.h"

#include <cstring>
#include <iostream>

#include <map>

#include "analysis/EvidenceReport.h"
#include "analysis/SpectrogramPicture.h"
#include "diary/DiaryFile.h"
#include "support/ReplacingFile.h"

namespace {

// "Could not read the diary: /home/a/HumDiary.tsv: No such file or directory."
std::string OneLine(const Failure& Problem) {
  std::string Line;
  for (const char C : Problem.Text) {
    if (C != '\r') Line += C;
    else if (!Line.ends_with(": ")) Line += ": ";
  }
  return Line;
}

// The diary's entries; nothing (after saying why) when it cannot be read.
std::optional<std::vector<DiaryEntry>> LoadDiary(const std::string& Path) {
  Result<DiaryContents> Read = ReadDiary(Path);
  if (!Read.Ok()) {
    std::cerr << "veltrone-analyse: " << OneLine(Read.Problem()) << "\n";
    return std::nullopt;
  }
  if (Read.Value().SkippedLines > 0)
    std::cerr << "veltrone-analyse: " << Path << ": " << Read.Value().SkippedLines
              << " line(s) not understood and skipped\n";
  return std::move(Read.Value().Entries);
}

// When the recording started, in UTC seconds: as given, else as the file tells (its
// clock time taken as this machine's local time).
std::optional<double> StartOf(const RecordingEvidence& Evidence, const EvidenceOptions& Options) {
  if (Options.Start) return static_cast<double>(Options.Start->UtcSeconds);
  if (!Evidence.Start) return std::nullopt;
  const ClockTime& Clock = *Evidence.Start;
  return static_cast<double>(
      LocalTimeToUtc(Clock.Year, Clock.Month, Clock.Day, Clock.Hour, Clock.Minute, Clock.Second).UtcSeconds);
}

// "veltrone-analyse: FILE: no r for 10, 12.5 Hz: the level never changes", one line per reason.
void TellMissingFigures(const std::string& File, const DiaryAgreement& Agreement) {
  std::map<std::string, std::string> BandsByReason;
  for (size_t Band = 0; Band < Agreement.Bands.size(); ++Band) {
    const BandAgreement& Figures = Agreement.Bands[Band];
    if (Figures.Reason.empty()) continue;
    std::string& Bands = BandsByReason[Figures.Reason];
    Bands += (Bands.empty() ? "" : ", ") + HumBands()[Band].Label();
  }
  for (const auto& [Reason, Bands] : BandsByReason)
    std::cerr << "veltrone-analyse: " << File << ": diary figures missing for " << Bands << " Hz: " << Reason << "\n";
}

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
  Request.Microphone = Options.Microphone;
  if (!Request.Scale.OffsetDb && Options.Microphone) Request.Scale.OffsetDb = Options.Microphone->CalibrationOffsetDb();
  Request.IntervalSeconds = Options.IntervalSeconds.value_or(1);
  Request.WithSpectrogram = !Options.SpectrogramPath.empty();
  const bool Intervals = Options.IntervalSeconds.has_value();
  const bool Table = Options.Bands || Intervals;
  const bool WithDiary = !Options.DiaryPath.empty();
  std::vector<DiaryEntry> Diary;
  if (WithDiary) {
    std::optional<std::vector<DiaryEntry>> Loaded = LoadDiary(Options.DiaryPath);
    if (!Loaded) return false;
    Diary = std::move(*Loaded);
  }
  bool AllDone = true;
  bool FirstJson = true;
  if (Table && Options.Format == "tsv") std::cout << (Intervals ? IntervalsTsvHeader() : BandsTsvHeader(WithDiary));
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
    std::optional<DiaryAgreement> Agreement;
    if (WithDiary) {
      const std::optional<double> Start = StartOf(Evidence, Options);
      if (!Start) {
        std::cerr << "veltrone-analyse: " << File << ": the recording does not tell when it started; give --start\n";
        AllDone = false;
        continue;
      }
      Agreement = AgreeWithDiary(*Evidence.Meter, *Start, Diary, Evidence.Scale);
      TellMissingFigures(File, *Agreement);
    }
    const DiaryAgreement* Figures = Agreement ? &*Agreement : nullptr;
    // The text and JSON tables carry it in their heads; a spreadsheet's lines cannot.
    if (Table && Options.Format == "tsv")
      for (const std::string& Note : EvidenceNotes(Evidence)) std::cerr << "veltrone-analyse: " << File << ": " << Note << "\n";
    if (Table) {
      if (Options.Format == "text")
        std::cout << (Intervals ? IntervalsAsText(File, Evidence) : BandsAsText(File, Evidence, Figures));
      if (Options.Format == "tsv")
        std::cout << (Intervals ? IntervalsAsTsv(File, Evidence) : BandsAsTsv(File, Evidence, Figures));
      if (Options.Format == "json") {
        std::cout << (FirstJson ? "\n  " : ",\n  ")
                  << (Intervals ? IntervalsAsJson(File, Evidence) : BandsAsJson(File, Evidence, Figures));
        FirstJson = false;
      }
      std::cout << std::flush;
    }
    if (Evidence.Picture && !WritePicture(File, Evidence, Options.SpectrogramPath)) AllDone = false;
  }
  if (Table && Options.Format == "json") std::cout << (FirstJson ? "]\n" : "\n]\n");
  return AllDone;
}
