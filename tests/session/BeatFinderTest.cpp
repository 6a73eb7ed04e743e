// SPDX-License-Identifier: GPL-3.0-or-later
// The beat finder's tones and offsets: seamless loops at the frequencies asked for, the
// offsets held in their limits and stepped without drift, the sounds handed to the output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/AudioOut.h"
#include "session/BeatFinder.h"
#include "session/BeatTone.h"
#include "tests/testkit/ToneFrequencies.h"

namespace {

// The loop repeated until it fills Seconds, as the output plays it.
std::vector<int16_t> Repeated(const std::vector<int16_t>& Loop, double Seconds) {
  std::vector<int16_t> Stream;
  const auto Length = static_cast<size_t>(Seconds * AudioOutputRate);
  while (Stream.size() < Length) Stream.insert(Stream.end(), Loop.begin(), Loop.end());
  Stream.resize(Length);
  return Stream;
}

int LargestStepWithin(const std::vector<int16_t>& Samples) {
  int Largest = 0;
  for (size_t I = 1; I < Samples.size(); ++I)
    Largest = std::max(Largest, std::abs(int(Samples[I]) - int(Samples[I - 1])));
  return Largest;
}

struct ToneCase {
  std::vector<double> Hz;
};

class ToneLoopTest : public testing::TestWithParam<ToneCase> {};

TEST_P(ToneLoopTest, HoldsWholePeriodsOfEveryToneAndPlaysThemAsAsked) {
  const std::vector<double>& Asked = GetParam().Hz;
  const Result<ToneLoop> Loop = MakeToneLoop(Asked, 0.49);
  ASSERT_TRUE(Loop.Ok()) << Loop.Problem().Text;
  const std::vector<int16_t>& Samples = Loop.Value().Samples;
  ASSERT_EQ(Loop.Value().PlayedHz.size(), Asked.size());
  EXPECT_GE(Samples.size(), size_t(ShortestLoopSeconds * AudioOutputRate));
  EXPECT_LE(Samples.size(), size_t(LongestLoopSeconds * AudioOutputRate));
  for (size_t I = 0; I < Asked.size(); ++I) {
    EXPECT_NEAR(Loop.Value().PlayedHz[I], Asked[I], LoopToleranceHz);
    // Whole periods: the played frequency times the loop's length is a whole number.
    const double Periods = Loop.Value().PlayedHz[I] * double(Samples.size()) / AudioOutputRate;
    EXPECT_NEAR(Periods, std::round(Periods), 1e-6);
  }
  // The seam: the step from the last sample to the first is no larger than the steps
  // within the loop, and the peak stays within the amplitude.
  const int Seam = std::abs(int(Samples.front()) - int(Samples.back()));
  EXPECT_LE(Seam, LargestStepWithin(Samples));
  const auto [Low, High] = std::minmax_element(Samples.begin(), Samples.end());
  EXPECT_LE(std::max(-int(*Low), int(*High)), int(std::lround(0.49 * 32767)) + 1);

  // Measured from 12 s of the loop repeated, seams included: the frequencies asked for.
  const ToneFrequencyMeter Meter(Repeated(Samples, 12), AudioOutputRate);
  const std::vector<double> Measured =
      Meter.Tones(*std::min_element(Asked.begin(), Asked.end()) - 1, *std::max_element(Asked.begin(), Asked.end()) + 1,
                  Asked.size());
  ASSERT_EQ(Measured.size(), Asked.size());
  RecordProperty("LoopSamples", std::to_string(Samples.size()));
  RecordProperty("WorstErrorHz", std::to_string(Loop.Value().WorstErrorHz));
  for (size_t I = 0; I < Measured.size(); ++I) RecordProperty("MeasuredHz" + std::to_string(I), std::to_string(Measured[I]));
  std::vector<double> Sorted = Asked;
  std::sort(Sorted.begin(), Sorted.end());
  for (size_t I = 0; I < Asked.size(); ++I) EXPECT_NEAR(Measured[I], Sorted[I], 0.001);
  if (Asked.size() == 2) {
    EXPECT_NEAR(Measured[1] - Measured[0], Sorted[1] - Sorted[0], 0.001);
  }
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneLoopTest,
                         testing::Values(ToneCase{{38.6}}, ToneCase{{38.7}}, ToneCase{{38.6234 + 0.37}},
                                         ToneCase{{19.31}}, ToneCase{{432.17}},
                                         ToneCase{{38.6, 39.1}}, ToneCase{{38.6234, 38.3234}}));

TEST(ToneLoop, RefusesWhatCannotBePlayed) {
  for (const std::vector<double>& Hz : {std::vector<double>{}, {0.0}, {-3.0}, {22050.0}, {NAN}, {38.6, 30000.0}})
    EXPECT_FALSE(MakeToneLoop(Hz, 0.5).Ok()) << Hz.size();
  EXPECT_FALSE(MakeToneLoop({38.6}, 1.5).Ok());
  EXPECT_FALSE(MakeToneLoop({38.6}, -0.1).Ok());
}

// The loops handed over, and whether the output plays.
class LoopOutput final : public AudioOut {
 public:
  std::vector<SoundSamples> Loops;
  int Stops = 0;
  bool Refuse = false;

