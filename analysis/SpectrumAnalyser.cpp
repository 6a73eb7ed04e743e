#include "analysis/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace {

// A third of the samples the filter will give, so that five windows fit.
size_t WindowLength(const Decimator& Filter, double InputRate, double ExpectedSeconds) {
  const double Output =
      (ExpectedSeconds * InputRate - static_cast<double>(Filter.FilterLength() - 1)) /
      static_cast<double>(Filter.Factor());
  const double Longest = SpectrumAnalyser::MaxWindowSeconds * Filter.OutputRate();
  return static_cast<size_t>(std::max(1.0, std::floor(std::min(Output / 3, Longest))));
}

}  // namespace

SpectrumAnalyser::SpectrumAnalyser(double InputRate, double TopHz, double ExpectedSeconds)
    : Filter(InputRate, DecimationFactorFor(InputRate, TopHz), TopHz),
      Welch(Filter.OutputRate(), WindowLength(Filter, InputRate, ExpectedSeconds)) {}

void SpectrumAnalyser::Push(const float* Mono, size_t Count) {
  Decimated.clear();
  Filter.Push(Mono, Count, Decimated);
  Welch.Push(Decimated.data(), Decimated.size());
}
