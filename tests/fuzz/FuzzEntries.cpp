// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fuzz/FuzzEntries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/CalibratorTone.h"
#include "analysis/EvidenceReport.h"
#include "analysis/FfmpegReader.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/RecordingClock.h"
#include "analysis/RecordingEvidence.h"
#include "analysis/SoundFile.h"
#include "analysis/SpectrogramPicture.h"
#include "analysis/ThirdOctaveBands.h"
#include "diary/DiaryFile.h"
#include "pack/PackManifest.h"
#include "pack/Sha256.h"
#include "protocol/ProtocolReader.h"
#include "report/ReportMaterial.h"
#include "report/ReportSummary.h"
#include "results/Histogram.h"
#include "results/MatchStatistics.h"
#include "settings/CalibrationSettings.h"
#include "settings/DiarySettings.h"
#include "settings/IniFile.h"
#include "settings/Options.h"
#include "settings/SoundProfile.h"
#include "settings/SpectrumSettings.h"
#include "tests/fuzz/JsonCheck.h"

namespace {

void Require(bool Holds, const char* Rule) {
  if (Holds) return;
  std::fprintf(stderr, "broken: %s\n", Rule);
  std::abort();
}

void WriteInput(const std::string& Path, std::string_view Input) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(Input.data(), static_cast<std::streamsize>(Input.size()));
  Require(static_cast<bool>(Out.flush()), "the input can be written");
}

void FeedProtocol(std::string_view Input) {
  const ProtocolContent Content = ParseProtocolText(std::string(Input));
  Require(Content.SkippedLines.size() <= ListedSkippedLines, "at most the first skipped lines listed");
  Require(static_cast<size_t>(Content.SkippedCount) >= Content.SkippedLines.size(),
          "the skipped count covers the listed lines");
  const std::vector<double> Frequencies = Content.Frequencies();
  for (double F : Frequencies)
    Require(F >= MinMatchFrequency && F < MaxMatchFrequency, "matches within the frequency range");
  const MatchStatistics Statistics = ComputeStatistics(Frequencies);
  if (Frequencies.empty()) return;
  Require(std::isfinite(Statistics.Mean) && std::isfinite(Statistics.StandardDeviation) &&
              std::isfinite(Statistics.Octave.FoldedMedian),
          "finite statistics");
  const FrequencyHistogram Histogram = MakeHistogram(Frequencies, Statistics.Median);
  int Counted = 0;
  for (int Count : Histogram.Counts) Counted += Count;
  Require(Counted == Statistics.Count, "every match in one bin");
}

void FeedRecording(std::string_view Input, const std::string& Folder) {
  const std::string Path = Folder + "/input";
  WriteInput(Path, Input);
  try {
    const RecordingAnalysis Analysis = AnalyseFile(Path, {});
    Require(Analysis.SampleRate > 0 && Analysis.SampleRate <= MaxRecordingSampleRate &&
                std::isfinite(Analysis.Seconds) && Analysis.Seconds > 0,
            "a sample rate and a length that recordings have");
    // Samples that hold no sound were set to silence: none reaches the spectrum.
    for (float Level : Analysis.Spectrum.LevelDb)
      Require(!std::isnan(Level) && Level < 200, "a spectrum of numbers below 200 dBFS");
    const PeakSearch Band;
    for (const SpectrumPeak& Peak : Analysis.Peaks)
      Require(Peak.FrequencyHz >= Band.FromHz && Peak.FrequencyHz <= Band.ToHz &&
                  std::isfinite(Peak.LevelDbfs) && std::isfinite(Peak.ProminenceDb),
              "peaks inside the band with finite levels");
  } catch (const AnalysisError&) {
    // Refused with a message: what an unreadable recording gets.
  }
}

// Phone and video files straight into FFmpeg's reader (the recording reader hands it only
// what libsndfile refuses): what it opens has a rate and channels recordings have, and it
// reads to the end in blocks no larger than asked for.
void FeedContainer(std::string_view Input, const std::string& Folder) {
  const std::string Path = Folder + "/input";
  WriteInput(Path, Input);
  try {
    FfmpegReader Reader(Path);
    Require(Reader.SampleRate() > 0 && Reader.SampleRate() <= MaxRecordingSampleRate && Reader.Channels() >= 1 &&
                Reader.Frames() >= 0,
            "a sample rate, channels and a length that recordings have");
    constexpr size_t Frames = 4096;
    std::vector<float> Block(Frames * static_cast<size_t>(Reader.Channels()));
    for (size_t Count; (Count = Reader.Read(Block.data(), Frames)) > 0;)
      Require(Count <= Frames, "no more frames than asked for");
  } catch (const AnalysisError&) {
    // Refused with a message: what an unreadable recording gets.
  }
}

