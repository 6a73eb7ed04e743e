// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/TimeWeighting.h"

#include <algorithm>
#include <cmath>

ExponentialAverage::ExponentialAverage(double TimeConstant, double SampleRate)
    : Gain(-std::expm1(-1 / (TimeConstant * SampleRate))) {}

TimeWeightedBand::TimeWeightedBand(double SampleRate) : Fast(FastSeconds, SampleRate), Slow(SlowSeconds, SampleRate) {}

void TimeWeightedBand::Seed(double MeanSquare) {
  Fast.Seed(MeanSquare);
  Slow.Seed(MeanSquare);
}

void TimeWeightedBand::Push(const double* Squares, size_t Count) {
  for (size_t I = 0; I < Count; ++I) {
    Current.FastMax = std::max(Current.FastMax, Fast.Push(Squares[I]));
    Current.SlowMax = std::max(Current.SlowMax, Slow.Push(Squares[I]));
  }
}

void TimeWeightedBand::SampleFast() {
  if (Current.SampleCount < Current.FastSamples.size())
    Current.FastSamples[Current.SampleCount++] = Fast.MeanSquare();
}

WeightedSecond TimeWeightedBand::TakeSecond() {
  const WeightedSecond Taken = Current;
  Current = {};
  return Taken;
}
