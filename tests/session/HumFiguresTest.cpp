// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HumFigures.h"

#include <gtest/gtest.h>

namespace {

TEST(HumFigures, LevelIsThePeakOfTheSineInDecibels) {
  const std::pair<double, const char*> Cases[] = {
      {0.7, "\u22126.2 dBFS"}, {1, "\u22123.1 dBFS"},     {0.05, "\u221229.1 dBFS"},
      {0.01, "\u221243.1 dBFS"}, {0, "\u2212\u221E dBFS"}, {-0.1, "\u2212\u221E dBFS"}};
  for (const auto& [Volume, Text] : Cases) EXPECT_EQ(LevelText(Volume), Text) << Volume;
}

// Whole periods in whole samples: ten periods of 997.3 Hz take 442 samples and play
// 997.74 Hz; 60 Hz fits exactly.
TEST(HumFigures, LoopFrequencyIsPeriodsOverTheSamples) {
  EXPECT_DOUBLE_EQ(LoopFrequency(997.3, 442, 44100), 10 * 44100.0 / 442);
  EXPECT_TRUE(LoopFrequencyDiffers(997.3, LoopFrequency(997.3, 442, 44100)));
  EXPECT_DOUBLE_EQ(LoopFrequency(60, 7350, 44100), 60);
  EXPECT_FALSE(LoopFrequencyDiffers(60, LoopFrequency(60, 7350, 44100)));
  // 3 s of 47.3 Hz: 142 periods in 132393 samples.
  EXPECT_DOUBLE_EQ(LoopFrequency(47.3, 132393, 44100), 142 * 44100.0 / 132393);
  EXPECT_EQ(LoopFrequency(60, 0, 44100), 0);
  EXPECT_FALSE(LoopFrequencyDiffers(100, 100.0049));
  EXPECT_TRUE(LoopFrequencyDiffers(100, 99.994));
}

}  // namespace
