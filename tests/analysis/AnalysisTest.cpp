// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings that cannot be analysed, stopping, the live spectrum and saving a recording.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "analysis/AnalysisError.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/SoundFile.h"
#include "analysis/SpectrumAnalyser.h"
#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/SmallDisk.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;

namespace {

struct BadFileCase {
  const char* Name;
  std::function<void(const std::string& Path)> Make;
  PeakSearch Search;
  const char* Reason;
};

void PrintTo(const BadFileCase& Case, std::ostream* Out) { *Out << Case.Name; }

const BadFileCase BadFileCases[] = {
    {"Missing", [](const std::string&) {}, {}, "cannot be read (No such file or directory)."},
    {"Text", [](const std::string& Path) { WriteWholeFile(Path, "not a recording\n"); }, {},
     "not a readable recording (Format not recognised)."},
    {"Empty", [](const std::string& Path) { WriteWholeFile(Path, ""); }, {},
     "not a readable recording"},
    // Not "File does not exist or is not a regular file (possibly a pipe?)", as libsndfile
    // says of it.
    {"GarbageMp3",
     [](const std::string& Path) {
       // MPEG frame headers followed by bytes that are no frames.
       std::string Garbage;
       for (int Frame = 0; Frame < 8; ++Frame) {
         Garbage += "\xff\xfb\x90\x64";
         for (int I = 0; I < 400; ++I) Garbage += static_cast<char>(((I + Frame * 13) * 7919) % 251);
       }
       WriteWholeFile(Path, Garbage);
     },
     {}, "not a readable recording (its content is damaged or of a format that cannot be read)."},
    // A header claiming a rate no sound card has; the filter for it would take seconds.
    {"RateBeyondAnySoundCard",
     [](const std::string& Path) {
       WriteFloatWav(Path, std::vector<float>(64, 0.1f), 8000);
       std::fstream File(Path, std::ios::binary | std::ios::in | std::ios::out);
       const uint32_t Rate = 520135000, BytesPerSecond = Rate * 4;
       File.seekp(24).write(reinterpret_cast<const char*>(&Rate), 4);
       File.write(reinterpret_cast<const char*>(&BytesPerSecond), 4);
     },
     {}, "not a readable recording (its sample rate of 520135000 Hz lies beyond the 768000 Hz "
         "that recordings have)."},
    {"Folder", [](const std::string& Path) { std::filesystem::create_directory(Path); }, {},
     "not a file of its own (a folder, device or pipe); choose a recording."},
    {"NoSamples", [](const std::string& Path) { WriteRecording(Path, {0, 8000}, Wav16()); }, {},
     "holds no sound"},
    {"TooShort", [](const std::string& Path) { WriteRecording(Path, {0.001, 8000}, Wav16()); }, {},
     "too short"},
    {"BandAboveTheRecording", [](const std::string& Path) { WriteRecording(Path, {1, 8000}, Wav16()); },
     {5000, 6000}, "lies outside the recording's range (0 to 4000 Hz)"},
    // Refused before a filter is built (one for a band this narrow would take gigabytes).
    {"BandTooNarrow", [](const std::string& Path) { WriteRecording(Path, {1, 44100}, Wav16()); },
     {0, 0.001}, "the band 0 Hz to 0.001 Hz is narrower than 1 Hz; choose a wider band."},
    {"BandNotANumber", [](const std::string& Path) { WriteRecording(Path, {1, 8000}, Wav16()); },
     {NAN, 500}, "the band nan Hz to 500 Hz is no range of frequencies."},
    {"ManySamplesNotNumbers",
     [](const std::string& Path) {
       std::vector<float> Samples(8000, 0.1f);
       for (size_t I = 4000; I < 4100; ++I) Samples[I] = NAN;
       WriteFloatWav(Path, Samples, 8000);
     },
     {}, "not a readable recording: 100 sample(s) that are not numbers or lie far beyond full "
         "scale (the first at 0.500 s)."},
};

class BadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(BadFile, IsRefusedWithAMessageNamingIt) {
  const std::string Path = TestHomeFolder() + "/bad file.wav";
  GetParam().Make(Path);
  try {
    AnalyseFile(Path, GetParam().Search);
    FAIL() << "no error";
  } catch (const AnalysisError& Error) {
    EXPECT_THAT(Error.what(), HasSubstr(Path + ": "));
    EXPECT_THAT(Error.what(), HasSubstr(GetParam().Reason));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadFile, testing::ValuesIn(BadFileCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The frames of a file come as libsndfile's normalised floats give them, channel by
// channel, for integer files (read as integers and scaled) as for float ones.
TEST(Analysis, FramesAreReadAsLibsndfileNormalisesThemInEveryFormat) {
  for (const int Format : {Wav16(), SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
                           SF_FORMAT_WAV | SF_FORMAT_PCM_32, SF_FORMAT_WAV | SF_FORMAT_FLOAT}) {
    for (const size_t Channels : {1u, 2u, 3u}) {
      SyntheticRecording Recording{0.5, 8000, {}, 0.05};
      Recording.Channels.assign(Channels, {{50, 0.3}});
      Recording.Channels[0].push_back({120, 0.2});
      const std::string Path = TestHomeFolder() + ((Format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? "/frames.flac" : "/frames.wav");
      ASSERT_TRUE(WriteRecording(Path, Recording, Format));
      SF_INFO Info{};
      SNDFILE* File = sf_open(Path.c_str(), SFM_READ, &Info);
      ASSERT_NE(File, nullptr);
      sf_command(File, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
      std::vector<float> Expected(static_cast<size_t>(Info.frames) * Channels);
      ASSERT_EQ(sf_readf_float(File, Expected.data(), Info.frames), Info.frames);
      sf_close(File);

      SoundFileReader Reader(Path);
      EXPECT_EQ(Reader.Channels(), static_cast<int>(Channels));
      std::vector<float> Read((static_cast<size_t>(Info.frames) + 7) * Channels);
      ASSERT_EQ(Reader.Read(Read.data(), static_cast<size_t>(Info.frames) + 7), static_cast<size_t>(Info.frames));
      Read.resize(Expected.size());
      EXPECT_EQ(Read, Expected) << Channels << " channels, format " << std::hex << Format;
    }
  }
}

TEST(Analysis, BandAboveTheRecordingsTopIsCutThereWithANote) {
  const std::string Path = TestHomeFolder() + "/low rate.wav";
  ASSERT_TRUE(WriteRecording(Path, {5, 2000, {{{900, 0.5}}}}, Wav16()));
  const RecordingAnalysis Analysis = AnalyseFile(Path, {10, 1e308});
  ASSERT_FALSE(Analysis.Peaks.empty());
  EXPECT_NEAR(Analysis.Peaks[0].FrequencyHz, 900, 0.02);
  EXPECT_THAT(Analysis.Notes, testing::ElementsAre("The band is cut at 1000 Hz, half the sample rate."));
}

// A few samples that are not numbers, infinite or absurdly large are set to silence with
// a note; the tone is found all the same.
TEST(Analysis, AFewUnusableSamplesAreSilencedWithANote) {
  const SyntheticRecording Recording{10, 8000, {{{50, 0.1}}}};
  std::vector<float> Samples = Recording.Samples();
  Samples[8000] = NAN;
  Samples[9000] = INFINITY;
  Samples[10000] = 3e38f;
  const std::string Path = TestHomeFolder() + "/float.wav";
  WriteFloatWav(Path, Samples, 8000);
  const RecordingAnalysis Analysis = AnalyseFile(Path, {});
  ASSERT_FALSE(Analysis.Peaks.empty());
  EXPECT_NEAR(Analysis.Peaks[0].FrequencyHz, 50, 0.02);
  EXPECT_NEAR(Analysis.Peaks[0].LevelDbfs, Dbfs(0.1), 0.5);
  EXPECT_THAT(Analysis.Notes,
              testing::ElementsAre("3 sample(s) that are not numbers or lie far beyond full scale "
                                   "(the first at 1.000 s) were set to silence."));
}

TEST(Analysis, StopsWhenTheProgressSaysSo) {
  const std::string Path = TestHomeFolder() + "/long.wav";
  ASSERT_TRUE(WriteRecording(Path, {20, 44100, {{{50, 0.5}}}}, Wav16()));
  std::vector<double> Fractions;
  EXPECT_THROW(AnalyseFile(Path, {},
                           [&](double Fraction) {
                             Fractions.push_back(Fraction);
                             return Fraction < 0.5;
                           }),
               AnalysisCancelled);
  ASSERT_GE(Fractions.size(), 2u);
  EXPECT_LT(Fractions.back(), 0.6);
  EXPECT_TRUE(std::is_sorted(Fractions.begin(), Fractions.end()));
}

// A microphone's blocks: the live spectrum shows the tone from the first second on, and
// the recording kept in memory analyses as the same file would.
TEST(Analysis, LiveSpectrumFromBlocksAndTheRecordingAsAFile) {
  const SyntheticRecording Recording{30, 48000, {{{82.4, 0.05}}}, 0.001};
  const std::vector<float> Samples = Recording.Samples();
  SpectrumAnalyser Live(48000, 500, 30);
  const auto LevelAt = [](const PowerSpectrum& Spectrum, double Hz) {
    return Spectrum.LevelDb.at(static_cast<size_t>(std::lround(Hz / Spectrum.BinHz)));
  };
  constexpr size_t Block = 4800;  // a tenth of a second
  for (size_t Start = 0; Start < Samples.size(); Start += Block) {
    Live.Push(Samples.data() + Start, std::min(Block, Samples.size() - Start));
    if (Start + Block == 48000) {
      const PowerSpectrum Early = Live.Live();
      EXPECT_EQ(Early.Windows, 0u);
      EXPECT_NEAR(LevelAt(Early, 82.4), Dbfs(0.05), 2.0);
      const PowerSpectrum EarlyBand = Live.Live(100);
      ASSERT_EQ(EarlyBand.LevelDb.size(), static_cast<size_t>(100 / Early.BinHz) + 1);
      EXPECT_EQ(LevelAt(EarlyBand, 82.4), LevelAt(Early, 82.4));
    }
  }
  const PowerSpectrum Last = Live.Live();
  EXPECT_EQ(Last.Windows, 5u);
  EXPECT_NEAR(Last.ResolutionHz, 0.1, 0.001);  // windows of a third of 30 s
  // The levels up to a top frequency only: the same values, ending at its bin.
  const PowerSpectrum Band = Live.Live(100);
  ASSERT_EQ(Band.LevelDb.size(), static_cast<size_t>(100 / Last.BinHz) + 1);
  EXPECT_TRUE(std::equal(Band.LevelDb.begin(), Band.LevelDb.end(), Last.LevelDb.begin()));
  EXPECT_EQ(Band.BinHz, Last.BinHz);

  const std::string Path = TestHomeFolder() + "/recording.wav";
  WriteMonoWav(Path, Samples, 48000);
  const RecordingAnalysis FromMemory = AnalyseSamples(Samples, 48000, {}, "the recording");
  const RecordingAnalysis FromFile = AnalyseFile(Path, {});
  ASSERT_FALSE(FromMemory.Peaks.empty());
  ASSERT_FALSE(FromFile.Peaks.empty());
  EXPECT_NEAR(FromMemory.Peaks[0].FrequencyHz, 82.4, 0.02);
  EXPECT_NEAR(FromMemory.Peaks[0].LevelDbfs, Dbfs(0.05), 0.5);
  EXPECT_NEAR(FromFile.Peaks[0].FrequencyHz, FromMemory.Peaks[0].FrequencyHz, 0.001);
  EXPECT_NEAR(FromFile.Peaks[0].LevelDbfs, FromMemory.Peaks[0].LevelDbfs, 0.01);  // 24 bits
}

// On a full disk the save fails and an existing file of that name stays as it was.
TEST(Analysis, SavingARecordingOnAFullDiskKeepsTheOldFile) {
  const std::string Folder = TestHomeFolder() + "/disk";
  const SmallDisk Disk(Folder, 64 * 1024);
  if (!Disk.Mounted()) GTEST_SKIP() << Disk.Reason();
  const std::string Path = Folder + "/recording.wav";
  WriteWholeFile(Path, "the old recording");
  try {
    WriteMonoWav(Path, std::vector<float>(100000, 0.1f), 8000);
    FAIL() << "no error";
  } catch (const AnalysisError& Error) {
    EXPECT_THAT(Error.what(), HasSubstr(Path + ": cannot be written (No space left on device); "
                                               "an existing file of that name is kept."));
  }
  EXPECT_EQ(ReadWholeFile(Path), "the old recording");
  EXPECT_EQ(NamesInFolder(Folder), std::vector<std::string>{"recording.wav"});
}

// A pipe at the name is refused at once; the save never waits for a reader.
TEST(Analysis, SavingARecordingOntoAPipeIsRefusedWithoutWaiting) {
  const std::string Path = TestHomeFolder() + "/pipe.wav";
  ASSERT_EQ(mkfifo(Path.c_str(), 0600), 0);
  std::future<std::string> Saving = std::async(std::launch::async, [&] {
    try {
      WriteMonoWav(Path, std::vector<float>(100, 0.1f), 8000);
      return std::string("no error");
    } catch (const AnalysisError& Error) {
      return std::string(Error.what());
    }
  });
  if (Saving.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Let the blocked save go on, so that the test ends.
    const int Reader = open(Path.c_str(), O_RDONLY | O_NONBLOCK);
    Saving.wait();
    close(Reader);
    FAIL() << "the save waited for a reader of the pipe";
  }
  EXPECT_THAT(Saving.get(), HasSubstr(Path + ": cannot be written"));
}

TEST(Analysis, SavingARecordingIntoAMissingFolderFails) {
  const std::string Path = TestHomeFolder() + "/missing/recording.wav";
  try {
    WriteMonoWav(Path, std::vector<float>(100), 8000);
    FAIL() << "no error";
  } catch (const AnalysisError& Error) {
    EXPECT_THAT(Error.what(), HasSubstr(Path + ": cannot be written"));
  }
  EXPECT_FALSE(std::filesystem::exists(Path));
}

}  // namespace
