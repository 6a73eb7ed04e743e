// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace {

// The window for ResolutionHz, or 2 / (Windows + 1) of the samples the filter will give,
// so that Windows half-overlapping windows fit.
size_t WindowLength(const Decimator& Filter, double InputRate, double ExpectedSeconds,
                    double ResolutionHz, size_t Windows) {
  const double Output =
      (ExpectedSeconds * InputRate - static_cast<double>(Filter.FilterLength() - 1)) /
      static_cast<double>(Filter.Factor());
  const double Wanted = ResolutionHz > 0 ? std::min(Filter.OutputRate() / ResolutionHz, Output)
                                         : Output / (static_cast<double>(std::max<size_t>(Windows, 1) + 1) / 2);
  const double Longest = static_cast<double>(SpectrumAnalyser::MaxWindowSamples);
  return static_cast<size_t>(std::max(1.0, std::floor(std::min(Wanted, Longest))));
}

}  // namespace

SpectrumAnalyser::SpectrumAnalyser(double InputRate, double TopHz, double ExpectedSeconds,
                                   double ResolutionHz, size_t Windows)
    : Filter(InputRate, DecimationFactorFor(InputRate, TopHz), TopHz),
      Welch(Filter.OutputRate(), WindowLength(Filter, InputRate, ExpectedSeconds, ResolutionHz, Windows)) {}

void SpectrumAnalyser::Push(const float* Mono, size_t Count) {
  Decimated.clear();
  Filter.Push(Mono, Count, Decimated);
  Welch.Push(Decimated.data(), Decimated.size());
}
