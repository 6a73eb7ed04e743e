// SPDX-License-Identifier: GPL-3.0-or-later
// Fast and Slow levels, percentile levels, the filters' settling, overloaded seconds and
// under-range bands, against references computed here on the signal itself (not through
// the meter's filters): an exponential average of the squared samples at the input rate.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <gtest/gtest.h>

#include "analysis/BandLevelMeter.h"
#include "analysis/BandStatistics.h"
#include "analysis/LevelStatistics.h"

namespace {

constexpr double Rate = 8000;

// Samples of Seconds at SampleRate whose value at time t is Signal(t).
std::vector<float> Made(double Seconds, double SampleRate, const std::function<double(double)>& Signal) {
  std::vector<float> Samples(static_cast<size_t>(std::llround(Seconds * SampleRate)));
  for (size_t I = 0; I < Samples.size(); ++I) Samples[I] = static_cast<float>(Signal(static_cast<double>(I) / SampleRate));
  return Samples;
}

double Sine(double Hz, double Amplitude, double T) { return Amplitude * std::sin(2 * std::numbers::pi * Hz * T); }

BandTable Measured(const std::vector<float>& Samples, double SampleRate, const MeterSettings& Settings = {}) {
  BandLevelMeter Meter(SampleRate, Settings);
  Meter.Push(Samples.data(), Samples.size());
  Meter.Finish();
  return SummariseBands(Meter, LevelScale{});
}

double Dbfs(double MeanSquare) { return 10 * std::log10(MeanSquare / 0.5); }

// The reference: the squared samples averaged with time constant Tau, sample by sample
// with the exact decay between samples, from 0 at the start.
std::vector<double> Averaged(const std::vector<float>& Samples, double Tau) {
  const double Keep = std::exp(-1 / (Tau * Rate));
  std::vector<double> Out(Samples.size());
  double Value = 0;
  for (size_t I = 0; I < Samples.size(); ++I) Out[I] = Value = Keep * Value + (1 - Keep) * Samples[I] * Samples[I];
  return Out;
}

// Of the reference from second From on: its largest level, and the Fast level sampled at
// the end of every tenth and exceeded Percent % of the time (the sample at position
// floor(Percent N / 100) of the N sorted downwards).
double LargestFrom(const std::vector<double>& Average, double From) {
  return Dbfs(*std::max_element(Average.begin() + static_cast<std::ptrdiff_t>(From * Rate), Average.end()));
}

double ExceededFrom(const std::vector<double>& Fast, double From, double Percent) {
  std::vector<double> Sampled;
  for (size_t End = static_cast<size_t>((From + 0.1) * Rate); End <= Fast.size(); End += static_cast<size_t>(Rate / 10))
    Sampled.push_back(Fast[End - 1]);
  std::sort(Sampled.begin(), Sampled.end(), std::greater<>());
  return Dbfs(Sampled[static_cast<size_t>(Percent / 100 * static_cast<double>(Sampled.size()))]);
}

constexpr size_t Band100 = 10;  // the 100 Hz band
constexpr double Start = 3;     // the statistics' start in seconds

TEST(TimeWeighting, TheFiltersSettleWithinTheTimeGivenAndNotLongBefore) {
  const double Settling = FilterSettlingSeconds();
  EXPECT_GT(Settling, 1.5);
  EXPECT_LT(Settling, 3.0);
  EXPECT_EQ(BandLevelMeter::StatisticsStartSecond(), static_cast<size_t>(std::ceil(Settling)));
  // The lowest band's impulse response at 1 kHz: below a thousandth of its peak once
  // Settling has passed, still above it at half that time.
  constexpr double AnalysisRate = 1000;
  BandPassFilter Filter(HumBands().front(), AnalysisRate);
  std::vector<float> Impulse(static_cast<size_t>(5 * AnalysisRate));
  Impulse[0] = 1;
  std::vector<double> Squares(Impulse.size());
  Filter.PushSquares(Impulse.data(), Impulse.size(), Squares.data());
  const auto PeakFrom = [&](double Seconds) {
    return std::sqrt(*std::max_element(Squares.begin() + static_cast<std::ptrdiff_t>(Seconds * AnalysisRate), Squares.end()));
  };
  EXPECT_LT(PeakFrom(Settling), 1e-3 * PeakFrom(0));
  EXPECT_GT(PeakFrom(Settling / 2), 1e-3 * PeakFrom(0));
}

// A 100 Hz burst of 0.3 s at -6 dBFS across the end of second 6: LZFmax is the Fast
// average's maximum (0.4 dB below the tone), Lmax the largest 1 s Leq: half the burst,
// and the filter's ringing after its end (within 1 dB).
TEST(TimeWeighting, ABurstReadsItsFastMaximumAndItsLargest1sLeq) {
  const std::vector<float> Burst = Made(10, Rate, [](double T) { return T >= 5.85 && T < 6.15 ? Sine(100, 0.5, T) : 0; });
  const BandFigures Figures = Measured(Burst, Rate).Bands[Band100];
  EXPECT_NEAR(Figures.LfmaxDb, LargestFrom(Averaged(Burst, FastSeconds), 0), 0.3);
  EXPECT_NEAR(Figures.LsmaxDb, LargestFrom(Averaged(Burst, SlowSeconds), 0), 0.3);
  EXPECT_NEAR(Figures.LmaxDb, Dbfs(0.5 * 0.5 / 2 * 0.15), 1);
}

// A steady tone, and a recording that starts in the middle of a steady hum: every figure
// is the tone's level once the filters have settled, at 48 kHz in the 20 Hz band too.
TEST(TimeWeighting, ASteadyToneReadsItsLevelInEveryFigure) {
  struct Case {
    double SampleRate;
    size_t Band;
  };
  for (const Case& C : {Case{Rate, Band100}, Case{48000, 3}, Case{44100, 0}}) {
    const double Hz = HumBands()[C.Band].MidHz;
    const BandFigures Figures = Measured(Made(10, C.SampleRate, [Hz](double T) { return Sine(Hz, 0.1, T); }),
                                         C.SampleRate).Bands[C.Band];
    // The Fast average ripples at twice the tone's frequency: at 10 Hz by 0.25 dB.
    const double Ripple = 10 * std::log10(1 + 1 / (2 * std::numbers::pi * 2 * Hz * FastSeconds));
    const std::string Name = HumBands()[C.Band].Label() + " Hz at " + std::to_string(C.SampleRate);
    EXPECT_NEAR(Figures.LeqDb, -20, 0.1) << Name;
    EXPECT_NEAR(Figures.LmaxDb, -20, 0.1) << Name;
    EXPECT_NEAR(Figures.LsmaxDb, -20, 0.1) << Name;
    EXPECT_NEAR(Figures.LfmaxDb, -20, 0.1 + Ripple) << Name;
    for (const double Level : {Figures.L10Db, Figures.L50Db, Figures.L90Db, Figures.L95Db})
      EXPECT_NEAR(Level, -20, 0.1 + Ripple) << Name;
    EXPECT_FALSE(Figures.UnderRange);
  }
}

// A 100 Hz tone whose amplitude swings by half around 0.1 four times in 20 s: the
// percentile levels and their spread are those of the Fast average of the signal.
TEST(TimeWeighting, AModulatedTonesPercentilesAreThoseOfItsFastLevel) {
  const std::vector<float> Swinging =
      Made(Start + 20, Rate, [](double T) { return Sine(100, 0.1 * (1 + 0.5 * std::sin(2 * std::numbers::pi * 0.2 * T)), T); });
  const BandFigures Figures = Measured(Swinging, Rate).Bands[Band100];
  const std::vector<double> Fast = Averaged(Swinging, FastSeconds);
  EXPECT_NEAR(Figures.L10Db, ExceededFrom(Fast, Start, 10), 0.2);
  EXPECT_NEAR(Figures.L50Db, ExceededFrom(Fast, Start, 50), 0.2);
  EXPECT_NEAR(Figures.L90Db, ExceededFrom(Fast, Start, 90), 0.2);
  EXPECT_NEAR(Figures.L95Db, ExceededFrom(Fast, Start, 95), 0.2);
  EXPECT_NEAR(Figures.L10Db - Figures.L90Db, ExceededFrom(Fast, Start, 10) - ExceededFrom(Fast, Start, 90), 0.2);
  EXPECT_GT(Figures.L10Db - Figures.L90Db, 6);
}

// At rates whose analysis rate is no whole number of frames a second, a recording of
// whole seconds has as many intervals, the last one holding a whole second of the tone.
TEST(TimeWeighting, IntervalsEndWithTheSound) {
  for (const double SampleRate : {44100.0, 22050.0, 11025.0}) {
    for (const double Seconds : {5.0, 29.0, 30.0, 31.0}) {
      BandLevelMeter Meter(SampleRate);
      const std::vector<float> Tone = Made(Seconds, SampleRate, [](double T) { return Sine(100, 0.1, T); });
      Meter.Push(Tone.data(), Tone.size());
      Meter.Finish();
      const size_t Bands = BandLevelMeter::BandCount();
      ASSERT_EQ(Meter.IntervalMeanSquares().size(), static_cast<size_t>(Seconds) * Bands) << Seconds << " s at " << SampleRate;
      EXPECT_NEAR(LevelScale{}.Level(Meter.IntervalMeanSquares()[(static_cast<size_t>(Seconds) - 1) * Bands + Band100]), -20, 0.1)
          << Seconds << " s at " << SampleRate;
    }
  }
}

// A float recording whose second 6 clips at full scale: the second is overloaded, left
// out with the three in which the filters settle again, and the figures are those of the
// tone; kept, it shows.
TEST(TimeWeighting, OverloadedSecondsAreCountedAndLeftOut) {
  const std::vector<float> Clipped = Made(12, Rate, [](double T) {
    return std::clamp(Sine(100, T >= 6 && T < 7 ? 2.0 : 0.1, T), -1.0, 1.0);
  });
  BandLevelMeter Meter(Rate);
  Meter.Push(Clipped.data(), Clipped.size());
  Meter.Finish();
  EXPECT_EQ(Meter.Overloads().Count(), 1u);
  EXPECT_TRUE(Meter.Overloads().Overloaded(6));
  EXPECT_EQ(Meter.Statistics(Band100).Seconds(), 12 - Start - 1 - Start);
  const BandTable Left = SummariseBands(Meter, LevelScale{});
  EXPECT_EQ(Left.OverloadedSeconds, 1u);
  EXPECT_FALSE(Left.OverloadKept);
  EXPECT_NEAR(Left.Bands[Band100].LeqDb, -20, 0.1);
  EXPECT_NEAR(Left.Bands[Band100].LfmaxDb, -20, 0.1);
  EXPECT_NEAR(Left.Bands[Band100].L10Db, -20, 0.1);

  const BandTable Kept = Measured(Clipped, Rate, {1, 1, true});
  EXPECT_TRUE(Kept.OverloadKept);
  EXPECT_GT(Kept.Bands[Band100].LfmaxDb, 0);
  // An integer full scale: the largest 16-bit sample reaches it, one step less does not.
  for (const float Peak : {32767 / 32768.0f, 32766 / 32768.0f}) {
    BandLevelMeter Sixteen(Rate, {1, 32767 / 32768.0f});
    const std::vector<float> Tone = Made(5, Rate, [Peak](double T) { return T > 2 ? 0.0 : Peak; });
    Sixteen.Push(Tone.data(), Tone.size());
    EXPECT_EQ(Sixteen.Overloads().Count(), Peak == 32767 / 32768.0f ? 3u : 0u);
  }
}

// Shorter than the filters' settling and one whole second: no figures, and why.
TEST(TimeWeighting, ARecordingTooShortToSettleHasNoFigures) {
  for (const double Seconds : {1 / Rate, 1.0, 3.9}) {
    const BandTable Table = Measured(Made(Seconds, Rate, [](double T) { return Sine(100, 0.1, T); }), Rate);
    EXPECT_NE(Table.Reason.find("the band filters take the first"), std::string::npos) << Seconds;
    EXPECT_TRUE(std::isnan(Table.Bands[Band100].LeqDb)) << Seconds;
    EXPECT_TRUE(std::isnan(Table.Bands[Band100].L90Db)) << Seconds;
  }
  const BandTable Enough = Measured(Made(4, Rate, [](double T) { return Sine(100, 0.1, T); }), Rate);
  EXPECT_EQ(Enough.Reason, "");
  EXPECT_NEAR(Enough.Bands[Band100].LeqDb, -20, 0.1);
}

// A 16-bit recording's quantisation noise, D^2 / 12 spread from 0 to 4 kHz: a tone 5 dB
// above its share in the 100 Hz band lies under range, one 15 dB above does not. A
// microphone's correction of the band raises the noise with the tone: the same verdicts.
TEST(TimeWeighting, ABandNearTheQuantisationNoiseIsUnderRange) {
  const double Step = 1.0 / 32768;
  const ThirdOctaveBand& Band = HumBands()[Band100];
  const double NoiseDb = Dbfs(Step * Step / 12 * (Band.UpperHz - Band.LowerHz) / (Rate / 2));
  for (const double CorrectionDb : {0.0, 12.0}) {
    for (const double Above : {5.0, 15.0}) {
      const double Amplitude = std::pow(10.0, (NoiseDb + Above) / 20);
      MeterSettings Settings{1, 32767 / 32768.0f};
      if (CorrectionDb != 0) Settings.BandGains.assign(BandLevelMeter::BandCount(), std::pow(10.0, CorrectionDb / 10));
      const BandTable Table =
          Measured(Made(6, Rate, [Amplitude](double T) { return Sine(100, Amplitude, T); }), Rate, Settings);
      EXPECT_EQ(Table.Bands[Band100].UnderRange, Above < UnderRangeDb) << Above << " dB, corrected by " << CorrectionDb;
    }
  }
}

// The statistics of two stretches joined are those of the whole: the same percentiles as
// sorting every sample, the larger maxima, the energy mean.
TEST(LevelStatistics, JoinedStretchesGiveTheFiguresOfTheWhole) {
  std::mt19937_64 Random(3);
  std::uniform_real_distribution<double> Db(-80, -10);
  LevelStatistics Whole, First, Later;
  std::vector<double> All;
  for (size_t Second = 0; Second < 50; ++Second) {
    WeightedSecond Shown;
    for (double& Sample : Shown.FastSamples) All.push_back(Sample = std::pow(10.0, Db(Random) / 10));
    Shown.SampleCount = Shown.FastSamples.size();
    Shown.FastMax = *std::max_element(Shown.FastSamples.begin(), Shown.FastSamples.end());
    Shown.SlowMax = Shown.FastMax / 2;
    const double MeanSquare = Shown.FastSamples[0];
    Whole.AddSecond(MeanSquare, Shown);
    (Second < 20 ? First : Later).AddSecond(MeanSquare, Shown);
  }
  First.Join(Later);
  std::sort(All.begin(), All.end(), std::greater<>());
  for (const double Percent : {10.0, 50.0, 90.0, 95.0}) {
    const double Sorted = 10 * std::log10(All[static_cast<size_t>(Percent / 100 * 500)]);
    EXPECT_NEAR(10 * std::log10(*First.FastExceededMeanSquare(Percent)), Sorted, 0.025) << Percent;
    EXPECT_EQ(*First.FastExceededMeanSquare(Percent), *Whole.FastExceededMeanSquare(Percent));
  }
  EXPECT_EQ(First.Seconds(), 50u);
  EXPECT_EQ(*First.FastMaxMeanSquare(), All.front());
  EXPECT_EQ(*First.SlowMaxMeanSquare(), All.front() / 2);
  EXPECT_NEAR(*First.LeqMeanSquare(), *Whole.LeqMeanSquare(), 1e-12 * *Whole.LeqMeanSquare());
  EXPECT_FALSE(LevelStatistics().FastExceededMeanSquare(50));
}

}  // namespace
