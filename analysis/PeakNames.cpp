// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/PeakNames.h"

#include <cmath>

#include "analysis/PeakReport.h"

namespace {

// The whole multiple, 2 to HighestNamedHarmonic, of Fundamental that Frequency lies on
// within Tolerance per order; 0 when none.
int HarmonicOrder(double Frequency, double Fundamental, double Tolerance) {
  if (!(Fundamental > 0) || Frequency <= Fundamental) return 0;
  const long Order = std::lround(Frequency / Fundamental);
  if (Order < 2 || Order > HighestNamedHarmonic) return 0;
  return std::abs(Frequency - static_cast<double>(Order) * Fundamental) <=
                 static_cast<double>(Order) * Tolerance
             ? static_cast<int>(Order)
             : 0;
}

std::string Times(int Order, const std::string& Of) {
  return Order == 1 ? Of : std::to_string(Order) + " × " + Of;
}

std::string MainsName(double Frequency) {
  for (const double Mains : MainsFrequenciesHz) {
    const long Order = std::lround(Frequency / Mains);
    if (Order < 1 || Order > HighestNamedHarmonic) continue;
    const double Line = static_cast<double>(Order) * Mains;
    if (std::abs(Frequency - Line) <= Line * MainsTolerance)
      return "near " + Times(static_cast<int>(Order), FixedPoint(Mains, 0) + " Hz") + " mains";
  }
  return "";
}

}  // namespace

std::vector<std::string> NamePeaks(const std::vector<SpectrumPeak>& Peaks, double ResolutionHz) {
  std::vector<std::string> Names;
  Names.reserve(Peaks.size());
  for (const SpectrumPeak& Peak : Peaks) {
    std::string Harmonic;
    double Lowest = Peak.FrequencyHz;
    for (const SpectrumPeak& Other : Peaks) {
      const int Order = HarmonicOrder(Peak.FrequencyHz, Other.FrequencyHz, ResolutionHz);
      if (Order > 0 && Other.FrequencyHz < Lowest) {
        Lowest = Other.FrequencyHz;
        Harmonic = Times(Order, FixedPoint(Other.FrequencyHz, 2) + " Hz");
      }
    }
    const std::string Mains = MainsName(Peak.FrequencyHz);
    Names.push_back(Harmonic.empty() || Mains.empty() ? Harmonic + Mains : Harmonic + "; " + Mains);
  }
  return Names;
}
