// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/PlotAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The smallest step of 1, 2 or 5 times a power of ten that is at least Raw.
double NiceStep(double Raw) {
  const double Power = std::pow(10.0, std::floor(std::log10(Raw)));
  for (double Digit : {1.0, 2.0, 5.0})
    if (Digit * Power >= Raw * (1 - 1e-9)) return Digit * Power;
  return 10 * Power;
}

// Digits after the point that a multiple of Step needs.
int DecimalsFor(double Step) {
  return std::max(0, static_cast<int>(-std::floor(std::log10(Step) + 1e-9)));
}

int CountMajors(const std::vector<PlotTick>& Ticks) {
  return static_cast<int>(std::count_if(Ticks.begin(), Ticks.end(), [](const PlotTick& T) { return T.Major; }));
}

// Multiples of Step from Min to Max, all major.
std::vector<PlotTick> LinearTicks(double Min, double Max, double Step) {
  std::vector<PlotTick> Ticks;
  if (!(Step > 0) || !std::isfinite(Step)) return Ticks;
  const int Decimals = DecimalsFor(Step);
  const double First = std::ceil(Min / Step - 1e-9), Last = std::floor(Max / Step + 1e-9);
  if (Last - First > 1000) return Ticks;  // a step far too small for the range: no ticks
  for (double K = First; K <= Last; ++K) {
    const double Value = K == 0 ? 0.0 : K * Step;  // never "-0"
    Ticks.push_back({Value, true, Decimals});
  }
  return Ticks;
}

// Digit times a power of ten for every power whose products fall into Min..Max (log axis).
void AddLogTicks(std::vector<PlotTick>& Ticks, double Min, double Max, std::initializer_list<int> Digits,
                 bool Major, int DecadeStride = 1) {
  const int FirstDecade = static_cast<int>(std::floor(std::log10(Min))) - 1;
  const int LastDecade = static_cast<int>(std::ceil(std::log10(Max)));
  for (int Decade = FirstDecade; Decade <= LastDecade; ++Decade) {
    if (Decade % DecadeStride != 0) continue;
    for (int Digit : Digits) {
      const double Value = Digit * std::pow(10.0, Decade);
      if (Value >= Min * (1 - 1e-9) && Value <= Max * (1 + 1e-9)) Ticks.push_back({Value, Major, std::max(0, -Decade)});
    }
  }
}

}  // namespace

void PlotAxis::setRange(PlotScale NewScale, double Min, double Max) {
  Scale = NewScale;
  if (!std::isfinite(Min) && !std::isfinite(Max)) Min = Max = 0;
  if (!std::isfinite(Min)) Min = Max;
  if (!std::isfinite(Max)) Max = Min;
  if (Min > Max) std::swap(Min, Max);
  if (Scale == PlotScale::Log) {
    if (Max <= 0) Min = 1, Max = 10;
    if (Min <= 0) Min = Max / 1000;
    if (Min == Max) Min /= 2, Max *= 2;
  } else if (Min == Max) {
    const double Margin = Min == 0 ? 1 : std::abs(Min) * 0.1;
    Min -= Margin, Max += Margin;
  }
  HomeMin = ViewMin = Min;
  HomeMax = ViewMax = Max;
}

bool PlotAxis::accepts(double Value) const {
  return std::isfinite(Value) && (Scale == PlotScale::Linear || Value > 0);
}

double PlotAxis::toScale(double Value) const {
  if (Scale == PlotScale::Linear) return Value;
  return Value > 0 ? std::log10(Value) : std::numeric_limits<double>::quiet_NaN();
}

double PlotAxis::fromScale(double Scaled) const {
  return Scale == PlotScale::Linear ? Scaled : std::pow(10.0, Scaled);
}

double PlotAxis::toUnit(double Value) const {
  const double Low = toScale(ViewMin);
  return (toScale(Value) - Low) / (toScale(ViewMax) - Low);
}

double PlotAxis::fromUnit(double Unit) const {
  const double Low = toScale(ViewMin);
  return fromScale(Low + Unit * (toScale(ViewMax) - Low));
}

void PlotAxis::zoom(double Factor, double Around) {
  if (!(Factor > 0) || !std::isfinite(Factor)) return;
  Around = std::clamp(Around, 0.0, 1.0);
  const double Low = toScale(ViewMin), High = toScale(ViewMax);
  const double Fixed = Low + Around * (High - Low);
  setScaledView(Fixed - (Fixed - Low) * Factor, Fixed + (High - Fixed) * Factor);
}

