// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "../testkit/ScriptedUserDialogs.h"
#include "ReferenceSynth.h"
#include "support/MessageBoxes.h"
#include "synth/Wave.h"

namespace {

// 0 when generated, -1 after the failure's box.
int32_t Generate(TWave& Wave, double Frequency, double Duration, double Amplitude,
                 double Transition) {
  return ShowFailure(Wave.GenerateSinus(Frequency, Duration, Amplitude, Transition)) ? -1 : 0;
}

}  // namespace

TEST(Wave, CreateGivesAnEmptyMonoBufferOf44100SamplesPerSecondAnd16Bits) {
  const TWave Wave;
  EXPECT_EQ(Wave.DataSize, 0);
  EXPECT_EQ(Wave.SampleCount, 0);
  EXPECT_EQ(Wave.Channels, 1);
  EXPECT_EQ(Wave.SampleRate, 44100);
  EXPECT_EQ(Wave.ByteRate, 88200);
  EXPECT_EQ(Wave.BitsPerSample, 16);
  EXPECT_TRUE(Wave.Left.empty());
  EXPECT_TRUE(Wave.Right.empty());
}

TEST(Wave, DurationIsTrimmedToWholePeriodsRoundedHalfToEven) {
  struct Case {
    double Frequency, Duration;
    int32_t SampleCount;
  };
  const Case Cases[] = {
      {60, 3, 132300},       // 180 periods
      {47.3, 3, 132393},     // Round(141.9) = 142 periods = 3.0021141649... s
      {10, 0.25, 8820},      // 2.5 periods round to 2
      {3, 0.5, 29400},       // 1.5 periods round to 2
      {100000, 0.00001, 0},  // one period shorter than half a sample: no sample at all
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Frequency << " Hz, " << C.Duration << " s");
    TWave Wave;
    EXPECT_EQ(Generate(Wave, C.Frequency, C.Duration, 0.5, 0), 0);
    EXPECT_EQ(Wave.SampleCount, C.SampleCount);
    EXPECT_EQ(Wave.DataSize, 2 * C.SampleCount);
    EXPECT_EQ(Wave.Left.size(), static_cast<size_t>(C.SampleCount));
    EXPECT_EQ(Wave.Right, Wave.Left);
  }
}

TEST(Wave, QuarterTurnsGiveTheExactPattern) {
  TWave Wave;
  ASSERT_EQ(Generate(Wave, 11025, 0.001, 0.5, 0), 0);
  ASSERT_EQ(Wave.SampleCount, 44);
  for (int32_t I = 0; I < 44; ++I) {
    const int16_t Expected[] = {0, 16384, 0, -16384};
    ASSERT_EQ(Wave.Left[I], Expected[I % 4]) << "sample " << I;
  }
}

TEST(Wave, RampsFadeInAndOutLinearly) {
  // 25 Hz: sample 441 is a quarter turn, where the sine is 1.
  TWave Wave;
  ASSERT_EQ(Generate(Wave, 25, 1, 0.5, 0.02), 0);
  EXPECT_EQ(Wave.Left[441], 8192);  // gain 441 / 882 = 0.5
  EXPECT_EQ(Wave.Left[0], 0);
  EXPECT_EQ(Wave.Left[Wave.SampleCount - 1], 0);
  EXPECT_EQ(Wave.Left, ReferenceSinus(25, 1, 0.5, 0.02));

  TWave Unfaded;
  ASSERT_EQ(Generate(Unfaded, 25, 1, 0.5, 0), 0);
  EXPECT_EQ(Unfaded.Left[441], 16384);
  TWave Negative;
  ASSERT_EQ(Generate(Negative, 25, 1, 0.5, -0.02), 0);
  EXPECT_EQ(Negative.Left, Unfaded.Left);
}

