#include "app/StimulationCount.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(StimulationCount, TickTotalIsTheTimeInIntervalsRoundedHalfToEven) {
  struct Case {
    double Seconds;
    int32_t Expected;
  };
  const Case Cases[] = {{60, 6000},   {0.5, 50},       {1, 100},
                        {0.004, 0},   {0.015, 2},      {0.025, 2},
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

}  // namespace
