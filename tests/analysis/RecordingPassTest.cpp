// SPDX-License-Identifier: GPL-3.0-or-later
// One pass per recording: each recording read once for all its measurements, one cleaner
// of unusable samples for every measurement, each channel measured on its own, and
// several recordings measured side by side.

#include <sndfile.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <future>
#include <mutex>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysis/AnalysisError.h"
#include "analysis/OrderedWork.h"
#include "analysis/RecordingPass.h"
#include "analysis/SoundFile.h"
#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;

namespace {

// A reader that counts what passes through it.
class CountingReader : public RecordingReader {
 public:
  explicit CountingReader(const std::string& Path) : Inner(Path) {}
  double SampleRate() const override { return Inner.SampleRate(); }
  int Channels() const override { return Inner.Channels(); }
  int64_t Frames() const override { return Inner.Frames(); }
  bool Seekable() const override { return Inner.Seekable(); }
  float FullScale() const override { return Inner.FullScale(); }
  bool Lossy() const override { return Inner.Lossy(); }
  size_t Read(float* Interleaved, size_t Frames) override {
    const size_t Count = Inner.Read(Interleaved, Frames);
    BytesRead += Count * static_cast<size_t>(Inner.Channels()) * sizeof(float);
    return Count;
  }
  void Seek(int64_t Frame) override {
    ++Seeks;
    Inner.Seek(Frame);
  }

  size_t BytesRead = 0;
  int Seeks = 0;

 private:
  SoundFileReader Inner;
};

// 10 s at 8000 Hz of a 50 Hz tone of amplitude 0.1 in the first channel and Second
// times the same samples in the second, as float WAV.
void WriteStereo(const std::string& Path, double Second) {
  const std::vector<float> Mono = SyntheticRecording{10, 8000, {{{50, 0.1}}}}.Samples();
  std::vector<float> Interleaved;
  for (const float Sample : Mono) {
    Interleaved.push_back(Sample);
    Interleaved.push_back(static_cast<float>(Second * Sample));
  }
  SF_INFO Info{};
  Info.samplerate = 8000;
  Info.channels = 2;
  Info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* File = sf_open(Path.c_str(), SFM_WRITE, &Info);
  ASSERT_NE(File, nullptr);
  EXPECT_EQ(sf_writef_float(File, Interleaved.data(), static_cast<sf_count_t>(Mono.size())),
            static_cast<sf_count_t>(Mono.size()));
  sf_close(File);
}

// The 50 Hz band's position in HumBands().
size_t Band50() { return *HumBandOf(50); }

}  // namespace