TEST(Wave, OverlappingRampsLetTheFadeOutWin) {
  // 44 samples; a ramp of 30 samples fades in up to 13 and then jumps to the fade-out.
  TWave Wave;
  ASSERT_EQ(Generate(Wave, 11025, 0.001, 0.5, 30 / 44100.0), 0);
  EXPECT_EQ(Wave.Left[13], static_cast<int16_t>(std::nearbyint(16384.0 * 13 / 30)));
  EXPECT_EQ(Wave.Left[5], static_cast<int16_t>(std::nearbyint(16384.0 * 5 / 30)));
  EXPECT_EQ(Wave.Left[17], static_cast<int16_t>(std::nearbyint(16384.0 * 26 / 30)));
  // A ramp at least as long as the sound: a pure fade-out from 43 / 100.
  ASSERT_EQ(Generate(Wave, 11025, 0.001, 0.5, 100 / 44100.0), 0);
  EXPECT_EQ(Wave.Left[1], static_cast<int16_t>(std::nearbyint(16384.0 * 42 / 100)));
  EXPECT_EQ(Wave.Left[41], static_cast<int16_t>(std::nearbyint(16384.0 * 2 / 100)));
}

TEST(Wave, AmplitudeZeroIsSilenceAndAmplitudeOneSaturates) {
  TWave Wave;
  ASSERT_EQ(Generate(Wave, 60, 1, 0, 0.02), 0);
  EXPECT_TRUE(std::all_of(Wave.Left.begin(), Wave.Left.end(), [](int16_t S) { return S == 0; }));

  ASSERT_EQ(Generate(Wave, 11025, 0.001, 1, 0), 0);
  EXPECT_EQ(Wave.Left[1], 32767);
  EXPECT_EQ(Wave.Left[3], -32768);
}

TEST(Wave, RefusalsShowTheirBoxAndChangeNothing) {
  struct Case {
    double Frequency, Duration, Amplitude;
    int16_t Channels, BitsPerSample;
    const char* Text;
  };
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const char* TooShort =
      "The sound duration or the frequency\r\ris too small to generate at least ONE Sinuswave.";
  const Case Cases[] = {
      {60, 3, -0.1, 1, 16, "TWave.GenerateSinus\r\rAmplitude must be between 0 and 1."},
      {60, 3, 1.5, 1, 16, "TWave.GenerateSinus\r\rAmplitude must be between 0 and 1."},
      {60, 3, NaN, 1, 16, "TWave.GenerateSinus\r\rAmplitude must be between 0 and 1."},
      {0, 3, 0.5, 1, 16, TooShort},
      {60, -3, 0.5, 1, 16, TooShort},
      {100, 0.004, 0.5, 1, 16, TooShort},
      {60, 3, 0.5, 3, 16, "TWave.GenerateSinus\r\r3 channels are not supported."},
      {60, 3, 0.5, 1, 24, "TWave.GenerateSinus\r\r24 Bits per sample are not supported."},
      // Beyond the 32-bit sizes of a WAV file.
      {60, 1e6, 0.5, 1, 16, "TWave.GenerateSinus\r\rThe sound duration is too long."},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    TWave Wave;
    ASSERT_EQ(Generate(Wave, 100, 0.1, 0.5, 0), 0);
    Wave.Channels = C.Channels;
    Wave.BitsPerSample = C.BitsPerSample;
    const TWave Before = Wave;

    ScriptedUserDialogs Dialogs;
    EXPECT_EQ(Generate(Wave, C.Frequency, C.Duration, C.Amplitude, 0.01), -1);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Request.Text, C.Text);
    EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Error");
    EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Error);
    EXPECT_EQ(Wave.Left, Before.Left);
    EXPECT_EQ(Wave.Right, Before.Right);
    EXPECT_EQ(Wave.SampleCount, Before.SampleCount);
    EXPECT_EQ(Wave.DataSize, Before.DataSize);
  }
}

TEST(Wave, TwoChannelsDoubleTheDataSize) {
  TWave Wave;
  Wave.Channels = 2;
  ASSERT_EQ(Generate(Wave, 60, 3, 0.5, 0), 0);
  EXPECT_EQ(Wave.DataSize, 4 * 132300);
  EXPECT_EQ(Wave.Right, Wave.Left);
}
