// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Anti-alias low-pass filter and decimation by a whole factor, fed block by block.

#include <algorithm>
#include <cstddef>
#include <vector>

// A linear-phase FIR low-pass (Kaiser-windowed sinc, about 80 dB stop band) that keeps
// every Factor-th sample. Frequencies up to PassHz pass with a flat gain of 1; those that
// would fold back below PassHz are suppressed.
class Decimator {
 public:
  // Factor 1 passes the samples through unchanged.
  Decimator(double InputRate, size_t Factor, double PassHz);

  size_t Factor() const { return Step; }
  // Input samples that make one output sample (its delay is half of that).
  size_t FilterLength() const { return std::max<size_t>(1, Taps.size()); }
  double OutputRate() const { return OutputSampleRate; }

  // Filters Count input samples and appends the output samples to Out.
  void Push(const float* Input, size_t Count, std::vector<float>& Out);

  // Centre the output on the input: Start, before the first Push, puts half a filter of
  // silence in front, Finish, after the last one, half a filter behind (appending the last
  // output samples to Out). N input samples then give N / Factor output samples, output
  // sample k standing for input samples k * Factor and on, with no delay.
  void Start();
  void Finish(std::vector<float>& Out);

 private:
  size_t Step;
  double OutputSampleRate;
  std::vector<float> Taps;     // the filter, reversed for the dot product
  std::vector<float> History;  // input not yet consumed, starting at the next output's window
  size_t Skip = 0;             // input samples to drop before the next output's window
};

// The largest decimation factor that leaves at least four samples per period of TopHz.
size_t DecimationFactorFor(double InputRate, double TopHz);