// What the reader takes, the writer writes and the reader takes back alike (texts cut to
// what a line holds), and every time reads back as written.
void FeedDiary(std::string_view Input, const std::string& Folder) {
  const DiaryContents Contents = ParseDiary(std::string(Input));
  for (const DiaryEntry& Entry : Contents.Entries) {
    Require(Entry.Loudness >= NotHeard && Entry.Loudness <= LoudestHeard, "loudness from 0 to 5");
    const std::optional<DiaryTime> Time =
        ParseDiaryTime(FormatDiaryTime(Entry.UtcSeconds, Entry.UtcOffsetMinutes));
    Require(Time && Time->UtcSeconds == Entry.UtcSeconds && Time->UtcOffsetMinutes == Entry.UtcOffsetMinutes,
            "the time reads back as written");
  }
  const std::string Path = Folder + "/diary.tsv";
  Require(!WriteDiary(Path, Contents.Entries), "the diary can be written");
  const Result<DiaryContents> Again = ReadDiary(Path);
  Require(Again.Ok() && Again.Value().SkippedLines == 0 &&
              Again.Value().Entries.size() == Contents.Entries.size(),
          "every written entry reads back");
  for (size_t I = 0; I < Contents.Entries.size(); ++I) {
    const DiaryEntry& Read = Contents.Entries[I];
    if (Read.Place.size() <= MaxDiaryTextBytes && Read.Note.size() <= MaxDiaryTextBytes)
      Require(Again.Value().Entries[I] == Read, "an entry reads back as written");
  }
}

void FeedIni(std::string_view Input, const std::string& Folder) {
  const std::string Path = Folder + "/profile.vt";
  WriteInput(Path, Input);
  TOptions Options;
  double Frequency = 0;
  ReadSoundProfile(Path, Options, Frequency);
  (void)CheckSoundProfile(Path);
  IniFile Ini(Path);
  (void)Ini.ReadFloat("Sound", "Duration", 1);
  Ini.WriteString("Sound", "Frequency", "50");
  Require(Ini.UpdateFile(), "the file can be updated");
  Require(IniFile(Path).ReadString("Sound", "Frequency", "") == "50", "a written key reads back");
}


// A date and time that a clock shows, which the recording's name and the typed start
// take back as they were.
void RequireClockTime(const ClockTime& T) {
  Require(T.Year >= 1900 && T.Year <= 9999 && T.Month >= 1 && T.Month <= 12 && T.Day >= 1 &&
              T.Day <= 31 && T.Hour >= 0 && T.Hour <= 23 && T.Minute >= 0 && T.Minute <= 59 &&
              T.Second >= 0 && T.Second <= 60,
          "a start within the calendar and the clock");
  Require(StartFromFileName(RecordingFileName(T)) == T, "the recording's name gives its start back");
  Require(ParseRecordingStart(T.Text()) == T, "the start's text reads back");
}

// The Broadcast Wave chunk's origination date and time.
void FeedBroadcastStart(std::string_view Input, const std::string& Folder) {
  const std::string Path = Folder + "/input.wav";
  WriteInput(Path, Input);
  if (const std::optional<ClockTime> Start = StartFromBroadcastInfo(Path)) RequireClockTime(*Start);
}

// The start in a recording's name and the start the user types.
void FeedFileNameStart(std::string_view Input) {
  const std::string Text(Input);
  if (const std::optional<ClockTime> Start = StartFromFileName(Text)) RequireClockTime(*Start);
  if (const std::optional<ClockTime> Start = StartFromFileName("/night/" + Text)) RequireClockTime(*Start);
  if (const std::optional<ClockTime> Start = ParseRecordingStart(Text)) RequireClockTime(*Start);
}

bool FiniteOrSilence(double Level) { return std::isfinite(Level) && Level >= -300 && Level < 400; }

