// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ReferenceSynth.h"
#include "support/Random.h"
#include "synth/Envelope.h"
#include "synth/Wave.h"

namespace {

const EnvelopeParams Defaults{6, 0.3, 0.6, 0, 0.2, 0.03, 0.08, 1};

TEnvelope AdaptedTo(int32_t SampleCount) {
  TWave Wave;
  Wave.SampleCount = SampleCount;
  TEnvelope Envelope;
  Envelope.AdaptToWave(Wave);
  return Envelope;
}

// 0 when generated, -1 after a failure.
int32_t Generate(TEnvelope& Envelope, const EnvelopeParams& E) {
  return Envelope.Generate(E) ? -1 : 0;
}

int32_t GenerateIfChanged(TEnvelope& Envelope, const EnvelopeParams& E) {
  return Envelope.GenerateIfChanged(E) ? -1 : 0;
}

// Where the one peak of a generation lies, from the first four draws after Seed.
struct PeakPlace {
  long double Level, Width;
  int64_t Start, End, From, To;
};

PeakPlace FirstPeak(uint64_t Seed, int32_t SampleCount, const EnvelopeParams& E) {
  SetFixedRandomSeed(Seed);
  const auto Center = std::rint(Random() * static_cast<long double>(SampleCount));
  PeakPlace P;
  P.Level = Random() * (static_cast<long double>(E.MaxHeight) - E.MinHeight);
  const long double Plateau =
      (E.MinLength + Random() * (E.MaxLength - E.MinLength)) * 44100 / E.Speed;
  P.Width = (E.MinTransition + Random() * (E.MaxTransition - E.MinTransition)) * 44100 / E.Speed;
  P.Start = std::lrint(Center - Plateau / 2);
  P.End = std::lrint(Center + Plateau / 2);
  P.From = std::lrint(P.Start - 6 * P.Width);
  P.To = std::lrint(P.End + 6 * P.Width);
  SetFixedRandomSeed(Seed);
  return P;
}

// The first seed whose first draw lies in [Low, High).
uint64_t SeedWithFirstDraw(double Low, double High) {
  for (uint64_t Seed = 1;; ++Seed) {
    SetFixedRandomSeed(Seed);
    const double R = Random();
    if (R >= Low && R < High) return Seed;
  }
}

}  // namespace

TEST(Envelope, AdaptToWaveSizesTheGainsAndKeepsTheirValues) {
  TEnvelope Envelope;
  EXPECT_EQ(Envelope.SampleCount, 0);
  EXPECT_FALSE(Envelope.Generated);
  TWave Wave;
  Wave.SampleCount = 4;
  Envelope.AdaptToWave(Wave);
  Envelope.Left = {0.5f, 0.6f, 0.7f, 0.8f};
  Wave.SampleCount = 6;
  Envelope.AdaptToWave(Wave);
  EXPECT_EQ(Envelope.Left, (std::vector<float>{0.5f, 0.6f, 0.7f, 0.8f, 0, 0}));
  EXPECT_EQ(Envelope.Right.size(), 6u);
  EXPECT_EQ(Envelope.SampleRate, 44100);
  EXPECT_EQ(Envelope.Duration, 6 / 44100.0);
}

TEST(Envelope, GenerateWithoutSamplesRefuses) {
  TEnvelope Envelope;
  const Outcome Problem = Envelope.Generate(Defaults);
  ASSERT_TRUE(Problem);
  EXPECT_EQ(Problem->Text, "Call of TEnvelope.Generate, but samples=0");
  EXPECT_EQ(Problem->Caption, "Error");
  EXPECT_EQ(Envelope.Params.PeaksPerSecond, 0);
}

TEST(Envelope, DefaultsOnThreeSecondsGiveEighteenPeaksBetweenMinHeightAndOne) {
  TEnvelope Envelope = AdaptedTo(132300);
  EXPECT_EQ(Generate(Envelope, Defaults), 0);
  EXPECT_EQ(Envelope.PeakCount, 18);
  EXPECT_TRUE(Envelope.Generated);
  EXPECT_EQ(Envelope.LastDuration, 3.0);
  EXPECT_EQ(Envelope.Params.MaxTransition, 0.08);
  EXPECT_GE(*std::min_element(Envelope.Left.begin(), Envelope.Left.end()), 0.3f);
  EXPECT_GT(*std::max_element(Envelope.Left.begin(), Envelope.Left.end()), 0.3f);
  EXPECT_LE(*std::max_element(Envelope.Left.begin(), Envelope.Left.end()), 1.0f);
  EXPECT_EQ(Envelope.Right, Envelope.Left);
}

