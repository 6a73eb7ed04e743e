// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exponential time weighting after IEC 61672-1:2013 (5.8): the squared band signal
// averaged with the time constant Fast (125 ms) or Slow (1 s). In continuous time
// dy/dt = (x^2 - y) / Tau; sampled at the analysis rate fs, y[n] = y[n-1] + g (x[n]^2 -
// y[n-1]) with g = 1 - exp(-1 / (Tau fs)), which decays exactly as the continuous one
// does between samples. The time-weighted level of a band is that of y (no frequency
// weighting beyond the band's filter: the Z of LZF and LZS).

#include <array>
#include <cstddef>

inline constexpr double FastSeconds = 0.125;
inline constexpr double SlowSeconds = 1;

// How often the Fast level is sampled for the percentile levels: at the end of every
// tenth of a second, ten times a second.
inline constexpr size_t FastSamplesPerSecond = 10;

class ExponentialAverage {
 public:
  // TimeConstant in seconds, SampleRate in Hz (both above 0).
  ExponentialAverage(double TimeConstant, double SampleRate);

  // Sets the average, a mean square (of full scale 1).
  void Seed(double MeanSquare) { Value = MeanSquare; }
  // Takes in one squared sample and answers the new average.
  double Push(double Square) { return Value += Gain * (Square - Value); }
  double MeanSquare() const { return Value; }

 private:
  double Gain;
  double Value = 0;
};

// What the Fast and Slow averages of a band showed during one second.
struct WeightedSecond {
  double FastMax = 0;  // the largest Fast mean square
  double SlowMax = 0;  // the largest Slow mean square
  std::array<double, FastSamplesPerSecond> FastSamples{};  // at the end of each tenth
  size_t SampleCount = 0;  // of FastSamples taken (fewer in a second cut short)
};

// The Fast and Slow averages of one band, with what they showed in the current second.
class TimeWeightedBand {
 public:
  explicit TimeWeightedBand(double SampleRate);

  // Starts both averages at MeanSquare (a settled mean square of the band).
  void Seed(double MeanSquare);
  void Push(const double* Squares, size_t Count);
  // Samples the Fast average into the current second (at the end of a tenth).
  void SampleFast();
  // What the current second showed; the next second starts empty.
  WeightedSecond TakeSecond();

 private:
  ExponentialAverage Fast, Slow;
  WeightedSecond Current;
};
