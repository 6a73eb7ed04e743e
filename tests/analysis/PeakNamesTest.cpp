// SPDX-License-Identifier: GPL-3.0-or-later
// The names of peaks: harmonics of lower peaks of the list, and mains lines.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysis/PeakNames.h"

namespace {

using testing::ElementsAre;

std::vector<SpectrumPeak> At(std::initializer_list<double> Frequencies) {
  std::vector<SpectrumPeak> Peaks;
  for (const double Hz : Frequencies) Peaks.push_back({Hz, -40, 20});
  return Peaks;
}

TEST(PeakNames, HarmonicsOfTheLowestFundamentalAndMainsLines) {
  EXPECT_THAT(NamePeaks(At({77.01, 38.5, 115.49, 154.2, 50.3, 100.6, 180.9, 43.1}), 0.01),
              ElementsAre("2 × 38.50 Hz",
                          "",
                          "3 × 38.50 Hz",
                          "",  // 4 × 38.5 is 154.0: 0.2 Hz off is beyond 4 × 0.01
                          "near 50 Hz mains",
                          "2 × 50.30 Hz; near 2 × 50 Hz mains",
                          "near 3 × 60 Hz mains",
                          ""));
}

TEST(PeakNames, TheToleranceGrowsWithTheResolutionAndTheOrder) {
  EXPECT_THAT(NamePeaks(At({40, 80.15}), 0.05), ElementsAre("", ""));
  EXPECT_THAT(NamePeaks(At({40, 80.15}), 0.1), ElementsAre("", "2 × 40.00 Hz"));
  EXPECT_THAT(NamePeaks(At({20, 200.4, 220.4}), 0.05), ElementsAre("", "10 × 20.00 Hz; near 4 × 50 Hz mains", ""));
}

TEST(PeakNames, NoPeaksNoNames) { EXPECT_TRUE(NamePeaks({}, 0.05).empty()); }

}  // namespace
