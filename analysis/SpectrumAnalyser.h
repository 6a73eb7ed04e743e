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
  // (or will be); it sets the window length: a third of it, at most MaxWindowSeconds, so
  // a recording gives at least five overlapping windows to average.
  // Filter comes before Welch: the window length depends on it.
  SpectrumAnalyser(double InputRate, double TopHz, double ExpectedSeconds);

  static constexpr double MaxWindowSeconds = 20;  // 0.05 Hz resolution

  void Push(const float* Mono, size_t Count);

  PowerSpectrum Average() const { return Welch.Average(); }
  PowerSpectrum Live() const { return Welch.Live(); }
  double AnalysisRate() const { return Filter.OutputRate(); }
  size_t AnalysedSamples() const { return Welch.SamplesPushed(); }

 private:
  Decimator Filter;
  WelchSpectrum Welch;
  std::vector<float> Decimated;
};
