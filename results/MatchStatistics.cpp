// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/MatchStatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Within OctaveTolerance of Target; a relative slack keeps exact boundaries inside.
bool IsNear(double Frequency, double Target) {
  return std::fabs(Frequency - Target) <= Target * OctaveTolerance * (1 + 1e-12);
}

// The least and the greatest of Values (not empty), four apart at a time so that the
// comparisons need not wait for each other.
std::pair<double, double> RangeOf(const std::vector<double>& Values) {
  constexpr size_t Lanes = 4;
  std::array<double, Lanes> Least, Greatest;
  Least.fill(Values.front());
  Greatest.fill(Values.front());
  size_t I = 0;
  for (; I + Lanes <= Values.size(); I += Lanes)
    for (size_t Lane = 0; Lane < Lanes; ++Lane) {
      Least[Lane] = std::min(Least[Lane], Values[I + Lane]);
      Greatest[Lane] = std::max(Greatest[Lane], Values[I + Lane]);
    }
  for (; I < Values.size(); ++I) Least[0] = std::min(Least[0], Values[I]), Greatest[0] = std::max(Greatest[0], Values[I]);
  return {*std::min_element(Least.begin(), Least.end()), *std::max_element(Greatest.begin(), Greatest.end())};
}

// Values counted into buckets of equal width between the least and the greatest value,
// so that the values at given ranks (0 for the least) as if they were sorted are found
// without sorting: a pass gathers the values of the buckets the ranks fall in, and only
// these few are put in order. The values are those std::nth_element would give (the
// bucket of a value never decreases as the value grows). Values must outlive the finder.
class RankFinder {
 public:
  RankFinder(const std::vector<double>& Values, std::pair<double, double> Range) : Values(Values) {
    // About sixteen values a bucket: few enough buckets to stay in the cache, few enough
    // values in the gathered ones to sort them at once.
    constexpr size_t MostBuckets = size_t{1} << 16, ValuesPerBucket = 16;
    const double Width = Range.second - Range.first;
    Low = Range.first;
    Buckets = std::isfinite(Width) && Width > 0
                  ? std::clamp(Values.size() / ValuesPerBucket, size_t{1}, MostBuckets)
                  : 1;
    Scale = Buckets > 1 ? static_cast<double>(Buckets) / Width : 0;
    Starts.assign(Buckets + 1, 0);
    for (const double Value : Values) ++Starts[BucketOf(Value) + 1];
    for (size_t B = 0; B < Buckets; ++B) Starts[B + 1] += Starts[B];
  }

  std::vector<double> ValuesAt(const std::vector<size_t>& Ranks) const {
    std::vector<int> Slot(Buckets, -1);  // where the gathered values of a bucket go
    std::vector<std::vector<double>> Gathered;
    for (const size_t Rank : Ranks) {
      int& S = Slot[BucketOfRank(Rank)];
      if (S < 0) S = static_cast<int>(Gathered.size()), Gathered.emplace_back();
    }
    for (const double Value : Values)
      if (const int S = Slot[BucketOf(Value)]; S >= 0) Gathered[static_cast<size_t>(S)].push_back(Value);
    for (std::vector<double>& Bucket : Gathered) std::sort(Bucket.begin(), Bucket.end());
    std::vector<double> Result;
    Result.reserve(Ranks.size());
    for (const size_t Rank : Ranks) {
      const size_t B = BucketOfRank(Rank);
      Result.push_back(Gathered[static_cast<size_t>(Slot[B])][Rank - Starts[B]]);
    }
    return Result;
  }

 private:
  size_t BucketOf(double Value) const {
    const double Offset = (Value - Low) * Scale;
    // Clamped before the conversion: a range too narrow for its scale gives infinities.
    // Converted as a signed number, which the processor does in one step.
    return Offset >= 0 ? static_cast<size_t>(static_cast<int64_t>(std::min(Offset, static_cast<double>(Buckets - 1))))
                       : size_t{0};
  }
  size_t BucketOfRank(size_t Rank) const {
    return static_cast<size_t>(std::upper_bound(Starts.begin(), Starts.end(), Rank) - Starts.begin()) - 1;
  }

  const std::vector<double>& Values;
  double Low = 0, Scale = 0;
  size_t Buckets = 1;
  std::vector<size_t> Starts;  // Starts[b + 1]: the values in buckets up to b
};

// The ranks whose values give the quantile at P of Count values sorted from rank First
// on, by linear interpolation between the neighbours, as spreadsheets do; and the
// quantile from those values.
struct QuantileRanks {
  QuantileRanks(size_t First, size_t Count, double P)
      : Position(P * static_cast<double>(Count - 1)),
        Below(First + static_cast<size_t>(std::floor(Position))),
        Above(std::min(Below + 1, First + Count - 1)) {}
  double From(double Low, double High) const {
    return Below == Above ? Low : Low + (Position - std::floor(Position)) * (High - Low);
  }
  double Position;
  size_t Below, Above;
};

