// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/EvidenceCommand.h"

#include <iostream>

#include <map>
#include <optional>

#include "analysis/AnalysisError.h"
#include "analysis/AssessmentReport.h"
#include "analysis/EvidenceReport.h"
#include "analysis/OrderedWork.h"
#include "analysis/SoundFile.h"
#include "analysis/SpectrogramPicture.h"
#include "diary/DiaryFile.h"
#include "support/Paths.h"
#include "support/JsonText.h"
#include "support/FileFailures.h"
#include "support/ReplacingFile.h"
#include "support/StandardInputCopy.h"
#include "support/UsableCores.h"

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

// When the recording started, in UTC seconds: as given, else as the file tells (with its
// offset, or its clock time taken as this machine's local time).
std::optional<double> StartOf(const RecordingEvidence& Evidence, const EvidenceOptions& Options) {
  if (Options.Start) return static_cast<double>(Options.Start->UtcSeconds);
  if (!Evidence.Start) return std::nullopt;
  return static_cast<double>(MomentOf(*Evidence.Start).UtcSeconds);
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
    SayOnStandardError("veltrone-analyse: " + File + ": diary figures missing for " + Bands + " Hz: " + Reason + "\n");
}

// "veltrone-analyse: FILE: 12 s overloaded (a sample at full scale), left out".
void TellOverload(const std::string& File, const BandTable& Bands) {
  if (Bands.OverloadedSeconds > 0)
    SayOnStandardError("veltrone-analyse: " + File + ": " + std::to_string(Bands.OverloadedSeconds) +
                       " s overloaded (a sample at full scale), " + (Bands.OverloadKept ? "kept" : "left out") + "\n");
}

// Writes the spectrogram's picture; false (after saying why) when it cannot be written.
bool WritePicture(const std::string& File, const RecordingEvidence& Evidence, const std::string& Path) {
  const PngImage Image = SpectrogramPicture(*Evidence.Picture, Evidence.Scale,
                                            "Spectrogram of " + File, Evidence.Start);
  if (const int Error = WriteFileOrStandardOutput(Path, EncodePng(Image)); Error != 0) {
    SayOnStandardError("veltrone-analyse: " + Path + ": cannot be written (" + WriteFailureText(Path, Error) + ").\n");
    return false;
  }
  return true;
}

// Prints the assessment of File; false (after saying why) when it has none. Peaks: the
// recording's, measured in the same pass as Evidence.
bool PrintAssessment(const std::string& File, const RecordingEvidence& Evidence, const std::vector<SpectrumPeak>& Peaks,
                     const EvidenceOptions& Options, DiaryTime Start, const std::vector<Period>& Periods,
                     const DiaryAgreement* Agreement) {
  const Assessment Result =
      Assess(*Evidence.Meter, RequestedInput(Options.Assessment, Evidence, Start, Periods, Peaks, std::nullopt, Agreement));
  if (Options.Format == "tsv")
    std::cout << AssessmentAsTsv(File, Result);
  else
    std::cout << AssessmentAsText(File, Result,
                                  Agreement ? BestDiaryBandAmongPeaks(*Agreement, PeakFrequencies(Peaks)) : std::nullopt);
  std::cout << std::flush;
  if (!Result.NoVerdict.empty()) SayOnStandardError("veltrone-analyse: " + File + ": " + Result.Verdict + "\n");
  return Result.NoVerdict.empty();
}

}  // namespace

GivenRecordings ReadableRecordings(const std::vector<std::string>& Files, StandardInputCopy& Input,
                                   bool& AnyFailed) {
  GivenRecordings Given;
  for (const std::string& File : Files) {
    const Result<std::string> Path = Input.PathFor(File);
    if (!Path.Ok()) {
      SayOnStandardError("veltrone-analyse: " + Path.Problem().Text + "\n");
      AnyFailed = true;
      continue;
    }
    Given.Names.push_back(File);
    Given.Paths.push_back(Path.Value());
  }
  return Given;
}

