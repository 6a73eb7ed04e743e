// SPDX-License-Identifier: GPL-3.0-or-later
// The axis of the plot widget: mapping, mended ranges, ticks and zoom bounds.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "widgets/PlotAxis.h"

namespace {

PlotAxis Axis(PlotScale Scale, double Min, double Max) {
  PlotAxis A;
  A.setRange(Scale, Min, Max);
  return A;
}

std::vector<double> Values(const std::vector<PlotTick>& Ticks, bool Major) {
  std::vector<double> Result;
  for (const PlotTick& T : Ticks)
    if (T.Major == Major) Result.push_back(T.Value);
  return Result;
}

void ExpectValues(const std::vector<double>& Actual, const std::vector<double>& Expected, const std::string& Name) {
  ASSERT_EQ(Actual.size(), Expected.size()) << Name;
  for (size_t I = 0; I < Expected.size(); ++I) EXPECT_NEAR(Actual[I], Expected[I], std::abs(Expected[I]) * 1e-9) << Name << " #" << I;
}

TEST(PlotAxisTest, MapsValuesToTheViewAndBack) {
  struct Case {
    PlotScale Scale;
    double Min, Max, Value, Unit;
  };
  const std::vector<Case> Cases = {
      {PlotScale::Linear, 0, 10, 2.5, 0.25},  {PlotScale::Linear, -5, 5, 0, 0.5},  {PlotScale::Linear, 0, 10, 15, 1.5},
      {PlotScale::Log, 10, 1000, 100, 0.5},   {PlotScale::Log, 10, 500, 10, 0},    {PlotScale::Log, 10, 500, 500, 1},
      {PlotScale::Log, 1, 100, 10, 0.5},      {PlotScale::Log, 10, 1000, 1, -0.5},
  };
  for (const Case& C : Cases) {
    const PlotAxis A = Axis(C.Scale, C.Min, C.Max);
    EXPECT_NEAR(A.toUnit(C.Value), C.Unit, 1e-12) << C.Min << ".." << C.Max << " at " << C.Value;
    EXPECT_NEAR(A.fromUnit(C.Unit), C.Value, C.Value * 1e-12 + 1e-12) << C.Min << ".." << C.Max << " at " << C.Unit;
  }
  const PlotAxis Log = Axis(PlotScale::Log, 10, 500);
  EXPECT_FALSE(Log.accepts(0));
  EXPECT_FALSE(Log.accepts(-1));
  EXPECT_FALSE(Log.accepts(NAN));
  EXPECT_TRUE(Log.accepts(1e-3));
  EXPECT_TRUE(Axis(PlotScale::Linear, 0, 1).accepts(-1));
}

TEST(PlotAxisTest, MendsRangesThatDoNotFitTheScale) {
  struct Case {
    PlotScale Scale;
    double Min, Max, HomeMin, HomeMax;
  };
  const std::vector<Case> Cases = {
      {PlotScale::Log, 0, 500, 0.5, 500},     {PlotScale::Log, -20, 100, 0.1, 100}, {PlotScale::Log, 500, 10, 10, 500},
      {PlotScale::Log, -5, -1, 1, 10},        {PlotScale::Log, 50, 50, 25, 100},    {PlotScale::Linear, 3, 3, 2.7, 3.3},
      {PlotScale::Linear, 0, 0, -1, 1},       {PlotScale::Linear, NAN, 4, 3.6, 4.4}, {PlotScale::Linear, NAN, NAN, -1, 1},
  };
  for (const Case& C : Cases) {
    const PlotAxis A = Axis(C.Scale, C.Min, C.Max);
    EXPECT_NEAR(A.homeMin(), C.HomeMin, 1e-12) << C.Min << ".." << C.Max;
    EXPECT_NEAR(A.homeMax(), C.HomeMax, 1e-12) << C.Min << ".." << C.Max;
    EXPECT_EQ(A.viewMin(), A.homeMin());
    EXPECT_EQ(A.viewMax(), A.homeMax());
  }
}

TEST(PlotAxisTest, TicksAtNiceValues) {
  struct Case {
    std::string Name;
    PlotScale Scale;
    double Min, Max, LengthPx, SpacingPx;
    std::vector<double> Majors, Minors;
  };
  const std::vector<Case> Cases = {
      {"linear steps of 2", PlotScale::Linear, 0, 10, 400, 80, {0, 2, 4, 6, 8, 10}, {}},
      {"linear halves around 0", PlotScale::Linear, -1, 1, 200, 40, {-1, -0.5, 0, 0.5, 1}, {}},
      {"linear off the grid", PlotScale::Linear, 13, 97, 300, 60, {20, 40, 60, 80}, {}},
      {"linear small counts", PlotScale::Linear, 0, 7, 350, 40, {0, 1, 2, 3, 4, 5, 6, 7}, {}},
      {"log spectrum band", PlotScale::Log, 10, 500, 700, 60, {10, 20, 50, 100, 200, 500},
       {30, 40, 60, 70, 80, 90, 300, 400}},
      {"log decades with digits", PlotScale::Log, 1, 1e4, 400, 60, {1, 10, 100, 1000, 1e4},
       {2, 3, 4, 5, 6, 7, 8, 9, 20, 30, 40, 50, 60, 70, 80, 90, 200, 300, 400, 500, 600, 700, 800, 900, 2000, 3000,
        4000, 5000, 6000, 7000, 8000, 9000}},
      {"log every second decade", PlotScale::Log, 1, 1e6, 300, 60, {1, 100, 1e4, 1e6}, {10, 1000, 1e5}},
      {"log below one", PlotScale::Log, 0.1, 2, 600, 60, {0.1, 0.2, 0.5, 1, 2}, {0.3, 0.4, 0.6, 0.7, 0.8, 0.9}},
      {"log zoomed into one tone", PlotScale::Log, 45, 55, 700, 60, {45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55}, {}},
      {"log zoomed, 1-2-5 still best", PlotScale::Log, 40, 180, 300, 60, {50, 100}, {40, 60, 70, 80, 90}},
  };
  for (const Case& C : Cases) {
    const std::vector<PlotTick> Ticks = Axis(C.Scale, C.Min, C.Max).ticks(C.LengthPx, C.SpacingPx);
    ExpectValues(Values(Ticks, true), C.Majors, C.Name + " majors");
    ExpectValues(Values(Ticks, false), C.Minors, C.Name + " minors");
    for (size_t I = 1; I < Ticks.size(); ++I) EXPECT_LT(Ticks[I - 1].Value, Ticks[I].Value) << C.Name;
  }
}

TEST(PlotAxisTest, TicksCarryTheDecimalsTheirLabelsNeed) {
  const std::vector<PlotTick> Halves = Axis(PlotScale::Linear, -1, 1).ticks(200, 40);
  ASSERT_EQ(Halves.size(), 5u);
  for (const PlotTick& T : Halves) EXPECT_EQ(T.Decimals, 1);
  EXPECT_FALSE(std::signbit(Halves[2].Value)) << "zero is never -0";
  for (const PlotTick& T : Axis(PlotScale::Log, 0.1, 2).ticks(600, 60))
    EXPECT_EQ(T.Decimals, T.Value < 1 ? 1 : 0) << T.Value;
  for (const PlotTick& T : Axis(PlotScale::Linear, 0, 1000).ticks(500, 60)) EXPECT_EQ(T.Decimals, 0) << T.Value;
}

TEST(PlotAxisTest, ZoomAndPanStayWithinTheHomeRange) {
  struct Case {
    std::string Name;
    PlotScale Scale;
    double Min, Max;
    double ViewMin, ViewMax;  // set before the step, 0 0 for the home range
    double Factor, Around, Pan;
    double ExpectedMin, ExpectedMax;
  };
  const double MinWidth = 100 * PlotAxis::MinZoomFraction;
  const std::vector<Case> Cases = {
      {"in around the middle", PlotScale::Linear, 0, 100, 0, 0, 0.5, 0.5, 0, 25, 75},
      {"in around the left edge", PlotScale::Linear, 0, 100, 0, 0, 0.5, 0, 0, 0, 50},
      {"out beyond home", PlotScale::Linear, 0, 100, 0, 0, 2, 0.3, 0, 0, 100},
      {"out near an edge shifts in", PlotScale::Linear, 0, 100, 0, 50, 1.5, 1, 0, 0, 75},
      {"in past the narrowest view", PlotScale::Linear, 0, 100, 0, 0, 1e-9, 0.5, 0, 50 - MinWidth / 2,
       50 + MinWidth / 2},
      {"log in around the middle", PlotScale::Log, 10, 1000, 0, 0, 0.5, 0.5, 0, std::pow(10, 1.5), std::pow(10, 2.5)},
      {"log out stays positive", PlotScale::Log, 10, 1000, 10, 20, 1000, 0, 0, 10, 1000},
      {"pan right stops at the end", PlotScale::Linear, 0, 100, 25, 75, 1, 0.5, 1, 50, 100},
      {"pan left stops at the start", PlotScale::Linear, 0, 100, 25, 75, 1, 0.5, -10, 0, 50},
      {"log pan keeps the ratio", PlotScale::Log, 10, 1000, 10, 100, 1, 0.5, 0.5, std::pow(10, 1.5), std::pow(10, 2.5)},
  };
  for (const Case& C : Cases) {
    PlotAxis A = Axis(C.Scale, C.Min, C.Max);
    if (C.ViewMax != 0) A.setView(C.ViewMin, C.ViewMax);
    A.zoom(C.Factor, C.Around);
    A.pan(C.Pan);
    EXPECT_NEAR(A.viewMin(), C.ExpectedMin, 1e-9 * C.Max) << C.Name;
    EXPECT_NEAR(A.viewMax(), C.ExpectedMax, 1e-9 * C.Max) << C.Name;
  }
  PlotAxis Home = Axis(PlotScale::Log, 10, 500);
  Home.zoom(0.5, 0.2);
  EXPECT_TRUE(Home.isZoomed());
  Home.zoom(100, 0.2);
  EXPECT_FALSE(Home.isZoomed()) << "zooming out to the home range ends exactly there";
}

TEST(PlotAxisTest, SetViewKeepsALogAxisPositive) {
  PlotAxis A = Axis(PlotScale::Log, 10, 500);
  A.setView(-10, 30);
  EXPECT_DOUBLE_EQ(A.viewMin(), 10);
  EXPECT_NEAR(A.viewMax(), 30, 1e-9);
  A.setView(0, 0);
  EXPECT_GT(A.viewMin(), 0);
  EXPECT_GE(A.viewMin(), 10);
  EXPECT_NEAR(std::log10(A.viewMax() / A.viewMin()), std::log10(50.0) * PlotAxis::MinZoomFraction, 1e-12);
  A.setView(80, 60);
  EXPECT_NEAR(A.viewMin(), 60, 1e-9);
  EXPECT_NEAR(A.viewMax(), 80, 1e-9);
}

}  // namespace