void PlotAxis::setView(double Min, double Max) {
  if (Scale == PlotScale::Log) Min = std::max(Min, HomeMin), Max = std::max(Max, HomeMin);
  if (!accepts(Min) || !accepts(Max)) return;
  setScaledView(toScale(std::min(Min, Max)), toScale(std::max(Min, Max)));
}

void PlotAxis::pan(double Units) {
  if (!std::isfinite(Units)) return;
  const double Low = toScale(ViewMin), High = toScale(ViewMax), Shift = Units * (High - Low);
  setScaledView(Low + Shift, High + Shift);
}

// Keeps Low..High inside the home range and no narrower than the smallest view, then
// stores it; the home ends are stored exactly, so a view that reaches them is not zoomed.
void PlotAxis::setScaledView(double Low, double High) {
  const double HomeLow = toScale(HomeMin), HomeHigh = toScale(HomeMax);
  const double HomeWidth = HomeHigh - HomeLow, MinWidth = HomeWidth * MinZoomFraction;
  if (High - Low < MinWidth) {
    const double Middle = (Low + High) / 2;
    Low = Middle - MinWidth / 2, High = Middle + MinWidth / 2;
  }
  if (High - Low >= HomeWidth) Low = HomeLow, High = HomeHigh;
  if (Low < HomeLow) High += HomeLow - Low, Low = HomeLow;
  if (High > HomeHigh) Low -= High - HomeHigh, High = HomeHigh;
  ViewMin = Low <= HomeLow ? HomeMin : fromScale(Low);
  ViewMax = High >= HomeHigh ? HomeMax : fromScale(High);
}

std::vector<PlotTick> PlotAxis::ticks(double LengthPx, double MinSpacingPx) const {
  if (!(LengthPx > 0) || !(MinSpacingPx > 0)) return {};
  if (Scale == PlotScale::Linear) {
    const double Count = std::max(1.0, std::floor(LengthPx / MinSpacingPx));
    const double Step = NiceStep((ViewMax - ViewMin) / Count);
    return LinearTicks(ViewMin, ViewMax, WholeNumbers ? std::max(Step, 1.0) : Step);
  }
  const double Decades = std::log10(ViewMax / ViewMin), PxPerDecade = LengthPx / Decades;
  std::vector<PlotTick> Ticks;
  if (PxPerDecade * std::log10(2.0) >= MinSpacingPx) {
    AddLogTicks(Ticks, ViewMin, ViewMax, {1, 2, 5}, true);
    AddLogTicks(Ticks, ViewMin, ViewMax, {3, 4, 6, 7, 8, 9}, false);
  } else if (PxPerDecade >= MinSpacingPx) {
    AddLogTicks(Ticks, ViewMin, ViewMax, {1}, true);
    // Minor digits only where 9 and 10 stay a few pixels apart.
    if (PxPerDecade * std::log10(10.0 / 9.0) >= 3) AddLogTicks(Ticks, ViewMin, ViewMax, {2, 3, 4, 5, 6, 7, 8, 9}, false);
  } else {
    const int Stride = static_cast<int>(std::ceil(MinSpacingPx / PxPerDecade));
    AddLogTicks(Ticks, ViewMin, ViewMax, {1}, true, Stride);
    if (Stride > 1 && PxPerDecade >= 3) AddLogTicks(Ticks, ViewMin, ViewMax, {1}, false);
  }
  // Majors first among equal values, so the stride case keeps its labelled decades.
  std::sort(Ticks.begin(), Ticks.end(), [](const PlotTick& A, const PlotTick& B) {
    return A.Value < B.Value || (A.Value == B.Value && A.Major && !B.Major);
  });
  Ticks.erase(std::unique(Ticks.begin(), Ticks.end(),
                          [](const PlotTick& A, const PlotTick& B) { return A.Value == B.Value; }),
              Ticks.end());
  if (CountMajors(Ticks) >= 3) return Ticks;
  // A narrow view: even steps, as wide as the labels need where the axis is most compressed
  // (at its top end, where a unit takes the fewest pixels).
  const double PxPerUnitAtTop = LengthPx / (ViewMax * std::log(10.0) * Decades);
  std::vector<PlotTick> Even = LinearTicks(ViewMin, ViewMax, NiceStep(MinSpacingPx / PxPerUnitAtTop));
  return CountMajors(Even) > CountMajors(Ticks) ? Even : Ticks;
}