// Every line of a table of tab-separated values has the header's fields.
void RequireTable(const std::string& Header, const std::string& Rows) {
  const auto Fields = [](std::string_view Line) { return std::count(Line.begin(), Line.end(), '\t'); };
  Require(Rows.empty() || Rows.back() == '\n', "whole lines");
  std::string_view Rest = Rows;
  while (!Rest.empty()) {
    const size_t End = Rest.find('\n');
    Require(Fields(Rest.substr(0, End)) == Fields(Header), "the header's fields on every line");
    Rest.remove_prefix(End + 1);
  }
}

// The band, interval and spectrogram roads of a recording measured as evidence, and what
// they write.
void FeedEvidence(std::string_view Input, const std::string& Folder) {
  const std::string Path = Folder + "/input";
  WriteInput(Path, Input);
  EvidenceRequest Request;
  Request.Scale.OffsetDb = 100;
  Request.IntervalSeconds = 0.25;
  Request.WithSpectrogram = true;
  Request.ColumnSeconds = 0.25;
  const RecordingEvidence Evidence = GatherEvidence(Path, Request);
  if (!Evidence.Ok()) {
    Require(Evidence.Error.starts_with(Path), "a refusal names the file");
    return;
  }
  Require(Evidence.SampleRate > 0 && Evidence.SampleRate <= MaxRecordingSampleRate &&
              std::isfinite(Evidence.Seconds) && Evidence.Seconds >= 0 && Evidence.Meter,
          "a sample rate, a length and band levels");
  Require(Evidence.Bands.Bands.size() == HumBands().size() &&
              Evidence.Bands.Measured.size() == HumBands().size(),
          "a row for every band");
  // A recording too short for the filters to settle has no figures, and says why.
  for (size_t Band = 0; Band < HumBands().size(); ++Band)
    if (Evidence.Bands.Measured[Band] && Evidence.Bands.Reason.empty())
      Require(FiniteOrSilence(Evidence.Bands.Bands[Band].LeqDb), "a level of every band measured");
  for (float MeanSquare : Evidence.Meter->IntervalMeanSquares())
    Require(std::isfinite(MeanSquare) && MeanSquare >= 0, "mean squares of the intervals");
  RequireTable(BandsTsvHeader(), BandsAsTsv("input", Evidence));
  RequireTable(IntervalsTsvHeader(), IntervalsAsTsv("input", Evidence));
  Require(IsValidUtf8(BandsAsText("input", Evidence)) && IsValidUtf8(IntervalsAsText("input", Evidence)),
          "the texts in UTF-8");
  Require(IsValidJson(BandsAsJson("input", Evidence)) && IsValidJson(IntervalsAsJson("input", Evidence)),
          "the JSON of bands and intervals");
  if (!Evidence.Picture || Evidence.Picture->Columns() == 0) return;
  const LevelRange Range = SpectrogramRange(*Evidence.Picture);
  Require(std::isfinite(Range.BottomDb) && Range.BottomDb < Range.TopDb, "a range of levels");
  const PngImage Picture = SpectrogramPicture(*Evidence.Picture, Evidence.Scale, "input", Evidence.Start, 64);
  Require(Picture.Width > 0 && Picture.Height > 0 && Picture.Rgb.size() == Picture.Width * Picture.Height * 3,
          "a picture of the spectrogram");
}

// A recording of a sound calibrator.
void FeedCalibrator(std::string_view Input, const std::string& Folder) {
  const std::string Path = Folder + "/input";
  WriteInput(Path, Input);
  const CalibrationResult Result = CalibrateFromFile(Path, 94);
  Require(!Result.Message.empty() && IsValidUtf8(Result.Message), "a message");
  if (!Result.Ok) return;
  Require((Result.ToneHz == 250 || Result.ToneHz == 1000) && std::isfinite(Result.OffsetDb) &&
              std::isfinite(Result.ToneLevelDbfs) && Result.ToneLevelDbfs < 10 &&
              std::abs(Result.OffsetDb - (94 - Result.ToneLevelDbfs)) < 1e-6,
          "a tone at 250 Hz or 1 kHz, and the offset from its level");
}

