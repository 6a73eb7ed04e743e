#include "analysis/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace {

// The window for ResolutionHz, or a third of the samples the filter will give, so that
// five windows fit.
size_t WindowLength(const Decimator& Filter, double InputRate, double ExpectedSeconds,
                    double ResolutionHz) {
  const double Output =
      (ExpectedSeconds * InputRate - static_cast<double>(Filter.FilterLength() - 1)) /
      static_cast<double>(Filter.Factor());
  const double Wanted = ResolutionHz > 0 ? std::min(Filter.OutputRate() / ResolutionHz, Output)
                                         : Output / 3;
  const double Longest = static_cast<double>(SpectrumAnalyser::MaxWindowSamples);
  return static_cast<size_t>(std::max(1.0, std::floor(std::min(Wanted, Longest))));
}

}  // namespace

SpectrumAnalyser::SpectrumAnalyser(double InputRate, double TopHz, double ExpectedSeconds,
                                   double ResolutionHz)
    : Filter(InputRate, DecimationFactorFor(InputRate, TopHz), TopHz),
      Welch(Filter.OutputRate(), WindowLength(Filter, InputRate, ExpectedSeconds, ResolutionHz)) {}

void SpectrumAnalyser::Push(const float* Mono, size_t Count) {
  Decimated.clear();
  Filter.Push(Mono, Count, Decimated);
  Welch.Push(Decimated.data(), Decimated.size());
}
