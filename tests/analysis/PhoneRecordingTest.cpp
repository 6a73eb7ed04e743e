// SPDX-License-Identifier: GPL-3.0-or-later
// A phone's marks found in made recordings: the high-pass filter of its voice path and
// its automatic level control, and nothing found where neither was applied.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/EvidenceReport.h"
#include "analysis/PhoneRecording.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/RecordingEvidence.h"
#include "analysis/ThirdOctaveBands.h"
#include "tests/analysis/PhoneSignals.h"

using testing::HasSubstr;

namespace {

constexpr double Rate = PhoneSignalRate;

RecordingEvidence Measured(const std::vector<float>& Samples) {
  RecordingEvidence Evidence = GatherEvidence(Samples, Rate, {}, "made");
  EXPECT_TRUE(Evidence.Ok()) << Evidence.Error;
  return Evidence;
}

size_t BandOf(double NominalHz) {
  for (size_t B = 0; B < HumBands().size(); ++B)
    if (HumBands()[B].NominalHz == NominalHz) return B;
  ADD_FAILURE() << NominalHz;
  return 0;
}

TEST(PhoneRollOff, IsFoundAtTheCornerOfAHighPassAndTheBandsBelowAreNotMeasured) {
  for (const double Corner : {80.0, 100.0}) {
    SCOPED_TRACE(Corner);
    std::vector<float> Samples = WhiteNoise(30, 0.05, 7);
    AddSine(Samples, 38.5, 0.05);  // the hum, weakened by the filter but there
    HighPass(Samples, Corner);
    const RecordingEvidence Evidence = Measured(Samples);
    ASSERT_TRUE(Evidence.Phone.RollOffBand);
    EXPECT_EQ(HumBands()[*Evidence.Phone.RollOffBand].NominalHz, Corner);
    for (size_t B = 0; B < *Evidence.Phone.RollOffBand; ++B)
      EXPECT_FALSE(Evidence.Bands.Measured[B]);
    EXPECT_TRUE(Evidence.Bands.Measured[*Evidence.Phone.RollOffBand]);
    const std::string Label = HumBands()[*Evidence.Phone.RollOffBand].Label();
    const std::string Table = BandsAsText("made", Evidence);
    EXPECT_THAT(Table, HasSubstr("\nthe recording falls off below " + Label +
                                 " Hz: bands below it are not measured\n"));
    EXPECT_THAT(Table, HasSubstr("\n        40   not measured (the recording falls off below " +
                                 Label + " Hz)\n"));
    // The hum's frequency stays in sight.
    PeakSearch Search;
    Search.FromHz = 20;
    Search.ToHz = 200;
    const RecordingAnalysis Peaks = AnalyseSamples(Samples, Rate, Search, "made");
    ASSERT_FALSE(Peaks.Peaks.empty());
    EXPECT_NEAR(Peaks.Peaks[0].FrequencyHz, 38.5, Peaks.Spectrum.ResolutionHz);
  }
}

TEST(PhoneRollOff, IsNotFoundInAFullRecordingOrBelowATone) {
  std::vector<float> Noise = WhiteNoise(30, 0.05, 11);
  AddSine(Noise, 38.5, 0.05);
  EXPECT_FALSE(Measured(Noise).Phone.RollOffBand);
  // A clean tone: its band's neighbours fall away steeply, but there is no floor above.
  std::vector<float> Tone = WhiteNoise(30, 1e-5, 13);
  AddSine(Tone, HumBands()[BandOf(31.5)].MidHz, 0.1);
  EXPECT_FALSE(Measured(Tone).Phone.RollOffBand);
  // A microphone's roll-off below 20 Hz is one too, and said so.
  std::vector<float> Rumble = WhiteNoise(30, 0.05, 17);
  HighPass(Rumble, 20);
  const RecordingEvidence Low = Measured(Rumble);
  ASSERT_TRUE(Low.Phone.RollOffBand);
  EXPECT_EQ(HumBands()[*Low.Phone.RollOffBand].NominalHz, 20);
}

// A steady hum at 40 Hz, and every 8 s a 3 s burst of a loud 160 Hz sound.
std::vector<float> HumAndBursts() {
  std::vector<float> Samples = WhiteNoise(60, 0.002, 5);
  AddSine(Samples, 40, 0.05);
  for (size_t I = 0; I < Samples.size(); ++I) {
    const double T = static_cast<double>(I) / Rate;
    if (std::fmod(T, 8) < 3)
      Samples[I] += static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 160 * T));
  }
  return Samples;
}

TEST(PhoneLevelControl, IsFoundWhereASteadyBandSinksWhileTheOthersGrowLoud) {
  std::vector<float> Samples = HumAndBursts();
  LevelControl(Samples, 0.1);
  const RecordingEvidence Evidence = Measured(Samples);
  ASSERT_TRUE(Evidence.Phone.LevelControlledBand);
  EXPECT_EQ(HumBands()[*Evidence.Phone.LevelControlledBand].NominalHz, 40);
  EXPECT_THAT(BandsAsText("made", Evidence),
              HasSubstr("\nthe recording's level follows the sound's loudness (automatic level "
                        "control, as phones "
                        "apply it): the 40 Hz band moves against the others, so levels over time "
                        "are not comparable\n"));
}

// Over recordings of other noises and burst times: steady noise and a hum are never
// taken for level control, the bursts under level control always are.
TEST(PhoneLevelControl, HoldsOverManyNoises) {
  int Found = 0, Missed = 0;
  for (uint32_t Seed = 1; Seed <= 12; ++Seed) {
    std::vector<float> Steady = WhiteNoise(60, 0.01, Seed);
    AddSine(Steady, 40, 0.05);
    if (Measured(Steady).Phone.LevelControlledBand) ++Found;
    std::vector<float> Pink = WhiteNoise(120, 0.05, Seed);
    HighPass(Pink, 20);
    if (Measured(Pink).Phone.LevelControlledBand) ++Found;
    std::vector<float> Controlled = WhiteNoise(60, 0.002, Seed);
    AddSine(Controlled, 40, 0.05);
    for (size_t I = 0; I < Controlled.size(); ++I) {
      const double T = static_cast<double>(I) / Rate;
      if (std::fmod(T + Seed, 8) < 3)
        Controlled[I] += static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 160 * T));
    }
    LevelControl(Controlled, 0.1);
    if (!Measured(Controlled).Phone.LevelControlledBand) ++Missed;
  }
  EXPECT_EQ(Found, 0);
  EXPECT_EQ(Missed, 0);
}

TEST(PhoneLevelControl, IsNotFoundWithoutIt) {
  EXPECT_FALSE(Measured(HumAndBursts()).Phone.LevelControlledBand);
  std::vector<float> Steady = WhiteNoise(60, 0.01, 3);
  AddSine(Steady, 40, 0.05);
  EXPECT_FALSE(Measured(Steady).Phone.LevelControlledBand);
  // A clean tone: the bands beside it hold only its leakage, which a coder's noise or
  // the filters' ripple moves at random.
  std::vector<float> Tone = WhiteNoise(30, 1e-6, 19);
  AddSine(Tone, 38.5, 0.1);
  EXPECT_FALSE(Measured(Tone).Phone.LevelControlledBand);
  // Too short to tell.
  std::vector<float> Short = HumAndBursts();
  Short.resize(static_cast<size_t>(15 * Rate));
  LevelControl(Short, 0.1);
  EXPECT_FALSE(Measured(Short).Phone.LevelControlledBand);
}

}  // namespace
