#include "analysis/BandLevelMeter.h"

#include <algorithm>
#include <cmath>

namespace {

// The Decimator keeps the bands up to 200 Hz (upper edge 224 Hz) flat and folds nothing
// back below this frequency.
constexpr double PassHz = 250;

}  // namespace

BandLevelMeter::BandLevelMeter(double InputRate, double IntervalSeconds)
    : Decimate(InputRate, DecimationFactorFor(InputRate, PassHz), PassHz),
      IntervalLength(IntervalSeconds) {
  const double Rate = Decimate.OutputRate();
  for (const ThirdOctaveBand& Band : HumBands()) {
    if (4 * Band.UpperHz > Rate) break;
    Filters.emplace_back(Band, Rate);
  }
  Seconds.Length = std::max(1.0, Rate);
  Intervals.Length = std::max(1.0, Rate * IntervalSeconds);
  for (Integrator* Each : {&Seconds, &Intervals}) Each->Sums.assign(BandCount(), 0.0);
  Totals.assign(BandCount(), 0.0);
  Decimate.Start();
}

void BandLevelMeter::Push(const float* Samples, size_t Count) {
  InputFrames += Count;
  Decimated.clear();
  Decimate.Push(Samples, Count, Decimated);
  IntegrateDecimated();
}

void BandLevelMeter::IntegrateDecimated() {
  // Cut at the ends of seconds and intervals, so that each value holds its own frames.
  size_t Done = 0;
  while (Done < Decimated.size()) {
    const size_t Take = std::min({Decimated.size() - Done, Seconds.Room(), Intervals.Room()});
    Integrate(Decimated.data() + Done, Take);
    Done += Take;
  }
}

void BandLevelMeter::Integrate(const float* Samples, size_t Count) {
  for (size_t Band = 0; Band < Filters.size(); ++Band) {
    const double Sum = Filters[Band].PushSumOfSquares(Samples, Count);
    Seconds.Sums[Band] += Sum;
    Intervals.Sums[Band] += Sum;
    Totals[Band] += Sum;
  }
  TotalFrames += Count;
  Seconds.Frames += Count;
  Intervals.Frames += Count;
  if (Seconds.Room() == 0) Seconds.Close(BandCount());
  if (Intervals.Room() == 0) Intervals.Close(BandCount());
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
  if (Intervals.Frames > 0) Intervals.Close(BandCount());
}

void BandLevelMeter::ScaleBands(const std::vector<double>& Gains) {
  const size_t Bands = BandCount();
  for (std::vector<float>* Values : {&Seconds.Values, &Intervals.Values})
    for (size_t I = 0; I < Values->size(); ++I)
      (*Values)[I] = static_cast<float>((*Values)[I] * Gains[I % Bands]);
  for (size_t Band = 0; Band < Totals.size(); ++Band) Totals[Band] *= Gains[Band];
}

std::vector<double> BandLevelMeter::TotalMeanSquares() const {
  std::vector<double> Result(BandCount(), 0.0);
  if (TotalFrames == 0) return Result;
  for (size_t Band = 0; Band < Result.size(); ++Band)
    Result[Band] = Totals[Band] / static_cast<double>(TotalFrames);
  return Result;
}

double BandLevelMeter::SecondsPushed() const {
  return static_cast<double>(InputFrames) /
         (Decimate.OutputRate() * static_cast<double>(Decimate.Factor()));
}
