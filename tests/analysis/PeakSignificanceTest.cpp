// SPDX-License-Identifier: GPL-3.0-or-later
// The significance a peak needs: against the closed form of a single window, and noise
// alone leaving the list of peaks empty while a tone in it is listed.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/PeakFinder.h"
#include "analysis/PeakSignificance.h"
#include "analysis/WelchSpectrum.h"

namespace {

// One window: chi-square of 2 degrees of freedom over 2 is exponential, its quantile at
// 1 - q is -ln q and its median ln 2.
TEST(PeakSignificance, OfOneWindowIsTheExponentialsTail) {
  for (const double Cells : {1.0, 100.0, 10000.0}) {
    SCOPED_TRACE(Cells);
    const double Expected = 10 * std::log10(-std::log(PeakFalseAlarm / Cells) / std::log(2.0));
    EXPECT_NEAR(SignificantProminenceDb(1, Cells), Expected, 1e-6);
  }
  EXPECT_DOUBLE_EQ(WelchDegreesOfFreedom(1), 2);
  // Half-overlapping Hann windows: 5 count as about 9.6 independent degrees of freedom.
  EXPECT_NEAR(WelchDegreesOfFreedom(5), 10 / (1 + 2 * 0.167 * 0.167 * 0.8), 1e-12);
}

TEST(PeakSignificance, FallsWithMoreWindowsAndRisesWithMoreCells) {
  EXPECT_GT(SignificantProminenceDb(2, 1000), SignificantProminenceDb(5, 1000));
  EXPECT_GT(SignificantProminenceDb(5, 1000), SignificantProminenceDb(50, 1000));
  EXPECT_LT(SignificantProminenceDb(5, 100), SignificantProminenceDb(5, 10000));
}

// White noise of ten seeds, 30 s at 4 kHz in 5 half-overlapping windows (0.1 Hz): no bump
// of it is a peak; a weak tone added to it is.
TEST(PeakSignificance, NoiseAloneListsNoPeakAndAToneInItIsListed) {
  constexpr double Rate = 4000;
  constexpr size_t Length = 40000;  // 5 windows in 120000 samples
  int NoisePeaks = 0;
  for (unsigned Seed = 1; Seed <= 10; ++Seed) {
    std::mt19937 Generator(Seed);
    std::normal_distribution<float> Noise(0, 0.01f);
    std::vector<float> Samples(3 * Length);
    for (float& Sample : Samples) Sample = Noise(Generator);
    WelchSpectrum Spectrum(Rate, Length);
    Spectrum.Push(Samples.data(), Samples.size());
    ASSERT_EQ(Spectrum.Average().Windows, 5u);
    NoisePeaks += static_cast<int>(FindPeaks(Spectrum.Average(), {}).size());
    if (Seed == 1) {
      for (size_t I = 0; I < Samples.size(); ++I)
        Samples[I] += static_cast<float>(0.001 * std::sin(2 * M_PI * 73.4 * static_cast<double>(I) / Rate));
      WelchSpectrum WithTone(Rate, Length);
      WithTone.Push(Samples.data(), Samples.size());
      const std::vector<SpectrumPeak> Peaks = FindPeaks(WithTone.Average(), {});
      ASSERT_EQ(Peaks.size(), 1u);
      EXPECT_NEAR(Peaks[0].FrequencyHz, 73.4, 0.05);
    }
  }
  EXPECT_EQ(NoisePeaks, 0);
}

}  // namespace
