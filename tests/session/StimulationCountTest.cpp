// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/StimulationCount.h"

#include <chrono>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// In extended precision: the double nearest 0.015 lies below it and gives 1 tick, the one
// nearest 0.025 lies above and gives 3 (double arithmetic rounds both quotients to x.5).
TEST(StimulationCount, TickTotalIsTheTimeInIntervalsRoundedHalfToEven) {
  struct Case {
    double Seconds;
    int32_t Expected;
  };
  const Case Cases[] = {{60, 6000},   {0.5, 50},       {1, 100},
                        {0.004, 0},   {0.015, 1},      {0.025, 3},
                        {0.005, 1},   {0.125, 12},     {0.135, 14},
                        {0, 0},       {-3, 0},         {NAN, 0},
                        {1e300, std::numeric_limits<int32_t>::max()}};
  for (const Case& C : Cases)
    EXPECT_EQ(TickTotalFor(C.Seconds, 10), C.Expected) << C.Seconds << " s";
}

TEST(StimulationCount, PercentRoundsHalfToEvenAndSurvivesATotalOf0) {
  struct Case {
    int32_t Ticks;
    int32_t Total;
    int32_t Expected;
  };
  const Case Cases[] = {{3000, 6000, 50}, {1, 6000, 0},   {6000, 6000, 100}, {1, 8, 12},
                        {3, 8, 38},       {1, 200, 0},    {3, 200, 2},       {1, 0, 100}};
  for (const Case& C : Cases)
    EXPECT_EQ(TickPercent(C.Ticks, C.Total), C.Expected) << C.Ticks << "/" << C.Total;
}

TEST(StimulationCount, TicksInAreTheWholeIntervalsPassed) {
  using std::chrono::milliseconds;
  using std::chrono::microseconds;
  EXPECT_EQ(TicksIn(milliseconds(0), 10), 0);
  EXPECT_EQ(TicksIn(microseconds(9999), 10), 0);
  EXPECT_EQ(TicksIn(milliseconds(10), 10), 1);
  EXPECT_EQ(TicksIn(milliseconds(60000), 10), 6000);
  EXPECT_EQ(TicksIn(milliseconds(-5), 10), 0);
  EXPECT_EQ(TicksIn(std::chrono::hours(24 * 366), 10), 2147483647);
}

}  // namespace