// The settings file read by the program at its start, with the sections of the windows,
// written back and read again alike.
void FeedSettings(std::string_view Input, const std::string& Folder) {
  setenv("XDG_CONFIG_HOME", Folder.c_str(), 1);
  setenv("XDG_CACHE_HOME", Folder.c_str(), 1);
  const std::string Path = Folder + "/Veltrone.ini";
  WriteInput(Path, Input);
  TOptions Options;
  double Frequency = 0;
  Options.Load(Frequency);
  (void)CalibrationSettings(Path).OffsetFor("Microphone");
  const SpectrumChoice Spectrum = SpectrumSettings(Path).Load();
  const DiarySettings Diary(Path);
  const std::string DiaryFile = Diary.DiaryFile(Options.ProtocolFolder);
  const std::vector<std::string> Places = Diary.Places();
  Require(Places.size() <= MaxDiaryPlaces, "at most the places kept");
  Require(!Options.Save(Frequency), "the settings can be written");
  // The reader stops at a NUL byte; a save rewrites the line that holds it, and what lay
  // behind it is seen from then on.
  if (Input.find('\0') != std::string_view::npos) return;
  TOptions Again;
  double FrequencyAgain = 0;
  Again.Load(FrequencyAgain);
  Require(Again.TempFolder == Options.TempFolder && Again.ProtocolFolder == Options.ProtocolFolder &&
              Again.SoundDuration == Options.SoundDuration && Again.DeltaFrequency == Options.DeltaFrequency,
          "the settings read back as written");
  Require(SpectrumSettings(Path).Load() == Spectrum && DiarySettings(Path).DiaryFile(Options.ProtocolFolder) == DiaryFile &&
              DiarySettings(Path).Places() == Places,
          "the sections survive a save");
}

// A protocol file with its limits: the size, the lines, the form.
void FeedProtocolFile(std::string_view Input, const std::string& Folder) {
  const std::string Path = Folder + "/protocol.txt";
  WriteInput(Path, Input);
  std::string Error;
  const std::optional<ProtocolContent> Content = ReadProtocolFile(Path, Error);
  Require(Content.has_value() != !Error.empty(), "read, or refused with a reason");
  if (!Content) return;
  Require(static_cast<long long>(Input.size()) <= MaxProtocolFileBytes, "within the size of a protocol");
  const ProtocolContent FromText = ParseProtocolText(std::string(Input));
  Require(Content->Frequencies() == FromText.Frequencies() && Content->SkippedCount == FromText.SkippedCount,
          "the file reads as its text");
}

// Input split at the lines "%%": its first parts, missing ones empty.
std::vector<std::string_view> Parts(std::string_view Input, size_t Count) {
  static constexpr std::string_view Cut = "\n%%\n";
  std::vector<std::string_view> Result;
  while (Result.size() + 1 < Count) {
    const size_t At = Input.find(Cut);
    if (At == std::string_view::npos) break;
    Result.push_back(Input.substr(0, At));
    Input.remove_prefix(At + Cut.size());
  }
  Result.push_back(Input);
  Result.resize(Count);
  return Result;
}

// The material of a report: a protocol, a diary and (when there) a recording, and the
// summary said about them.
void FeedReport(std::string_view Input, const std::string& Folder) {
  const std::vector<std::string_view> Part = Parts(Input, 3);
  ReportRequest Request;
  Request.Protocols = {Folder + "/protocol.txt"};
  WriteInput(Request.Protocols[0], Part[0]);
  Request.Diary = Folder + "/diary.tsv";
  WriteInput(*Request.Diary, Part[1]);
  if (!Part[2].empty()) {
    Request.Recordings = {Folder + "/Recording_2026-12-16_23-00-00.flac"};
    WriteInput(Request.Recordings[0], Part[2]);
  }
  Request.CalibrationDb = 100;
  const Result<ReportMaterial> Material = GatherReportMaterial(Request);
  if (!Material.Ok()) {
    Require(!Material.Problem().Text.empty(), "a refusal says why");
    return;
  }
  Require(Material.Value().Protocols.size() == 1 && Material.Value().Diary &&
              Material.Value().Recordings.size() == Request.Recordings.size(),
          "every file chosen in the material");
  for (const RecordingMaterial& Recording : Material.Value().Recordings)
    if (Recording.Agreement)
      for (const BandAgreement& Band : Recording.Agreement->Bands)
        Require(!Band.R || (std::isfinite(*Band.R) && std::abs(*Band.R) <= 1 + 1e-9), "r from -1 to 1");
  std::vector<std::string> Sentences = SummarySentences(Material.Value());
  const std::vector<std::string> Limits = LimitSentences(Material.Value());
  Sentences.insert(Sentences.end(), Limits.begin(), Limits.end());
  for (const std::string& Sentence : Sentences)
    Require(!Sentence.empty() && Sentence.back() == '.' && IsValidUtf8(Sentence), "sentences in UTF-8");
}