TEST(Envelope, NoPeaksLeavesFlatGainsAndEverythingElseAsItWas) {
  TEnvelope Envelope = AdaptedTo(1000);
  Envelope.Right.assign(1000, 0.25f);
  EnvelopeParams NoPeaks = Defaults;
  NoPeaks.PeaksPerSecond = 0;
  EXPECT_EQ(Generate(Envelope, NoPeaks), 0);
  EXPECT_EQ(Envelope.Left, std::vector<float>(1000, 0.3f));
  EXPECT_EQ(Envelope.Right, std::vector<float>(1000, 0.25f));
  EXPECT_FALSE(Envelope.Generated);
  EXPECT_EQ(Envelope.LastDuration, 0);
  EXPECT_EQ(Envelope.Params.MinLength, 0);
  EXPECT_EQ(Envelope.Params.MaxLength, 0.2);
}

TEST(Envelope, EqualHeightsGiveFlatGainsButAGeneration) {
  TEnvelope Envelope = AdaptedTo(132300);
  EnvelopeParams Flat = Defaults;
  Flat.MaxHeight = Flat.MinHeight;
  EXPECT_EQ(Generate(Envelope, Flat), 0);
  EXPECT_EQ(Envelope.Left, std::vector<float>(132300, 0.3f));
  EXPECT_TRUE(Envelope.Generated);
}

// One peak (a third of a peak per second over 3 s): a plateau of 0.1 s, flanks of 0.01 s
// width, placed in the middle or across the end of the sound.
TEST(Envelope, APeakHasAPlateauAndBellShapedFlanksThatWrapAround) {
  const EnvelopeParams OnePeak{1 / 3.0, 0.2, 0.8, 0.1, 0.1, 0.01, 0.01, 1};
  const int64_t Count = 132300;
  for (const uint64_t Seed : {SeedWithFirstDraw(0.4, 0.6), SeedWithFirstDraw(0.995, 1)}) {
    SCOPED_TRACE(Seed);
    const PeakPlace P = FirstPeak(Seed, Count, OnePeak);
    ASSERT_EQ(P.End - P.Start, 4410);
    ASSERT_EQ(P.Width, 441);
    ASSERT_EQ(P.Start - P.From, 2646);
    TEnvelope Envelope = AdaptedTo(Count);
    ASSERT_EQ(Generate(Envelope, OnePeak), 0);
    ASSERT_EQ(Envelope.PeakCount, 1);
    const auto Gain = [&](int64_t J) { return Envelope.Left[((J % Count) + Count) % Count]; };
    const auto Flank = [&](int64_t D) {
      return static_cast<float>(0.2L + P.Level * std::exp(-std::pow(D / P.Width, 2.0L)));
    };
    for (int64_t J = P.Start; J <= P.End; ++J) ASSERT_NEAR(Gain(J), 0.2 + P.Level, 1e-6) << J;
    for (const int64_t D : {1, 100, 441, 1000, 2646}) {
      EXPECT_NEAR(Gain(P.Start - D), Flank(D), 1e-6) << D;
      EXPECT_NEAR(Gain(P.End + D), Flank(D), 1e-6) << D;
    }
    EXPECT_NEAR(Gain(P.Start - 441), 0.2 + P.Level / std::exp(1.0), 1e-6);
    EXPECT_EQ(Gain(P.From - 1), 0.2f);
    EXPECT_EQ(Gain(P.To + 1), 0.2f);
  }
  EXPECT_GT(FirstPeak(SeedWithFirstDraw(0.995, 1), Count, OnePeak).To, Count);
}

TEST(Envelope, WidthZeroGivesRectangularPeaks) {
  const EnvelopeParams Rectangular{1 / 3.0, 0.2, 0.8, 0.1, 0.1, 0, 0, 1};
  const PeakPlace P = FirstPeak(SeedWithFirstDraw(0.4, 0.6), 132300, Rectangular);
  TEnvelope Envelope = AdaptedTo(132300);
  ASSERT_EQ(Generate(Envelope, Rectangular), 0);
  EXPECT_EQ(Envelope.Left[P.Start - 1], 0.2f);
  EXPECT_EQ(Envelope.Left[P.Start], static_cast<float>(0.2L + P.Level));
  EXPECT_EQ(Envelope.Left[P.End], static_cast<float>(0.2L + P.Level));
  EXPECT_EQ(Envelope.Left[P.End + 1], 0.2f);
  EXPECT_EQ(std::count(Envelope.Left.begin(), Envelope.Left.end(), 0.2f), 132300 - 4411);
}