  void Stop() override { ++Stops; }
  Outcome Loop(SoundSamples Samples) override {
    if (Refuse) return Failure{"No sound output device could be opened:\r\rnone", "Sound"};
    Loops.push_back(std::move(Samples));
    return {};
  }
  Outcome PlayOnce(SoundSamples, std::chrono::milliseconds) override { return {}; }
  bool IsPlaying() const override { return !Loops.empty(); }
  bool DeviceMissing() const override { return Refuse; }
};

TEST(BeatFinder, StartsWithinTheOffsetsAboveOrBelow) {
  LoopOutput Output;
  BeatFinder Finder(Output);
  struct Case {
    double Start;
    bool Above;
    double Offset;
  };
  for (const Case& C : {Case{0.5, true, 0.5}, Case{0.5, false, -0.5}, Case{0.05, true, MinStartOffsetHz},
                        Case{3, false, -MaxBeatOffsetHz}, Case{0.1, false, -0.1}, Case{2, true, 2}}) {
    Finder.Begin(38.6, C.Start, C.Above);
    EXPECT_DOUBLE_EQ(Finder.Offset(), C.Offset) << C.Start;
    EXPECT_DOUBLE_EQ(Finder.Tone(), 38.6 + C.Offset);
  }
  EXPECT_TRUE(Output.Loops.empty());
  EXPECT_EQ(Finder.Playing(), BeatFinder::Sound::Nothing);
}

TEST(BeatFinder, AChosenStartOffsetKeepsTheOffsetsTriedAndPlaysAtOnce) {
  LoopOutput Output;
  BeatFinder Finder(Output);
  Finder.Begin(38.6, 0.5, true);
  ASSERT_FALSE(Finder.PlayTone(0.49));
  ASSERT_FALSE(Finder.MoveTo(1.25, false));
  EXPECT_EQ(Finder.Offset(), -1.25);
  ASSERT_EQ(Output.Loops.size(), 2u);
  EXPECT_NEAR(Finder.PlayedHz()[0], 37.35, LoopToleranceHz);
  EXPECT_EQ(Finder.LowestOffsetPlayed(), -1.25);
  EXPECT_EQ(Finder.HighestOffsetPlayed(), 0.5);
  Finder.Begin(38.6, 0.5, true);
  EXPECT_FALSE(Finder.LowestOffsetPlayed()) << "a new start forgets the offsets tried";
}

TEST(BeatFinder, StepsThroughTheCentreWithoutDriftAndStopsAtTheLimits) {
  LoopOutput Output;
  BeatFinder Finder(Output);
  Finder.Begin(38.6, 0.3, false);
  for (int I = 0; I < 30; ++I) ASSERT_FALSE(Finder.Step(1, 0.01));
  EXPECT_EQ(Finder.Offset(), 0.0);
  ASSERT_FALSE(Finder.Step(7, 0.01));
  EXPECT_EQ(Finder.Offset(), 0.07);
  ASSERT_FALSE(Finder.Step(100, 0.05));
  EXPECT_EQ(Finder.Offset(), MaxBeatOffsetHz);
  ASSERT_FALSE(Finder.Step(-1000, 0.1));
  EXPECT_EQ(Finder.Offset(), -MaxBeatOffsetHz);
  // Never below half the centre: a low centre limits how far down the tone goes.
  Finder.Begin(2, 0.5, false);
  ASSERT_FALSE(Finder.Step(-10, 0.1));
  EXPECT_EQ(Finder.Offset(), -1.0);
  EXPECT_TRUE(Output.Loops.empty()) << "steps before a tone plays play nothing";
}

TEST(BeatFinder, PlaysTheToneAndFollowsEveryStep) {
  LoopOutput Output;
  BeatFinder Finder(Output);
  Finder.Begin(38.6, 0.5, true);
  ASSERT_FALSE(Finder.PlayTone(0.49));
  ASSERT_EQ(Output.Loops.size(), 1u);
  EXPECT_EQ(Finder.Playing(), BeatFinder::Sound::Tone);
  ASSERT_EQ(Finder.PlayedHz().size(), 1u);
  EXPECT_NEAR(Finder.PlayedHz()[0], 39.1, LoopToleranceHz);
  ASSERT_FALSE(Finder.Step(-3, 0.1));
  ASSERT_EQ(Output.Loops.size(), 2u);
  EXPECT_NEAR(Finder.PlayedHz()[0], 38.8, LoopToleranceHz);
  ASSERT_FALSE(Finder.Step(-6, 0.1));
  EXPECT_NEAR(Finder.PlayedHz()[0], 38.2, LoopToleranceHz);
  EXPECT_EQ(Finder.LowestOffsetPlayed(), -0.4);
  EXPECT_EQ(Finder.HighestOffsetPlayed(), 0.5);

  // The demonstration: centre and tone together in one loop, each at half the amplitude.
  ASSERT_FALSE(Finder.PlayDemonstration(0.49));
  EXPECT_EQ(Finder.Playing(), BeatFinder::Sound::Demonstration);
  ASSERT_EQ(Finder.PlayedHz().size(), 2u);
  EXPECT_NEAR(Finder.PlayedHz()[0], 38.6, LoopToleranceHz);
  EXPECT_NEAR(Finder.PlayedHz()[1], 38.2, LoopToleranceHz);
  const ToneFrequencyMeter Meter(Repeated(*Output.Loops.back(), 12), AudioOutputRate);
  const std::vector<double> Measured = Meter.Tones(37.5, 39.5, 2);
  ASSERT_EQ(Measured.size(), 2u);
  EXPECT_NEAR(Measured[1] - Measured[0], 0.4, 0.001);
  // A step in the demonstration moves its tone; the offsets tried are those of the tone alone.
  ASSERT_FALSE(Finder.Step(-10, 0.1));
  EXPECT_NEAR(Finder.PlayedHz()[1], 37.2, LoopToleranceHz);
  EXPECT_EQ(Finder.LowestOffsetPlayed(), -0.4);

  const int Stops = Output.Stops;
  Finder.Stop();
  EXPECT_EQ(Output.Stops, Stops + 1);
  EXPECT_EQ(Finder.Playing(), BeatFinder::Sound::Nothing);
  EXPECT_TRUE(Finder.PlayedHz().empty());
}

TEST(BeatFinder, AMissingDeviceIsReportedAndNothingCountsAsPlaying) {
  LoopOutput Output;
  Output.Refuse = true;
  BeatFinder Finder(Output);
  Finder.Begin(38.6, 0.5, true);
  const Outcome Problem = Finder.PlayTone(0.49);
  ASSERT_TRUE(Problem);
  EXPECT_EQ(Problem->Caption, "Sound");
  EXPECT_EQ(Finder.Playing(), BeatFinder::Sound::Nothing);
  EXPECT_FALSE(Finder.LowestOffsetPlayed());
}

}  // namespace