bool PrintEvidence(const std::vector<std::string>& Files, const EvidenceOptions& Options,
                   const EvidenceProgress& Progress) {
  EvidenceRequest Request;
  Request.Scale.OffsetDb = Options.CalibrationDb;
  Request.Microphone = Options.Microphone;
  if (!Request.Scale.OffsetDb && Options.Microphone) Request.Scale.OffsetDb = Options.Microphone->CalibrationOffsetDb();
  Request.IntervalSeconds = Options.IntervalSeconds.value_or(1);
  Request.KeepOverloaded = Options.KeepOverloaded;
  Request.WithSpectrogram = !Options.SpectrogramPath.empty();
  Request.Channel = Options.Channel;
  const bool Intervals = Options.IntervalSeconds.has_value();
  const bool Table = Options.Bands || Intervals;
  const bool WithDiary = !Options.DiaryPath.empty();
  if (Request.WithSpectrogram) {
    std::vector<std::string> Inputs = Files;
    if (WithDiary) Inputs.push_back(Options.DiaryPath);
    if (const std::optional<std::string> Input = InputAtOutput(Options.SpectrogramPath, Inputs)) {
      std::cerr << "veltrone-analyse: " << Options.SpectrogramPath << ": not written: it is the file " << *Input
                << ", which is read here.\n";
      return false;
    }
  }
  std::vector<DiaryEntry> Diary;
  if (WithDiary) {
    std::optional<std::vector<DiaryEntry>> Loaded = LoadDiary(Options.DiaryPath);
    if (!Loaded) return false;
    Diary = std::move(*Loaded);
  }
  const bool Assessing = Options.Assessment.Wanted();
  std::vector<Period> Periods;
  if (Assessing) {
    Result<std::vector<Period>> Loaded = RequestedPeriods(Options.Assessment, Diary);
    if (!Loaded.Ok()) {
      std::cerr << "veltrone-analyse: " << OneLine(Loaded.Problem()) << "\n";
      return false;
    }
    Periods = std::move(Loaded.Value());
  }
  bool AllDone = true;
  JsonFileList Json;
  if (Table && Options.Format == "tsv")
    std::cout << (Assessing ? AssessmentTsvHeader() : Intervals ? IntervalsTsvHeader() : BandsTsvHeader(WithDiary));
  if (Table && Options.Format == "json") std::cout << Json.Begin();
  StandardInputCopy Input;
  bool AnyUnread = false;
  const GivenRecordings Given = ReadableRecordings(Files, Input, AnyUnread);
  if (AnyUnread) AllDone = false;
  std::map<std::string, std::string> NameOf;  // of the file read
  for (size_t Each = 0; Each < Given.Paths.size(); ++Each) NameOf[Given.Paths[Each]] = Given.Names[Each];
  // The files side by side, one per core, printed in their order; intervals as TSV are
  // written as they are measured instead, file after file (their rows are the progress).
  const bool Streamed = Intervals && Options.Format == "tsv";
  RecordingsSideBySide<EvidenceWithPeaks> Work(
      Given.Paths, Streamed ? 1 : UsableCores(),
      [&Request, &NameOf, Streamed, Assessing](const std::string& File, const AnalysisProgress& Told) {
        EvidenceRequest Asked = Request;
        if (Streamed)
          Asked.Intervals = [&Name = NameOf.at(File), &Asked](const BandLevelMeter& Meter, size_t Interval,
                                                              const float* MeanSquares) {
            std::cout << IntervalAsTsv(Name, Meter, Interval, MeanSquares, Asked.Scale);
          };
        // An assessment finds the hum's band among the peaks, from the same read.
        return Assessing ? GatherEvidenceAndPeaks(File, Asked, PeakSearch{}, Told)
                         : EvidenceWithPeaks{GatherEvidence(File, Asked, Told), {}};
      },
      Streamed ? [](const std::string&, double) {} : Progress.Show, Progress.Clear);
  for (size_t Each = 0; Each < Given.Names.size(); ++Each) {
    const std::string& File = Given.Names[Each];
    const EvidenceWithPeaks Measured = Work.Take();
    const RecordingEvidence& Evidence = Measured.Evidence;
    if (!Evidence.Ok()) {
      SayOnStandardError("veltrone-analyse: " + Evidence.Error + "\n");
      AllDone = false;
      continue;
    }
    for (const std::string& Note : Evidence.Notes) SayOnStandardError("veltrone-analyse: " + File + ": " + Note + "\n");
    TellOverload(File, Evidence.Bands);
    if (Options.Bands && !Intervals && !Evidence.Bands.Reason.empty()) {
      SayOnStandardError("veltrone-analyse: " + File + ": no band levels: " + Evidence.Bands.Reason + "\n");
      AllDone = false;
      continue;
    }
    std::optional<DiaryAgreement> Agreement;
    const std::optional<double> Start = StartOf(Evidence, Options);
    if ((WithDiary || Assessing) && !Start) {
      SayOnStandardError("veltrone-analyse: " + File + ": the recording does not tell when it started; give --start\n");
      AllDone = false;
      continue;
    }
    if (WithDiary) {
      Agreement = AgreeWithDiary(*Evidence.Meter, *Start, Diary, Evidence.Scale);
      TellMissingFigures(File, *Agreement);
    }
    const DiaryAgreement* Figures = Agreement ? &*Agreement : nullptr;
    if (Assessing) {
      const DiaryTime Moment = Options.Start ? *Options.Start : MomentOf(*Evidence.Start);
      if (!PrintAssessment(File, Evidence, Measured.Peaks, Options, Moment, Periods, Figures)) AllDone = false;
      continue;
    }
    // The text and JSON tables carry it in their heads; a spreadsheet's lines cannot.
    if (Table && Options.Format == "tsv")
      for (const std::string& Note : EvidenceNotes(Evidence)) SayOnStandardError("veltrone-analyse: " + File + ": " + Note + "\n");
    if (Table) {
      if (Options.Format == "text")
        std::cout << (Intervals ? IntervalsAsText(File, Evidence) : BandsAsText(File, Evidence, Figures));
      if (Options.Format == "tsv")
        std::cout << (Intervals ? IntervalsAsTsv(File, Evidence) : BandsAsTsv(File, Evidence, Figures));
      if (Options.Format == "json")
        std::cout << Json.Item(Intervals ? IntervalsAsJson(File, Evidence) : BandsAsJson(File, Evidence, Figures));
      std::cout << std::flush;
    }
    if (Evidence.Picture && !WritePicture(File, Evidence, Options.SpectrogramPath)) AllDone = false;
  }
  if (Table && Options.Format == "json") std::cout << Json.End();
  return AllDone;
}
