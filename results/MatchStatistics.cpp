#include "results/MatchStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Within OctaveTolerance of Target; a relative slack keeps exact boundaries inside.
bool IsNear(double Frequency, double Target) {
  return std::fabs(Frequency - Target) <= Target * OctaveTolerance * (1 + 1e-12);
}

// The quantile at P of sorted Values by linear interpolation between the neighbours.
double Quantile(const std::vector<double>& Sorted, double P) {
  const double Position = P * static_cast<double>(Sorted.size() - 1);
  const size_t Below = static_cast<size_t>(std::floor(Position));
  const size_t Above = std::min(Below + 1, Sorted.size() - 1);
  return Sorted[Below] + (Position - static_cast<double>(Below)) * (Sorted[Above] - Sorted[Below]);
}

}  // namespace

double MedianOf(std::vector<double>& Values) {
  if (Values.empty()) return NaN;
  std::sort(Values.begin(), Values.end());
  const size_t Half = Values.size() / 2;
  return Values.size() % 2 == 1 ? Values[Half] : (Values[Half - 1] + Values[Half]) / 2;
}

OctaveClass ClassifyOctave(double Frequency, double Median) {
  if (IsNear(Frequency, Median)) return OctaveClass::InOctave;
  if (IsNear(Frequency, 2 * Median)) return OctaveClass::OctaveUp;
  if (IsNear(Frequency, Median / 2)) return OctaveClass::OctaveDown;
  return OctaveClass::Other;
}

double FoldIntoOctaveOf(double Frequency, double Median) {
  if (!(Frequency > 0) || !(Median > 0)) return NaN;
  const double Octaves = std::floor(std::log2(Frequency / Median) + 0.5);
  double Folded = std::ldexp(Frequency, -static_cast<int>(Octaves));
  // Rounding of the logarithm at the upper bound.
  if (Folded >= Median * std::sqrt(2.0)) Folded /= 2;
  if (Folded < Median / std::sqrt(2.0)) Folded *= 2;
  return Folded;
}

MatchStatistics ComputeStatistics(std::vector<double> Frequencies) {
  MatchStatistics Result;
  Result.Count = static_cast<int>(Frequencies.size());
  Result.Mean = Result.Median = Result.StandardDeviation = Result.Min = Result.Max =
      Result.InterquartileRange = Result.Octave.FoldedMedian = Result.Octave.InOctaveLowerQuartile =
          Result.Octave.InOctaveUpperQuartile = NaN;
  if (Frequencies.empty()) return Result;

  std::sort(Frequencies.begin(), Frequencies.end());
  long double Sum = 0;
  for (double F : Frequencies) Sum += F;
  const long double Mean = Sum / Frequencies.size();
  long double Squares = 0;
  for (double F : Frequencies) Squares += (F - Mean) * (F - Mean);
  Result.Mean = static_cast<double>(Mean);
  Result.StandardDeviation =
      Frequencies.size() > 1 ? static_cast<double>(std::sqrt(Squares / (Frequencies.size() - 1)))
                             : 0;
  Result.Median = MedianOf(Frequencies);
  Result.Min = Frequencies.front();
  Result.Max = Frequencies.back();
  Result.InterquartileRange = Quantile(Frequencies, 0.75) - Quantile(Frequencies, 0.25);

  std::vector<double> Folded, InOctave;
  Folded.reserve(Frequencies.size());
  for (double F : Frequencies) {
    switch (ClassifyOctave(F, Result.Median)) {
      case OctaveClass::InOctave: ++Result.Octave.InOctave, InOctave.push_back(F); break;
      case OctaveClass::OctaveUp: ++Result.Octave.OctaveUp; break;
      case OctaveClass::OctaveDown: ++Result.Octave.OctaveDown; break;
      case OctaveClass::Other: ++Result.Octave.Other; break;
    }
    Folded.push_back(FoldIntoOctaveOf(F, Result.Median));
  }
  Result.Octave.FoldedMedian = MedianOf(Folded);
  // Sorted, as Frequencies is; empty where the median of an even count lies between two
  // distant matches.
  if (!InOctave.empty()) {
    Result.Octave.InOctaveLowerQuartile = Quantile(InOctave, 0.25);
    Result.Octave.InOctaveUpperQuartile = Quantile(InOctave, 0.75);
  }
  return Result;
}

OctaveCheckSummary SummarizeOctaveChecks(const std::vector<OctaveCheck>& Checks) {
  OctaveCheckSummary Summary;
  for (const OctaveCheck& Check : Checks) {
    ++Summary.Checks;
    switch (ChoiceOf(Check)) {
      case OctaveCheckChoice::Middle: ++Summary.Middle; break;
      case OctaveCheckChoice::Higher: ++Summary.Higher; break;
      case OctaveCheckChoice::Lower: ++Summary.Lower; break;
      case OctaveCheckChoice::None: ++Summary.None; break;
    }
  }
  return Summary;
}
