#include "tests/fuzz/FuzzEntries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/FfmpegReader.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/SoundFile.h"
#include "diary/DiaryFile.h"
#include "results/Histogram.h"
#include "results/MatchStatistics.h"
#include "protocol/ProtocolReader.h"
#include "settings/IniFile.h"
#include "settings/Options.h"
#include "settings/SoundProfile.h"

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

}  // namespace

void FeedReader(const std::string& Reader, std::string_view Input, const std::string& Folder) {
  if (Reader == "protocol")
    FeedProtocol(Input);
  else if (Reader == "recording")
    FeedRecording(Input, Folder);
  else if (Reader == "container")
    FeedContainer(Input, Folder);
  else if (Reader == "ini")
    FeedIni(Input, Folder);
  else if (Reader == "diary")
    FeedDiary(Input, Folder);
  else
    Require(false, "a known reader");
}
