// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings in the containers of phones and cameras, read through FFmpeg's libraries:
// the same peaks as the WAV of the same sound, lossy codings told with the range their
// levels hold, damaged files refused with one message.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/EvidenceReport.h"
#include "analysis/FfmpegReader.h"
#include "analysis/LossyCoding.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/RecordingEvidence.h"
#include "analysis/RecordingReader.h"
#include "analysis/ThirdOctaveBands.h"
#include "tests/analysis/EncodedRecording.h"
#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;
using testing::StartsWith;

namespace {

// 20 s of a 38.5 Hz hum in white noise, as a phone lying in a quiet room would take it.
SyntheticRecording HumInNoise() {
  SyntheticRecording Recording;
  Recording.Seconds = 20;
  Recording.SampleRate = 48000;
  Recording.Channels = {{{38.5, 0.05}}};
  Recording.NoiseRms = 0.002;
  return Recording;
}

std::string Encoded(const char* Name, const SyntheticRecording& Recording, const AacFile& File) {
  const std::string Path = TestHomeFolder() + "/" + Name;
  const std::string Failed =
      WriteAac(Path, Recording.Samples(), static_cast<int>(Recording.Channels.size()),
               Recording.SampleRate, File);
  EXPECT_EQ(Failed, "") << Name;
  return Path;
}

struct ContainerCase {
  const char* Name;
  const char* Muxer;
};

class PhoneAndVideoFiles : public testing::TestWithParam<ContainerCase> {};

TEST_P(PhoneAndVideoFiles, GiveTheHumThePeakOfTheWav) {
  const SyntheticRecording Recording = HumInNoise();
  const std::string Wav = TestHomeFolder() + "/hum.wav";
  ASSERT_TRUE(WriteRecording(Wav, Recording, Wav16()));
  const std::string Lossy = Encoded(GetParam().Name, Recording, {GetParam().Muxer, 96000});

  const RecordingAnalysis FromWav = AnalyseFile(Wav, {});
  const RecordingAnalysis FromLossy = AnalyseFile(Lossy, {});
  ASSERT_FALSE(FromWav.Peaks.empty());
  ASSERT_FALSE(FromLossy.Peaks.empty());
  EXPECT_EQ(FromLossy.SampleRate, 48000);
  EXPECT_NEAR(FromLossy.Seconds, 20, 0.1);
  EXPECT_NEAR(FromWav.Peaks[0].FrequencyHz, 38.5, FromWav.Spectrum.ResolutionHz);
  EXPECT_NEAR(FromLossy.Peaks[0].FrequencyHz, FromWav.Peaks[0].FrequencyHz,
              FromWav.Spectrum.ResolutionHz);
  EXPECT_NEAR(FromLossy.Peaks[0].LevelDbfs, FromWav.Peaks[0].LevelDbfs, 1);
  EXPECT_THAT(FromLossy.Notes, testing::Contains(StartsWith("a lossy recording: levels above ")));
  EXPECT_THAT(FromWav.Notes, testing::Not(testing::Contains(StartsWith("a lossy recording"))));
}

INSTANTIATE_TEST_SUITE_P(Containers, PhoneAndVideoFiles,
                         testing::Values(ContainerCase{"hum.m4a", "ipod"},
                                         ContainerCase{"hum.mp4", "mp4"},
                                         ContainerCase{"hum.mov", "mov"},
                                         ContainerCase{"hum.3gp", "3gp"}),
                         [](const auto& Info) { return std::string(Info.param.Muxer); });

TEST(FfmpegReader, KeepsTheRateAndChannelsOfTheFile) {
  // Left a 100 Hz sine, right silent: the channels must keep their order.
  SyntheticRecording Recording;
  Recording.Seconds = 3;
  Recording.SampleRate = 44100;
  Recording.Channels = {{{100, 0.5}}, {}};
  const std::string Path = Encoded("stereo.m4a", Recording, {"ipod"});
  const std::unique_ptr<RecordingReader> Reader = OpenRecording(Path);
  ASSERT_NE(dynamic_cast<FfmpegReader*>(Reader.get()), nullptr);
  EXPECT_EQ(Reader->SampleRate(), 44100);
  EXPECT_EQ(Reader->Channels(), 2);
  EXPECT_NEAR(static_cast<double>(Reader->Frames()), 3 * 44100, 2048);
  EXPECT_TRUE(Reader->Lossy());
  EXPECT_FALSE(Reader->Seekable());
  EXPECT_EQ(Reader->FullScale(), 1);
  EXPECT_THROW(Reader->Seek(0), AnalysisError);

  std::vector<float> Block(2 * 1000);
  double Left = 0, Right = 0;
  int64_t Frames = 0;
  for (size_t Count; (Count = Reader->Read(Block.data(), 1000)) > 0;
       Frames += static_cast<int64_t>(Count))
    for (size_t I = 0; I < Count; ++I) {
      Left += Block[2 * I] * Block[2 * I];
      Right += Block[2 * I + 1] * Block[2 * I + 1];
    }
  EXPECT_NEAR(static_cast<double>(Frames), 3 * 44100, 2048);
  EXPECT_NEAR(Left / static_cast<double>(Frames), 0.125, 0.125 * 0.05);  // a 0.5 sine's mean square
  EXPECT_LT(Right, Left * 1e-4);
}

TEST(FfmpegReader, RefusesACutM4aWithOneMessage) {
  const std::string Whole = Encoded("whole.m4a", HumInNoise(), {"ipod"});
  const std::string Cut = TestHomeFolder() + "/cut.m4a";
  const std::string Bytes = ReadWholeFile(Whole);
  WriteWholeFile(Cut, Bytes.substr(0, Bytes.size() / 2));
  testing::internal::CaptureStderr();
  try {
    AnalyseFile(Cut, {});
    ADD_FAILURE() << "a cut recording was read";
  } catch (const AnalysisError& Error) {
    EXPECT_THAT(Error.what(),
                StartsWith(Cut + ": not a readable recording (its QuickTime / MOV container is "
                                 "damaged or cut short: "));
    EXPECT_THAT(Error.what(), testing::Not(HasSubstr("\n")));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(FfmpegReader, LeavesWhatLibsndfileReadsToIt) {
  const std::string Wav = TestHomeFolder() + "/hum.wav";
  ASSERT_TRUE(WriteRecording(Wav, HumInNoise(), Wav16()));
  const std::unique_ptr<RecordingReader> Sound = OpenRecording(Wav);
  EXPECT_EQ(dynamic_cast<FfmpegReader*>(Sound.get()), nullptr);
  EXPECT_FALSE(Sound->Lossy());
  EXPECT_EQ(Sound->FullScale(), 32767.0f / 32768);
  // Read from the start and from a chosen frame on, the same samples.
  ASSERT_TRUE(Sound->Seekable());
  std::vector<float> Whole(2000), FromThere(1000);
  ASSERT_EQ(Sound->Read(Whole.data(), 2000), 2000u);
  Sound->Seek(1000);
  ASSERT_EQ(Sound->Read(FromThere.data(), 1000), 1000u);
  EXPECT_TRUE(std::equal(FromThere.begin(), FromThere.end(), Whole.begin() + 1000));
  // A text file named like a phone's recording keeps libsndfile's reason.
  const std::string Text = TestHomeFolder() + "/notes.m4a";
  WriteWholeFile(Text, "not a recording\n");
  EXPECT_THROW(
      {
        try {
          OpenRecording(Text);
        } catch (const AnalysisError& Error) {
          EXPECT_STREQ(Error.what(),
                       (Text + ": not a readable recording (Format not recognised).").c_str());
          throw;
        }
      },
      AnalysisError);
}

// The range of levels a lossy coding keeps to ±1 dB: tones at the bands' mid frequencies,
// each 7 dB below the one before, from -6 dBFS at 10 Hz down to -97 dBFS at 200 Hz.
TEST(LossyRecording, BandsWithinTheReliableRangeOfTheLoudestHoldToOneDb) {
  SyntheticRecording Recording;
  Recording.Seconds = 20;
  Recording.SampleRate = 48000;
  const std::vector<ThirdOctaveBand>& Bands = HumBands();
  for (size_t B = 0; B < Bands.size(); ++B)
    Recording.Channels[0].push_back(
        {Bands[B].MidHz, std::pow(10.0, (-6 - 7.0 * static_cast<double>(B)) / 20)});
  const std::string Wav = TestHomeFolder() + "/steps.wav";
  ASSERT_TRUE(WriteRecording(Wav, Recording, Wav16()));
  const RecordingEvidence Exact = GatherEvidence(Wav, {});
  ASSERT_TRUE(Exact.Ok()) << Exact.Error;
  EXPECT_FALSE(Exact.Lossy);
  EXPECT_EQ(LossyRecordingNote(Exact), "");

  for (const int BitRate : {64000, 128000}) {
    SCOPED_TRACE(BitRate);
    const RecordingEvidence Coded =
        GatherEvidence(Encoded("steps.m4a", Recording, {"ipod", BitRate}), {});
    ASSERT_TRUE(Coded.Ok()) << Coded.Error;
    EXPECT_TRUE(Coded.Lossy);
    const std::optional<double> ReliableFrom = LossyReliableFromDb(Coded.Bands);
    ASSERT_TRUE(ReliableFrom);
    size_t Reliable = 0, OffBeyond = 0;
    for (size_t B = 0; B < Bands.size(); ++B) {
      const double Error = Coded.Bands.Bands[B].LeqDb - Exact.Bands.Bands[B].LeqDb;
      if (Exact.Bands.Bands[B].LeqDb >= *ReliableFrom) {
        EXPECT_NEAR(Error, 0, 1) << Bands[B].Label() << " Hz";
        ++Reliable;
      } else if (std::abs(Error) > 1) {
        ++OffBeyond;
      }
    }
    EXPECT_GE(Reliable, 4u);
    EXPECT_GE(OffBeyond, 1u) << "the range is no wider than the coding keeps";
    EXPECT_THAT(
        BandsAsText("steps.m4a", Coded),
        HasSubstr(
            "\na lossy recording: levels above -36.0 dBFS are reliable to about ±1 dB; the hum's "
            "frequency is exact\n"));
    EXPECT_THAT(BandsAsJson("steps.m4a", Coded),
                HasSubstr("\"notes\": [\"a lossy recording: levels above"));
  }
}

}  // namespace
