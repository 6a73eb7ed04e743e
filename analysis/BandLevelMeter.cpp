// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/BandLevelMeter.h"

#include <algorithm>
#include <cmath>

namespace {

// The Decimator keeps the bands up to 200 Hz (upper edge 224 Hz) flat and folds nothing
// back below this frequency.
constexpr double PassHz = 250;

}  // namespace

BandLevelMeter::BandLevelMeter(double InputRate, const MeterSettings& Chosen)
    : Decimate(InputRate, DecimationFactorFor(InputRate, PassHz), PassHz),
      Settings(Chosen),
      BandStatistics(BandCount()),
      FastRecord(BandCount()),
      Overload(InputRate, Chosen.FullScale),
      CountedFrom(StatisticsStartSecond()) {
  const double Rate = Decimate.OutputRate();
  for (const ThirdOctaveBand& Band : HumBands()) {
    if (4 * Band.UpperHz > Rate) break;
    Filters.emplace_back(Band, Rate);
    Weighted.emplace_back(Rate);
  }
  Seconds.Length = std::max(1.0, Rate);
  Intervals.Length = std::max(1.0, Rate * Settings.IntervalSeconds);
  TenthLength = Seconds.Length / FastSamplesPerSecond;
  for (Integrator* Each : {&Seconds, &Intervals}) Each->Sums.assign(BandCount(), 0.0);
  Decimate.Start();
}

size_t BandLevelMeter::StatisticsStartSecond() {
  return static_cast<size_t>(std::ceil(FilterSettlingSeconds()));
}

void BandLevelMeter::Push(const float* Samples, size_t Count) {
  InputFrames += Count;
  Overload.Push(Samples, Count);
  Decimated.clear();
  Decimate.Push(Samples, Count, Decimated);
  IntegrateDecimated();
}

void BandLevelMeter::IntegrateDecimated() {
  // The decimator's last output may reach a fraction of a frame past the input's end;
  // that is filter tail, not sound.
  const size_t Whole = InputFrames / Decimate.Factor();
  const size_t Usable = std::min(Decimated.size(), Whole - std::min(Whole, DecimatedFrames));
  // Cut at the ends of seconds, intervals and tenths, so that each value holds its own
  // frames and the Fast level is sampled where a tenth ends.
  size_t Done = 0;
  while (Done < Usable) {
    const size_t Take = std::min({Usable - Done, Seconds.Room(), Intervals.Room(), TenthRoom()});
    Integrate(Decimated.data() + Done, Take);
    Done += Take;
  }
}

size_t BandLevelMeter::TenthRoom() const {
  return static_cast<size_t>(std::llround(static_cast<double>(TenthsSampled + 1) * TenthLength)) - DecimatedFrames;
}

void BandLevelMeter::Integrate(const float* Samples, size_t Count) {
  if (Seconds.Frames == 0 && Seconds.Closed == CountedFrom && Seconds.Closed > 0) {
    // The statistics start (or start again): the averages start settled, from the second before.
    const float* Before = &Seconds.Values[(Seconds.Closed - 1) * BandCount()];
    for (size_t Band = 0; Band < Weighted.size(); ++Band) Weighted[Band].Seed(Before[Band]);
  }
  Squares.resize(Count);
  for (size_t Band = 0; Band < Filters.size(); ++Band) {
    Filters[Band].PushSquares(Samples, Count, Squares.data());
    if (const double Gain = BandGain(Band); Gain != 1)
      for (double& Square : Squares) Square *= Gain;
    double Sum = 0;
    for (const double Square : Squares) Sum += Square;
    Seconds.Sums[Band] += Sum;
    Intervals.Sums[Band] += Sum;
    Weighted[Band].Push(Squares.data(), Count);
  }
  DecimatedFrames += Count;
  Seconds.Frames += Count;
  Intervals.Frames += Count;
  if (TenthRoom() == 0) {
    for (TimeWeightedBand& Band : Weighted) Band.SampleFast();
    ++TenthsSampled;
  }
  if (Seconds.Room() == 0) CloseSecond();
  if (Intervals.Room() == 0) CloseInterval();
}

void BandLevelMeter::StreamIntervals(IntervalSink Sink) { Streamed = std::move(Sink); }

void BandLevelMeter::CloseInterval() {
  Intervals.Close(BandCount());
  if (!Streamed) return;
  Streamed(*this, Intervals.Closed - 1, Intervals.Values.data());
  Intervals.Values.clear();
}

void BandLevelMeter::CloseSecond() {
  const size_t Second = Seconds.Closed;
  Seconds.Close(BandCount());
  const bool LeftOut = !Settings.KeepOverloaded && Overload.Overloaded(Second);
  // The filters ring after an overload as after a start: the statistics start again.
  if (LeftOut) CountedFrom = Second + 1 + StatisticsStartSecond();
  const bool Counted = Second >= CountedFrom;
  CountedSeconds.push_back(Counted);
  const float* MeanSquares = &Seconds.Values[Second * BandCount()];
  for (size_t Band = 0; Band < BandCount(); ++Band) {
    const WeightedSecond Shown = Band < Weighted.size() ? Weighted[Band].TakeSecond() : WeightedSecond{};
    if (Counted && Band < Weighted.size()) BandStatistics[Band].AddSecond(MeanSquares[Band], Shown);
    FastRecord.Add(MeanSquares[Band], Shown);
  }
}

size_t BandLevelMeter::Integrator::Room() const {
  return static_cast<size_t>(std::llround(static_cast<double>(Closed + 1) * Length)) - First - Frames;
}

void BandLevelMeter::Integrator::Close(size_t BandCount) {
  for (size_t Band = 0; Band < BandCount; ++Band)
    Values.push_back(static_cast<float>(Sums[Band] / static_cast<double>(Frames)));
  Sums.assign(BandCount, 0.0);
  First += Frames;
  Frames = 0;
  ++Closed;
}

void BandLevelMeter::Finish() {
  Decimated.clear();
  Decimate.Finish(Decimated);
  IntegrateDecimated();
  if (Intervals.Frames > 0) CloseInterval();
}

double BandLevelMeter::SecondsPushed() const { return static_cast<double>(InputFrames) / InputRate(); }
