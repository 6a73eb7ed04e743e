// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The road from samples to a spectrum of the hum band: low-pass and decimation to a rate
// that suits the band, then Welch's averaged spectrum. Fed block by block, by a file
// reader or by a microphone.

#include <cstddef>

#include "analysis/Decimator.h"
#include "analysis/WelchSpectrum.h"

class SpectrumAnalyser {
 public:
  // TopHz: the highest frequency of interest. ExpectedSeconds: how long the recording is
  // (or will be); it sets the window length: 2 / (Windows + 1) of it (a third for five),
  // so that a recording gives Windows half-overlapping windows to average and the
  // resolution grows with its length (ten minutes resolve tones 0.1 Hz apart).
  // ResolutionHz, when above 0, asks for a window of its own length instead. Either way at
  // most the whole recording and at most MaxWindowSamples.
  // Filter comes before Welch: the window length depends on it.
  SpectrumAnalyser(double InputRate, double TopHz, double ExpectedSeconds, double ResolutionHz = 0,
                   size_t Windows = 5);

  // Bounds the memory of the transform to about 25 MB (262 s, 0.004 Hz, at the 2 kHz of
  // the default band).
  static constexpr size_t MaxWindowSamples = size_t{1} << 19;

  void Push(const float* Mono, size_t Count);

  PowerSpectrum Average() const { return Welch.Average(); }
  // Levels up to TopHz only (see WelchSpectrum::Live).
  PowerSpectrum Live(double TopHz = std::numeric_limits<double>::infinity()) const { return Welch.Live(TopHz); }
  double AnalysisRate() const { return Filter.OutputRate(); }
  size_t AnalysedSamples() const { return Welch.SamplesPushed(); }

 private:
  Decimator Filter;
  WelchSpectrum Welch;
  std::vector<float> Decimated;
};