// A name of SHA256SUMS as `sha256sum -c` reads it: a line that starts with a backslash
// has "\\", "\n" and "\r" in its name for a backslash, a line feed and a carriage return.
std::optional<std::string> ChecksumName(std::string_view Line) {
  const bool Escaped = Line.starts_with('\\');
  if (Escaped) Line.remove_prefix(1);
  if (Line.size() < 66 || Line.substr(64, 2) != "  ") return std::nullopt;
  const std::string_view Name = Line.substr(66);
  if (!Escaped) return std::string(Name);
  std::string Plain;
  for (size_t I = 0; I < Name.size(); ++I) {
    if (Name[I] != '\\') {
      Plain += Name[I];
      continue;
    }
    if (++I == Name.size() || (Name[I] != '\\' && Name[I] != 'n' && Name[I] != 'r')) return std::nullopt;
    Plain += Name[I] == 'n' ? '\n' : Name[I] == 'r' ? '\r' : '\\';
  }
  return Plain;
}

// The writers of the pack's SHA256SUMS and manifest.json, for names and typed texts of
// any bytes: each line of the input a file or a field, the numbers as the program
// takes them (a calibration from 20 to 200 dB SPL, lengths up to a year).
void FeedPackManifest(std::string_view Input) {
  std::vector<std::string> Lines;
  for (std::string_view Rest = Input; !Rest.empty();) {
    const size_t End = std::min(Rest.find("\n%%\n"), Rest.size());
    Lines.emplace_back(Rest.substr(0, End));
    Rest.remove_prefix(std::min(End + 4, Rest.size()));
  }
  PackFacts Facts;
  Facts.Version = "0.65";
  Facts.MadeUtc = UtcNowText();
  std::vector<HashedFile> Files;
  for (size_t I = 0; I < Lines.size(); ++I) {
    const std::string& Line = Lines[I];
    const double Fraction = std::stoi(Sha256Hex(Line).substr(0, 2), nullptr, 16) / 255.0;
    switch (I % 3) {
      case 0: Files.push_back({Line, Sha256Hex(Line)}); break;
      case 1: Facts.Recordings.push_back({Line, Line.size() % 2 ? "" : "2026-12-16 23:00:00", Fraction * 31.6e6}); break;
      default: Facts.Equipment = Line; Facts.CalibrationDb = 20 + 180 * Fraction;
    }
  }
  const std::string Sums = Sha256Sums(Files);
  std::vector<std::string> Names;
  for (std::string_view Rest = Sums; !Rest.empty();) {
    const size_t End = Rest.find('\n');
    Require(End != std::string_view::npos, "SHA256SUMS in whole lines");
    const std::optional<std::string> Name = ChecksumName(Rest.substr(0, End));
    Require(Name.has_value(), "every line of SHA256SUMS in the form sha256sum reads");
    Names.push_back(*Name);
    Rest.remove_prefix(End + 1);
  }
  Require(Names.size() == Files.size(), "a line of SHA256SUMS per file");
  for (size_t I = 0; I < Files.size(); ++I) Require(Names[I] == Files[I].Name, "every name as it is");
  Require(IsValidJson(ManifestJson(Facts, Files)), "manifest.json is JSON in UTF-8");
}

}  // namespace

void FeedReader(const std::string& Reader, std::string_view Input, const std::string& Folder) {
  using Feed = void (*)(std::string_view Input, const std::string& Folder);
  static const std::pair<std::string_view, Feed> Feeds[] = {
      {"protocol", [](std::string_view Input, const std::string&) { FeedProtocol(Input); }},
      {"protocolfile", FeedProtocolFile},
      {"recording", FeedRecording},
      {"container", FeedContainer},
      {"ini", FeedIni},
      {"settings", FeedSettings},
      {"diary", FeedDiary},
      {"bext", FeedBroadcastStart},
      {"filename", [](std::string_view Input, const std::string&) { FeedFileNameStart(Input); }},
      {"evidence", FeedEvidence},
      {"calibrator", FeedCalibrator},
      {"report", FeedReport},
      {"manifest", [](std::string_view Input, const std::string&) { FeedPackManifest(Input); }},
  };
  for (const auto& [Name, Run] : Feeds)
    if (Reader == Name) return Run(Input, Folder);
  Require(false, "a known reader");
}
