// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The statistics of one band over the seconds a meter counts, kept so that the
// statistics of consecutive stretches of a recording can be joined and their memory stays
// the same for a recording of any length (about 30 kB a band):
// - Leq: the energy mean of the counted seconds' 1 s Leq.
// - Lmax (1 s): the largest 1 s Leq.
// - LZFmax, LZSmax (IEC 61672-1:2013, 3.9): the largest Fast and Slow time-weighted
//   level (TimeWeighting.h).
// - LN, the percentile levels (L10, L50, L90, L95): the Fast level exceeded N % of the
//   time, of the Fast level sampled ten times a second. The samples are counted in a
//   histogram of 0.05 dB bins from -320 to +40 dB re a mean square of 1; of the M samples
//   sorted downwards, LN is the one at position floor(N M / 100) (from 0), given as the
//   middle of its bin (within 0.025 dB).
// Mean squares are those of full scale 1, as everywhere in the meter.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/TimeWeighting.h"

class LevelStatistics {
 public:
  // One counted second: its mean square and what the Fast and Slow averages showed.
  void AddSecond(double MeanSquare, const WeightedSecond& Weighted);
  // Takes in the statistics of the stretch that follows this one.
  void Join(const LevelStatistics& Later);

  size_t Seconds() const { return SecondCount; }
  // The figures below are none while no second is counted.
  std::optional<double> LeqMeanSquare() const;
  std::optional<double> SecondMaxMeanSquare() const;
  std::optional<double> FastMaxMeanSquare() const;
  std::optional<double> SlowMaxMeanSquare() const;
  // Percent in (0, 100): the Fast mean square exceeded Percent % of the time.
  std::optional<double> FastExceededMeanSquare(double Percent) const;

 private:
  size_t SecondCount = 0;
  double SumOfMeanSquares = 0;
  double SecondMax = 0, FastMax = 0, SlowMax = 0;
  std::vector<uint32_t> FastHistogram;  // empty until the first sample
  uint64_t FastSampleCount = 0;
};
