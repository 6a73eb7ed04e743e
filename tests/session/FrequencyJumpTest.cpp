// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/FrequencyJump.h"

#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "support/Random.h"

namespace {

TEST(FrequencyJump, AddsRMinus8RoundedHalfToEvenAndNeverBelow1) {
  struct Case {
    double Frequency;
    int32_t R;
    double Expected;
  };
  const Case Cases[] = {{100, 0, 92},  {100, 15, 107}, {60.4, 8, 60}, {1.5, 8, 2},
                        {2.5, 8, 2},   {3.5, 8, 4},    {1.5, 0, 1},   {5, 3, 1},
                        {0, 15, 7},    {9, 0, 1},      {9.5, 0, 2}};
  for (const Case& C : Cases)
    EXPECT_EQ(JumpedFrequency(C.Frequency, C.R), C.Expected)
        << C.Frequency << " with r = " << C.R;
}

TEST(FrequencyJump, RandomJumpCoversAllSixteenStepsWithinTheBounds) {
  std::set<double> Seen;
  for (uint64_t Seed = 0; Seed < 400; ++Seed) {
    SetFixedRandomSeed(Seed);
    const double Next = RandomJump(100);
    EXPECT_EQ(Next, std::round(Next));
    EXPECT_GE(Next, 92);
    EXPECT_LE(Next, 107);
    Seen.insert(Next);
    EXPECT_GE(RandomJump(1.5), 1);
  }
  EXPECT_EQ(Seen.size(), 16u);
}

TEST(FrequencyJump, RandomJumpReseedsTheGenerator) {
  SetFixedRandomSeed(7);
  const double First = RandomJump(100);
  for (int I = 0; I < 5; ++I) RandomInt(1000);
  EXPECT_EQ(RandomJump(100), First);
}

}  // namespace
