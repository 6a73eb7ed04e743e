// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(Random, FixedSeedRepeatsTheSameCourseAcrossRandomize) {
  SetFixedRandomSeed(42);
  std::vector<double> First;
  for (int I = 0; I < 5; ++I) First.push_back(Random());
  Randomize();  // reseeds with the fixed seed
  for (int I = 0; I < 5; ++I) EXPECT_EQ(Random(), First[I]);
}

TEST(Random, StaysInRangeAndCoversIt) {
  SetFixedRandomSeed(7);
  std::set<int32_t> Seen;
  for (int I = 0; I < 2000; ++I) {
    const double X = Random();
    ASSERT_GE(X, 0.0);
    ASSERT_LT(X, 1.0);
    const int32_t N = RandomInt(16);
    ASSERT_GE(N, 0);
    ASSERT_LT(N, 16);
    Seen.insert(N);
  }
  EXPECT_EQ(Seen.size(), 16u);
  EXPECT_EQ(RandomInt(0), 0);
}
