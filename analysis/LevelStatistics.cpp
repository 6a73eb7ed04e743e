// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/LevelStatistics.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double LowestDb = -320;
constexpr double HighestDb = 40;
constexpr double BinDb = 0.05;
constexpr size_t BinCount = static_cast<size_t>((HighestDb - LowestDb) / BinDb);

size_t BinOf(double MeanSquare) {
  const double Db = MeanSquare > 0 ? 10 * std::log10(MeanSquare) : LowestDb;
  const double Bin = std::floor((Db - LowestDb) / BinDb);
  return static_cast<size_t>(std::clamp(Bin, 0.0, static_cast<double>(BinCount - 1)));
}

double MeanSquareOfBin(size_t Bin) {
  return std::pow(10.0, (LowestDb + (static_cast<double>(Bin) + 0.5) * BinDb) / 10);
}

}  // namespace

void LevelStatistics::AddSecond(double MeanSquare, const WeightedSecond& Weighted) {
  ++SecondCount;
  SumOfMeanSquares += MeanSquare;
  SecondMax = std::max(SecondMax, MeanSquare);
  FastMax = std::max(FastMax, Weighted.FastMax);
  SlowMax = std::max(SlowMax, Weighted.SlowMax);
  if (FastHistogram.empty()) FastHistogram.assign(BinCount, 0);
  for (size_t I = 0; I < Weighted.SampleCount; ++I) ++FastHistogram[BinOf(Weighted.FastSamples[I])];
  FastSampleCount += Weighted.SampleCount;
}

void LevelStatistics::Join(const LevelStatistics& Later) {
  SecondCount += Later.SecondCount;
  SumOfMeanSquares += Later.SumOfMeanSquares;
  SecondMax = std::max(SecondMax, Later.SecondMax);
  FastMax = std::max(FastMax, Later.FastMax);
  SlowMax = std::max(SlowMax, Later.SlowMax);
  if (Later.FastHistogram.empty()) return;
  if (FastHistogram.empty()) FastHistogram.assign(BinCount, 0);
  for (size_t Bin = 0; Bin < BinCount; ++Bin) FastHistogram[Bin] += Later.FastHistogram[Bin];
  FastSampleCount += Later.FastSampleCount;
}

std::optional<double> LevelStatistics::LeqMeanSquare() const {
  if (SecondCount == 0) return std::nullopt;
  return SumOfMeanSquares / static_cast<double>(SecondCount);
}

std::optional<double> LevelStatistics::SecondMaxMeanSquare() const {
  if (SecondCount == 0) return std::nullopt;
  return SecondMax;
}

std::optional<double> LevelStatistics::FastMaxMeanSquare() const {
  if (SecondCount == 0) return std::nullopt;
  return FastMax;
}

std::optional<double> LevelStatistics::SlowMaxMeanSquare() const {
  if (SecondCount == 0) return std::nullopt;
  return SlowMax;
}

std::optional<double> LevelStatistics::FastExceededMeanSquare(double Percent) const {
  if (FastSampleCount == 0) return std::nullopt;
  // The sample at Position counting from the top: Position samples lie above it.
  const auto Position = static_cast<uint64_t>(std::floor(Percent / 100 * static_cast<double>(FastSampleCount)));
  uint64_t Above = 0;
  for (size_t Bin = BinCount; Bin-- > 0;) {
    Above += FastHistogram[Bin];
    if (Above > Position) return MeanSquareOfBin(Bin);
  }
  return MeanSquareOfBin(0);
}