TEST(Envelope, SpeedTwoDoublesThePeaksAndHalvesTheirWidths) {
  TEnvelope Envelope = AdaptedTo(132300);
  EnvelopeParams Fast = Defaults;
  Fast.Speed = 2;
  ASSERT_EQ(Generate(Envelope, Fast), 0);
  EXPECT_EQ(Envelope.PeakCount, 36);

  const EnvelopeParams OnePeak{1 / 6.0, 0.2, 0.8, 0.1, 0.1, 0.01, 0.01, 2};
  const PeakPlace P = FirstPeak(SeedWithFirstDraw(0.4, 0.6), 132300, OnePeak);
  EXPECT_NEAR(P.End - P.Start, 2205, 1);
  EXPECT_EQ(P.Width, 220.5);
  EXPECT_EQ(P.Start - P.From, 1323);
  ASSERT_EQ(Generate(Envelope, OnePeak), 0);
  EXPECT_EQ(Envelope.PeakCount, 1);
  const float Plateau = static_cast<float>(0.2L + P.Level);
  EXPECT_EQ(std::count(Envelope.Left.begin(), Envelope.Left.end(), Plateau), P.End - P.Start + 1);
  EXPECT_NEAR(Envelope.Left[P.End + 220], 0.2 + P.Level * std::exp(-std::pow(220 / 220.5, 2)),
              1e-6);
}

TEST(Envelope, GainsAreClippedAtOne) {
  TEnvelope Envelope = AdaptedTo(132300);
  ASSERT_EQ(Generate(Envelope, {6, 0.9, 1, 0.1, 0.3, 0.03, 0.08, 1}), 0);
  EXPECT_EQ(*std::max_element(Envelope.Left.begin(), Envelope.Left.end()), 1.0f);
  EXPECT_GT(std::count(Envelope.Left.begin(), Envelope.Left.end(), 1.0f), 1000);
  EXPECT_LT(*std::min_element(Envelope.Left.begin(), Envelope.Left.end()), 1.0f);
  EXPECT_GE(*std::min_element(Envelope.Left.begin(), Envelope.Left.end()), 0.9f);
}

TEST(Envelope, EveryGenerationSeedsTheGeneratorAnew) {
  SetFixedRandomSeed(5);
  TEnvelope First = AdaptedTo(132300);
  ASSERT_EQ(Generate(First, Defaults), 0);
  Random();
  TEnvelope Second = AdaptedTo(132300);
  ASSERT_EQ(Generate(Second, Defaults), 0);
  EXPECT_EQ(Second.Left, First.Left);
}

TEST(Envelope, GenerateIfChangedSkipsOnlyWhenNothingChanged) {
  TEnvelope Envelope = AdaptedTo(44100);
  ASSERT_EQ(GenerateIfChanged(Envelope, Defaults), 0);
  ASSERT_TRUE(Envelope.Generated);
  Envelope.Left[5] = 42;  // survives only a skipped generation
  EXPECT_EQ(GenerateIfChanged(Envelope, Defaults), 0);
  EXPECT_EQ(Envelope.Left[5], 42);

  for (int Field = 0; Field < 8; ++Field) {
    SCOPED_TRACE(Field);
    EnvelopeParams Changed = Defaults;
    double* Fields[] = {&Changed.PeaksPerSecond, &Changed.MinHeight, &Changed.MaxHeight,
                        &Changed.MinLength,      &Changed.MaxLength, &Changed.MinTransition,
                        &Changed.MaxTransition,  &Changed.Speed};
    *Fields[Field] += 0.01;
    Envelope.Left[5] = 42;
    EXPECT_EQ(GenerateIfChanged(Envelope, Changed), 0);
    EXPECT_NE(Envelope.Left[5], 42);
    ASSERT_EQ(GenerateIfChanged(Envelope, Defaults), 0);
  }

  TWave Longer;
  Longer.SampleCount = 44200;
  Envelope.AdaptToWave(Longer);
  Envelope.Left[5] = 42;
  EXPECT_EQ(GenerateIfChanged(Envelope, Defaults), 0);
  EXPECT_NE(Envelope.Left[5], 42);
  EXPECT_EQ(Envelope.LastDuration, 44200 / 44100.0);
}

TEST(Envelope, DeformWaveRoundsTheProductsHalfToEven) {
  TEnvelope Envelope = AdaptedTo(5);
  Envelope.Left = {0.3f, 0.5f, 0.5f, 0.5f, 1.0f};
  Envelope.Right = {1.0f, 1.0f, 0.5f, 0.5f, 0.3f};
  TWave Wave;
  Wave.SampleCount = 5;
  Wave.Left = {10000, 5, 7, -5, -32768};
  Wave.Right = {10000, 5, 7, -5, -32768};
  Envelope.DeformWave(Wave);
  EXPECT_EQ(Wave.Left, (std::vector<int16_t>{3000, 2, 4, -2, -32768}));
  EXPECT_EQ(Wave.Right, (std::vector<int16_t>{10000, 5, 4, -2, -9830}));
}
