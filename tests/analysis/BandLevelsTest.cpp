// SPDX-License-Identifier: GPL-3.0-or-later
// Third-octave band filters against the class 1 masks, band levels of sines and noise,
// Leq, Lmax and L90.

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <gtest/gtest.h>

#include "analysis/BandLevelMeter.h"
#include "analysis/BandStatistics.h"
#include "tests/analysis/Class1Mask.h"

namespace {

double Db(std::complex<double> Gain) { return -20 * std::log10(std::abs(Gain)); }

std::vector<float> Sine(double FrequencyHz, double Amplitude, double Seconds, double Rate) {
  std::vector<float> Samples(static_cast<size_t>(Seconds * Rate));
  for (size_t I = 0; I < Samples.size(); ++I)
    Samples[I] = static_cast<float>(Amplitude * std::sin(2 * std::numbers::pi * FrequencyHz * static_cast<double>(I) / Rate));
  return Samples;
}

// Noise made in the frequency domain: every bin of a 2^Bits transform from 2 Hz up with
// the power Power(f) and a seeded random phase. Repeats exactly every 2^Bits samples, so
// its band powers are those of its spectrum, without the scatter of random noise.
std::vector<float> ShapedNoise(double Rate, int Bits, double (*Power)(double)) {
  const size_t Size = size_t{1} << Bits;
  std::vector<std::complex<double>> Spectrum(Size / 2 + 1);
  std::mt19937_64 Generator(7);
  std::uniform_real_distribution<double> Phase(0, 2 * std::numbers::pi);
  for (size_t K = 1; K < Spectrum.size(); ++K) {
    const double Hz = static_cast<double>(K) * Rate / static_cast<double>(Size);
    Spectrum[K] = Hz < 2 ? 0 : std::polar(std::sqrt(Power(Hz)), Phase(Generator));
  }
  std::vector<double> Out(Size);
  fftw_plan Plan = fftw_plan_dft_c2r_1d(static_cast<int>(Size), reinterpret_cast<fftw_complex*>(Spectrum.data()),
                                        Out.data(), FFTW_ESTIMATE);
  fftw_execute(Plan);
  fftw_destroy_plan(Plan);
  double Peak = 0;
  for (const double V : Out) Peak = std::max(Peak, std::abs(V));
  std::vector<float> Samples(Size);
  for (size_t I = 0; I < Size; ++I) Samples[I] = static_cast<float>(0.5 * Out[I] / Peak);
  return Samples;
}

// Band levels in dBFS of Samples (pushed Repeats times) at Rate: the energy mean of the
// 1 s values from second Settle on, so that the filters' start is left out.
std::vector<double> BandLeqs(const std::vector<float>& Samples, double Rate, size_t Repeats = 1,
                             size_t Settle = 2) {
  BandLevelMeter Meter(Rate);
  for (size_t R = 0; R < Repeats; ++R) Meter.Push(Samples.data(), Samples.size());
  Meter.Finish();
  const size_t Bands = BandLevelMeter::BandCount();
  const std::vector<float>& Seconds = Meter.SecondMeanSquares();
  std::vector<double> Leqs;
  for (size_t Band = 0; Band < Bands; ++Band) {
    double Sum = 0;
    size_t Count = 0;
    for (size_t Second = Settle; Second < Seconds.size() / Bands; ++Second, ++Count)
      Sum += Seconds[Second * Bands + Band];
    Leqs.push_back(LevelScale{}.Level(Sum / static_cast<double>(Count)));
  }
  return Leqs;
}

TEST(ThirdOctaveBands, AreTheFourteenBaseTenBandsFrom10To200Hz) {
  const std::vector<ThirdOctaveBand>& Bands = HumBands();
  ASSERT_EQ(Bands.size(), 14u);
  const char* Labels[] = {"10", "12.5", "16", "20", "25", "31.5", "40", "50", "63", "80", "100", "125", "160", "200"};
  for (size_t I = 0; I < Bands.size(); ++I) {
    EXPECT_EQ(Bands[I].Label(), Labels[I]);
    EXPECT_NEAR(Bands[I].MidHz, 1000 * std::pow(10.0, (static_cast<double>(I) - 20) / 10), 1e-9);
    EXPECT_NEAR(Bands[I].UpperHz / Bands[I].LowerHz, std::pow(10.0, 0.1), 1e-12);
    if (I > 0) {
      EXPECT_NEAR(Bands[I].LowerHz, Bands[I - 1].UpperHz, 1e-9);  // the bands tile
    }
  }
}

// Every band's filter, at the analysis rates of 48 kHz and 44.1 kHz recordings, on a
// dense grid of normalised frequencies from 0.1 to 5.5 and at the breakpoints.
TEST(ThirdOctaveBands, FilterShapesStayInsideTheClass1Masks) {
  for (const double Rate : {1000.0, 44100.0 / 44}) {
    for (const ThirdOctaveBand& Band : HumBands()) {
      const BandPassFilter Filter(Band, Rate);
      EXPECT_NEAR(Db(Filter.Response(Band.MidHz)), 0, 1e-9);
      std::vector<double> Omegas;
      for (double Lg = -1; Lg <= std::log10(5.5); Lg += 0.0005) Omegas.push_back(std::pow(10.0, Lg));
      for (const double X : {1.0 / 8, 1.0 / 4, 3.0 / 8, 1.0 / 2, 1.0, 2.0, 3.0, 4.0})
        for (const double Omega : {Class1Breakpoint(X), 1 / Class1Breakpoint(X)}) Omegas.push_back(Omega);
      double WorstMargin = 1e9;
      for (const double Omega : Omegas) {
        if (Omega * Band.MidHz >= Rate / 2) continue;  // beyond Nyquist: the Decimator's part
        const double Attenuation = Db(Filter.Response(Omega * Band.MidHz));
        const AttenuationLimits Limits = Class1Limits(Omega);
        WorstMargin = std::min({WorstMargin, Attenuation - Limits.MinimumDb, Limits.MaximumDb - Attenuation});
      }
      EXPECT_GT(WorstMargin, 0) << Band.Label() << " Hz at " << Rate << " Hz";
    }
  }
}

// The whole road from a 48 kHz recording: decimation, filter and integration. A sine at
// each class 1 breakpoint (and beyond Nyquist of the analysis rate) against the mask.
TEST(BandLevelMeter, SinesAtTheBreakpointsMeetTheClass1MasksFromA48kHzRecording) {
  constexpr double Rate = 48000;
  for (const size_t BandIndex : {0u, 5u, 13u}) {  // 10, 31.5 and 200 Hz
    const ThirdOctaveBand& Band = HumBands()[BandIndex];
    const auto LevelAt = [&](double Hz) {
      return BandLeqs(Sine(Hz, 0.5, 12, Rate), Rate)[BandIndex];
    };
    const double Reference = LevelAt(Band.MidHz);
    for (const double X : {1.0 / 4, 1.0 / 2, 1.0, 2.0, 3.0, 4.0}) {
      for (const double Omega : {Class1Breakpoint(X) * 0.999, 1 / (Class1Breakpoint(X) * 0.999)}) {
        const double Attenuation = Reference - LevelAt(Omega * Band.MidHz);
        const AttenuationLimits Limits = Class1Limits(Omega);
        EXPECT_GE(Attenuation, Limits.MinimumDb) << Band.Label() << " Hz band at Omega " << Omega;
        EXPECT_LE(Attenuation, Limits.MaximumDb) << Band.Label() << " Hz band at Omega " << Omega;
      }
    }
  }
}

// A sine at a band's mid frequency reads its dBFS in its band, whatever the band.
TEST(BandLevelMeter, ASineAtTheMidFrequencyReadsItsLevelInItsBand) {
  for (const double Rate : {48000.0, 44100.0}) {
    for (size_t I = 0; I < HumBands().size(); ++I) {
      const std::vector<double> Leqs = BandLeqs(Sine(HumBands()[I].MidHz, 0.1, 10, Rate), Rate);
      EXPECT_NEAR(Leqs[I], -20.0, 0.2) << HumBands()[I].Label() << " Hz at " << Rate;
    }
  }
}

// Pink noise: equal power per band; white noise: 1 dB more per band (the bandwidths grow
// by 10^0.1). The noise repeats; its second period is measured.
TEST(BandLevelMeter, PinkNoiseGivesEqualBandsAndWhiteNoiseRises1dBPerBand) {
  constexpr double Rate = 1000;
  const size_t Settle = 131;  // one period of the noise
  const std::vector<double> Pink =
      BandLeqs(ShapedNoise(Rate, 17, [](double Hz) { return 1 / Hz; }), Rate, 2, Settle);
  const std::vector<double> White = BandLeqs(ShapedNoise(Rate, 17, [](double) { return 1.0; }), Rate, 2, Settle);
  for (size_t I = 0; I < Pink.size(); ++I) {
    EXPECT_NEAR(Pink[I], Pink[5], 0.5) << HumBands()[I].Label();
    if (I > 0) {
      EXPECT_NEAR(White[I] - White[I - 1], 1.0, 0.2) << HumBands()[I].Label();
    }
  }
}

// 16 seconds at -20 dBFS and 4 at -40 dBFS: the Leq is that of the energy of the seconds
// counted (from second 3 on, when the filters have settled: 13 loud, 4 quiet), Lmax the
// loud level, and L90 the quiet one (the Fast level takes half a second to fall; the
// other quiet samples lie below the 90 % line).
TEST(BandStatistics, LeqLmaxAndL90FollowTheSecondLevels) {
  constexpr double Rate = 8000;
  const double Hz = HumBands()[10].MidHz;  // 100 Hz
  BandLevelMeter Meter(Rate);
  const std::vector<float> Loud = Sine(Hz, 0.1, 16, Rate), Quiet = Sine(Hz, 0.01, 4, Rate);
  Meter.Push(Loud.data(), Loud.size());
  Meter.Push(Quiet.data(), Quiet.size());
  Meter.Finish();
  const BandTable Table = SummariseBands(Meter, LevelScale{100});
  const BandFigures& Band = Table.Bands[10];
  EXPECT_NEAR(Band.LeqDb, 10 * std::log10((13 * 1e-2 + 4 * 1e-4) / 17) + 100, 0.1);
  EXPECT_NEAR(Band.LmaxDb, 80, 0.2);
  EXPECT_NEAR(Band.L90Db, 60, 0.1);
  EXPECT_EQ(Meter.SecondMeanSquares().size(), 20 * BandLevelMeter::BandCount());
}

TEST(BandLevelMeter, IntervalsCoverTheRecordingAndTheLastOneMayBeShorter) {
  constexpr double Rate = 8000;
  BandLevelMeter Meter(Rate, {2});
  const std::vector<float> Samples = Sine(100, 0.1, 5, Rate);
  Meter.Push(Samples.data(), Samples.size());
  Meter.Finish();
  EXPECT_EQ(Meter.IntervalMeanSquares().size(), 3 * BandLevelMeter::BandCount());
  EXPECT_NEAR(Meter.SecondsPushed(), 5, 1e-9);
}

// Streamed intervals are those the meter keeps otherwise, handed over in order and not
// kept.
TEST(BandLevelMeter, StreamedIntervalsAreTheKeptOnesAndAreNotHeld) {
  constexpr double Rate = 8000;
  const std::vector<float> Samples = Sine(40, 0.1, 5, Rate);
  BandLevelMeter Kept(Rate, MeterSettings{0.3}), Streamed(Rate, MeterSettings{0.3});
  std::vector<float> Handed;
  size_t Expected = 0;
  Streamed.StreamIntervals([&](const BandLevelMeter& Meter, size_t Interval, const float* MeanSquares) {
    EXPECT_EQ(&Meter, &Streamed);
    EXPECT_EQ(Interval, Expected++);
    Handed.insert(Handed.end(), MeanSquares, MeanSquares + BandLevelMeter::BandCount());
  });
  for (BandLevelMeter* Meter : {&Kept, &Streamed}) {
    for (size_t At = 0; At < Samples.size(); At += 1000) Meter->Push(Samples.data() + At, std::min<size_t>(1000, Samples.size() - At));
    Meter->Finish();
  }
  EXPECT_EQ(Expected, 17u);  // 16 whole intervals of 0.3 s and the last 0.2 s
  EXPECT_EQ(Handed, Kept.IntervalMeanSquares());
  EXPECT_TRUE(Streamed.IntervalMeanSquares().empty());
  for (size_t Band = 0; Band < BandLevelMeter::BandCount(); ++Band)
    EXPECT_EQ(Streamed.Statistics(Band).LeqMeanSquare(), Kept.Statistics(Band).LeqMeanSquare());
}

// At a rate that is no whole number of frames per second the seconds stay in step with
// the clock: after 200 s there are 200 of them, and a tone in second 150 is in value 150.
TEST(BandLevelMeter, SecondsKeepInStepWithTheClockAtAnyRate) {
  constexpr double Rate = 1500.5;
  const double Hz = HumBands()[10].MidHz;
  std::vector<float> Samples(static_cast<size_t>(200 * Rate));
  for (size_t I = static_cast<size_t>(std::llround(150 * Rate)); I < static_cast<size_t>(std::llround(151 * Rate)); ++I)
    Samples[I] = static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * Hz * static_cast<double>(I) / Rate));
  BandLevelMeter Meter(Rate);
  Meter.Push(Samples.data(), Samples.size());
  Meter.Finish();
  const size_t Bands = BandLevelMeter::BandCount();
  const std::vector<float>& Seconds = Meter.SecondMeanSquares();
  ASSERT_EQ(Seconds.size(), 200 * Bands);
  EXPECT_NEAR(LevelScale{}.Level(Seconds[150 * Bands + 10]), -20, 0.2);
  EXPECT_LT(LevelScale{}.Level(Seconds[149 * Bands + 10]), -60);
}

TEST(BandLevelMeter, BandsAboveWhatTheRateHoldsAreNotMeasured) {
  BandLevelMeter Meter(500);  // holds bands up to 100 Hz (upper edge 112 Hz)
  EXPECT_TRUE(Meter.Measured(10));
  EXPECT_FALSE(Meter.Measured(11));
}

}  // namespace
