// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/FastLevelRecord.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double StepDb = 0.25;
constexpr int8_t Missing = INT8_MIN;  // a tenth of a second without a sample

// The level exceeded Percent % of the time among Levels (sorted downwards at that place).
double Exceeded(std::vector<double> Levels, double Percent) {
  const size_t At = std::min(
      Levels.size() - 1, static_cast<size_t>(Percent / 100 * static_cast<double>(Levels.size())));
  std::nth_element(Levels.begin(), Levels.begin() + static_cast<std::ptrdiff_t>(At), Levels.end(),
                   std::greater<>());
  return Levels[At];
}

}  // namespace

void FastLevelRecord::Add(double MeanSquare, const WeightedSecond& Weighted) {
  for (size_t I = 0; I < FastSamplesPerSecond; ++I) {
    int8_t Step = Missing;
    if (I < Weighted.SampleCount) {
      const double Db = MeanSquare > 0 && Weighted.FastSamples[I] > 0
                            ? 10 * std::log10(Weighted.FastSamples[I] / MeanSquare)
                            : 0.0;
      Step = static_cast<int8_t>(std::clamp(std::lround(Db / StepDb), -127L, 127L));
    }
    Samples.push_back(Step);
  }
}

std::optional<FastSpread> FastLevelRecord::Spread(size_t Band, const std::vector<bool>& Chosen,
                                                  const std::vector<double>& SecondLevelDb) const {
  std::vector<double> Levels, Rates;
  std::optional<double> Previous;  // the last sample, while the chosen seconds run on
  const size_t Count = std::min({Seconds(), Chosen.size(), SecondLevelDb.size()});
  for (size_t Second = 0; Second < Count; ++Second) {
    if (!Chosen[Second]) {
      Previous.reset();
      continue;
    }
    const int8_t* Steps = &Samples[(Second * Bands + Band) * FastSamplesPerSecond];
    for (size_t I = 0; I < FastSamplesPerSecond; ++I) {
      if (Steps[I] == Missing) continue;
      const double Level = SecondLevelDb[Second] + Steps[I] * StepDb;
      if (Previous)
        Rates.push_back(std::abs(Level - *Previous) * static_cast<double>(FastSamplesPerSecond));
      Levels.push_back(Level);
      Previous = Level;
    }
  }
  if (Levels.empty()) return std::nullopt;
  return FastSpread{Exceeded(Levels, 10), Exceeded(Levels, 90),
                    Rates.empty() ? 0.0 : Exceeded(Rates, 10)};
}