TEST(RecordingPass, ReadsARecordingOnceForItsPeaksBandsAndSpectrogram) {
  const std::string Path = TestHomeFolder() + "/night.flac";
  ASSERT_TRUE(WriteRecording(Path, {12, 48000, {{{50, 0.1}}, {{50, 0.1}}}, 0.001}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
  CountingReader Reader(Path);
  EvidenceRequest Evidence;
  Evidence.WithSpectrogram = true;
  const RecordingMeasures Measured = MeasureRecording(Reader, Path, {PeakSearch{}, Evidence});
  EXPECT_EQ(Reader.BytesRead, size_t{12 * 48000} * 2 * sizeof(float));
  EXPECT_EQ(Reader.Seeks, 0);
  ASSERT_TRUE(Measured.Analysis && Measured.Evidence && Measured.Evidence->Ok());
  ASSERT_FALSE(Measured.Analysis->Peaks.empty());
  EXPECT_NEAR(Measured.Analysis->Peaks[0].FrequencyHz, 50, 0.02);
  EXPECT_NEAR(Measured.Evidence->Bands.Bands[Band50()].LeqDb, 20 * std::log10(0.1), 0.2);
  EXPECT_GT(Measured.Evidence->Picture->Columns(), 10u);
}

// Band levels and spectrogram see the samples the peaks see: the same note, the same
// silence in place of what holds no sound, and the bands measured.
TEST(RecordingPass, UnusableSamplesAreSilencedForEveryMeasurementWithOneNote) {
  std::vector<float> Samples = SyntheticRecording{10, 8000, {{{50, 0.1}}}}.Samples();
  Samples[4000] = NAN;
  Samples[9000] = -INFINITY;
  Samples[10000] = 3e38f;
  Samples[20000] = -NAN;
  Samples[30000] = 1001;
  const std::string Path = TestHomeFolder() + "/float.wav";
  WriteFloatWav(Path, Samples, 8000);
  EvidenceRequest Evidence;
  Evidence.WithSpectrogram = true;
  const RecordingMeasures Measured = MeasureRecording(Path, {PeakSearch{}, Evidence});
  const std::vector<std::string> Note{"5 sample(s) that are not numbers or lie far beyond full scale (the first at "
                                      "0.500 s) were set to silence."};
  EXPECT_EQ(Measured.Analysis->Notes, Note);
  ASSERT_TRUE(Measured.Evidence->Ok()) << Measured.Evidence->Error;
  EXPECT_EQ(Measured.Evidence->Notes, Note);
  EXPECT_TRUE(Measured.Evidence->Bands.Measured[Band50()]);
  EXPECT_NEAR(Measured.Evidence->Bands.Bands[Band50()].LeqDb, 20 * std::log10(0.1), 0.2);
}

// The cleaner's bit test against the plain rule (a sample is usable when its magnitude is
// at most MaxSampleMagnitude), at every position of a block, in two channels.
TEST(RecordingPass, TheCleanerSilencesExactlyWhatThePlainRuleRefuses) {
  const float Cases[] = {0.0f, -0.0f, 1.0f, -1.0f, FLT_TRUE_MIN, MaxSampleMagnitude, -MaxSampleMagnitude,
                         std::nextafter(MaxSampleMagnitude, INFINITY), -std::nextafter(MaxSampleMagnitude, INFINITY),
                         3e38f, FLT_MAX, INFINITY, -INFINITY, NAN, -NAN};
  for (const float Value : Cases) {
    const bool Usable = std::fabs(Value) <= MaxSampleMagnitude;
    for (size_t Position = 0; Position < 37; ++Position) {
      std::vector<float> Block(37, 0.25f);
      Block[Position] = Value;
      UnusableSamples Cleaner;
      Cleaner.Clean(Block.data(), Block.size(), 2, 100);
      EXPECT_EQ(Cleaner.Found(), Usable ? 0u : 1u) << Value << " at " << Position;
      if (!Usable) EXPECT_EQ(Block[Position], 0.0f);
      if (!Usable)
        EXPECT_THAT(Cleaner.Notes(1e6, 1, "x")[0],
                    HasSubstr("(the first at " + std::to_string(100 + Position / 2) + ".000 s)")) << Position;
    }
  }
}

struct ChannelCase {
  const char* Name;
  double Second;   // the second channel: the first's samples times this (-1: anti-phase)
  int Channel;     // measured
  double LeqDb;    // of the 50 Hz band
  const char* Note;  // nullptr: none
};

void PrintTo(const ChannelCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ChannelChoice : public testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelChoice, MeasuresOneChannelAndSaysWhenAnotherDiffers) {
  const ChannelCase& Case = GetParam();
  const std::string Path = TestHomeFolder() + "/stereo.wav";
  WriteStereo(Path, Case.Second);
  EvidenceRequest Evidence;
  Evidence.Channel = Case.Channel;
  const RecordingMeasures Measured = MeasureRecording(Path, {PeakSearch{}, Evidence});
  ASSERT_TRUE(Measured.Evidence->Ok()) << Measured.Evidence->Error;
  const double Leq = Measured.Evidence->Bands.Bands[Band50()].LeqDb;
  if (Case.LeqDb < -250)
    EXPECT_LT(Leq, -250);
  else
    EXPECT_NEAR(Leq, Case.LeqDb, 0.2);
  if (Case.Note)
    EXPECT_THAT(Measured.Evidence->Notes, testing::ElementsAre(HasSubstr(Case.Note)));
  else
    EXPECT_THAT(Measured.Evidence->Notes, testing::IsEmpty());
  // The peaks: the average of the channels' powers.
  const double Power = (1 + Case.Second * Case.Second) / 2;
  EXPECT_NEAR(Measured.Analysis->Peaks[0].LevelDbfs, 20 * std::log10(0.1) + 10 * std::log10(Power), 0.5);
}

const ChannelCase ChannelCases[] = {
    {"SilentSecond", 0, 1, -20, "Channel 2 differs from channel 1 by "},
    {"SilentSecondChosen", 0, 2, -300, "Channel 1 differs from channel 2 by "},
    {"AntiPhase", -1, 1, -20, nullptr},
    {"SameOnBoth", 1, 2, -20, nullptr},
    {"SecondHalf", 0.5, 1, -20, "Channel 2 differs from channel 1 by 6.0 dB in the "},
};

INSTANTIATE_TEST_SUITE_P(Stereo, ChannelChoice, testing::ValuesIn(ChannelCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RecordingPass, AChannelTheRecordingLacksIsRefusedByName) {
  const std::string Path = TestHomeFolder() + "/stereo.wav";
  ASSERT_TRUE(WriteRecording(Path, {2, 8000, {{{50, 0.1}}, {}}}, Wav16()));
  EvidenceRequest Evidence;
  Evidence.Channel = 3;
  EXPECT_THAT(GatherEvidence(Path, Evidence).Error, HasSubstr(Path + ": there is no channel 3; the recording has 2"));
}

// Files measured side by side come out in their order, whichever finishes first, and a
// failure stays with its own file.
TEST(OrderedWork, TakesResultsInOrderWhateverFinishesFirst) {
  std::promise<void> ThirdDone;
  std::shared_future<void> Third = ThirdDone.get_future().share();
  std::vector<size_t> Finished;
  std::mutex Lock;
  OrderedWork<size_t> Work(5, 3, [&](size_t Item) -> size_t {
    if (Item == 0) Third.wait();  // the first waits for the third
    if (Item == 3) throw AnalysisError("item 3");
    const std::lock_guard Guard(Lock);
    Finished.push_back(Item);
    if (Item == 2) ThirdDone.set_value();
    return Item * 10;
  });
  EXPECT_EQ(Work.Take(), 0u);
  EXPECT_EQ(Work.Take(), 10u);
  EXPECT_EQ(Work.Take(), 20u);
  EXPECT_THROW(Work.Take(), AnalysisError);
  EXPECT_EQ(Work.Take(), 40u);
  const std::lock_guard Guard(Lock);
  EXPECT_LT(std::find(Finished.begin(), Finished.end(), 2u), std::find(Finished.begin(), Finished.end(), 0u));
}