// The median of Count values from rank First on: the mean of the two middle values for an
// even count.
struct MedianRanks {
  MedianRanks(size_t First, size_t Count)
      : Lower(First + (Count - 1) / 2), Upper(First + Count / 2) {}
  double From(double Low, double High) const { return Lower == Upper ? High : (Low + High) / 2; }
  size_t Lower, Upper;
};

}  // namespace

double MedianOf(const std::vector<double>& Values) {
  if (Values.empty()) return NaN;
  const MedianRanks Middle(0, Values.size());
  const std::vector<double> At = RankFinder(Values, RangeOf(Values)).ValuesAt({Middle.Lower, Middle.Upper});
  return Middle.From(At[0], At[1]);
}

OctaveClass ClassifyOctave(double Frequency, double Median) {
  if (IsNear(Frequency, Median)) return OctaveClass::InOctave;
  if (IsNear(Frequency, 2 * Median)) return OctaveClass::OctaveUp;
  if (IsNear(Frequency, Median / 2)) return OctaveClass::OctaveDown;
  return OctaveClass::Other;
}

double FoldIntoOctaveOf(double Frequency, double Median) {
  if (!(Frequency > 0) || !(Median > 0)) return NaN;
  if (Frequency >= Median / std::sqrt(2.0) && Frequency < Median * std::sqrt(2.0)) return Frequency;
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

  long double Sum = 0;
  for (double F : Frequencies) Sum += F;
  const long double Mean = Sum / Frequencies.size();
  long double Squares = 0;
  for (double F : Frequencies) Squares += (F - Mean) * (F - Mean);
  Result.Mean = static_cast<double>(Mean);
  Result.StandardDeviation =
      Frequencies.size() > 1 ? static_cast<double>(std::sqrt(Squares / (Frequencies.size() - 1)))
                             : 0;
  std::tie(Result.Min, Result.Max) = RangeOf(Frequencies);
  const size_t Count = Frequencies.size();
  const QuantileRanks Lower(0, Count, 0.25), Upper(0, Count, 0.75);
  const MedianRanks Middle(0, Count);
  const RankFinder Ranked(Frequencies, {Result.Min, Result.Max});
  const std::vector<double> At = Ranked.ValuesAt(
      {Lower.Below, Lower.Above, Upper.Below, Upper.Above, Middle.Lower, Middle.Upper});
  Result.InterquartileRange = Upper.From(At[2], At[3]) - Lower.From(At[0], At[1]);
  Result.Median = Middle.From(At[4], At[5]);

  // The matches near the median lie together in the order of the values: after those
  // below them.
  size_t BelowOctave = 0;
  for (const double F : Frequencies) {
    switch (ClassifyOctave(F, Result.Median)) {
      case OctaveClass::InOctave: ++Result.Octave.InOctave; break;
      case OctaveClass::OctaveUp: ++Result.Octave.OctaveUp; break;
      case OctaveClass::OctaveDown: ++Result.Octave.OctaveDown; break;
      case OctaveClass::Other: ++Result.Octave.Other; break;
    }
    if (F < Result.Median && !IsNear(F, Result.Median)) ++BelowOctave;
  }
  // Empty where the median of an even count lies between two distant matches.
  if (Result.Octave.InOctave > 0) {
    const size_t InOctave = static_cast<size_t>(Result.Octave.InOctave);
    const QuantileRanks OctaveLower(BelowOctave, InOctave, 0.25), OctaveUpper(BelowOctave, InOctave, 0.75);
    const std::vector<double> Near = Ranked.ValuesAt(
        {OctaveLower.Below, OctaveLower.Above, OctaveUpper.Below, OctaveUpper.Above});
    Result.Octave.InOctaveLowerQuartile = OctaveLower.From(Near[0], Near[1]);
    Result.Octave.InOctaveUpperQuartile = OctaveUpper.From(Near[2], Near[3]);
  }
  // Frequencies is this function's own copy: it takes the folded values in place.
  for (double& F : Frequencies) F = FoldIntoOctaveOf(F, Result.Median);
  Result.Octave.FoldedMedian = MedianOf(Frequencies);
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

double MedianUncertaintyHz(const MatchStatistics& Statistics) {
  const int Count = Statistics.Octave.InOctave;
  const double Spread = Statistics.Octave.InOctaveUpperQuartile - Statistics.Octave.InOctaveLowerQuartile;
  if (Statistics.Count == 0 || Count < 2 || !std::isfinite(Spread)) return 0;
  return 2 * 1.2533 * (Spread / 1.349) / std::sqrt(static_cast<double>(Count));
}
