// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/MainsComparison.h"

#include <algorithm>
#include <cmath>

#include "analysis/PeakReport.h"

namespace {

// The grid wanders by at most this much from its nominal frequency (per harmonic: times it).
constexpr double GridWanderHz = 0.25;
constexpr double HumApartHz = 1;

size_t FoundSteps(const FrequencyTrack& Track) {
  return static_cast<size_t>(std::count_if(Track.begin(), Track.end(),
                                           [](const TrackPoint& P) { return P.Peak.has_value(); }));
}

double MedianLevel(const FrequencyTrack& Track) {
  std::vector<double> Levels;
  for (const TrackPoint& Point : Track)
    if (Point.Peak) Levels.push_back(Point.Peak->LevelDbfs);
  return MedianOf(std::move(Levels));
}

}  // namespace

std::optional<double> MainsLine::GridFrequency(size_t Step) const {
  if (Step >= Track.size() || !Track[Step].Peak) return std::nullopt;
  return Track[Step].Peak->FrequencyHz / Harmonic;
}

std::optional<MainsLine> FindMainsLine(const std::vector<StepPeaks>& Steps,
                                       const TrackSearch& Search, std::optional<double> HumHz,
                                       std::optional<double> GridHz) {
  std::optional<MainsLine> Best;
  size_t BestFound = 0;
  double BestLevel = 0;
  const std::vector<double> Grids =
      GridHz ? std::vector<double>{*GridHz} : std::vector<double>{50, 60};
  for (const double Grid : Grids) {
    for (int Harmonic = 1; Harmonic * Grid <= Search.ToHz; ++Harmonic) {
      const double Nominal = Harmonic * Grid;
      if (Nominal < Search.FromHz || (HumHz && std::abs(*HumHz - Nominal) < HumApartHz)) continue;
      // The line starts where it is first found near its nominal frequency.
      const double Reach = GridWanderHz * Harmonic;
      std::optional<double> First;
      for (const StepPeaks& Step : Steps) {
        for (const SpectrumPeak& Peak : Step.Peaks)
          if (std::abs(Peak.FrequencyHz - Nominal) <= Reach &&
              Peak.ProminenceDb >= TrackProminenceDb &&
              (!First || std::abs(Peak.FrequencyHz - Nominal) < std::abs(*First - Nominal)))
            First = Peak.FrequencyHz;
        if (First) break;
      }
      if (!First) continue;
      FrequencyTrack Track = TrackNear(Steps, *First, 0.1 * Harmonic);
      // A track that wandered beyond the grid's reach has followed another line.
      for (TrackPoint& Point : Track)
        if (Point.Peak && std::abs(Point.Peak->FrequencyHz - Nominal) > Reach) Point.Peak.reset();
      const size_t Found = FoundSteps(Track);
      if (2 * Found < Steps.size() || Found == 0) continue;
      const double Level = MedianLevel(Track);
      if (!Best || Found > BestFound || (Found == BestFound && Level > BestLevel)) {
        Best = MainsLine{Grid, Harmonic, std::move(Track)};
        BestFound = Found;
        BestLevel = Level;
      }
    }
  }
  return Best;
}

MainsComparison CompareWithMains(const FrequencyTrack& Hum, const std::optional<MainsLine>& Mains) {
  MainsComparison Result;
  if (!Mains) return Result;
  Result.GridHz = Mains->GridHz;
  std::vector<double> H, G;
  for (size_t Step = 0; Step < Hum.size(); ++Step) {
    const std::optional<double> Grid = Mains->GridFrequency(Step);
    if (Hum[Step].Peak && Grid) {
      H.push_back(Hum[Step].Peak->FrequencyHz);
      G.push_back(*Grid);
    }
  }
  Result.CommonSteps = H.size();
  if (H.size() < MinCommonSteps) {
    Result.Kind = MainsComparison::Verdict::TooFewSteps;
    return Result;
  }
  const double Count = static_cast<double>(H.size());
  double MeanH = 0, MeanG = 0;
  for (size_t I = 0; I < H.size(); ++I) MeanH += H[I] / Count, MeanG += G[I] / Count;
  double Shh = 0, Sgg = 0, Shg = 0;
  for (size_t I = 0; I < H.size(); ++I) {
    Shh += (H[I] - MeanH) * (H[I] - MeanH);
    Sgg += (G[I] - MeanG) * (G[I] - MeanG);
    Shg += (H[I] - MeanH) * (G[I] - MeanG);
  }
  Result.Ratio = MeanH / MeanG;
  Result.GridSpreadHz = std::sqrt(Sgg / Count);
  if (Result.GridSpreadHz < TrackPrecisionHz) {
    Result.Kind = MainsComparison::Verdict::MainsSteady;
    return Result;
  }
  Result.Drift = Shg / Sgg;
  // A hum that holds its frequency to the last digit does not move with the grid.
  Result.Correlation = Shh > 0 ? Shg / std::sqrt(Shh * Sgg) : 0;
  Result.Kind = Result.Correlation >= FollowsCorrelation   ? MainsComparison::Verdict::FollowsMains
                : Result.Correlation < OwnSpeedCorrelation ? MainsComparison::Verdict::OwnSpeed
                                                           : MainsComparison::Verdict::Undecided;
  return Result;
}

std::string MainsComparison::Sentence() const {
  const std::string R = "r = " + FixedPoint(Correlation, 2);
  switch (Kind) {
    case Verdict::FollowsMains:
      return "follows the mains (" + R + ", " + FixedPoint(Drift, 2) + " × " +
             FixedPoint(GridHz, 0) +
             " Hz drift): a mains-driven source such as a transformer or motor";
    case Verdict::OwnSpeed: return "keeps its own speed, independent of the mains (" + R + ")";
    case Verdict::Undecided:
      return "moves partly with the mains (" + R + "): not clear whether it is mains-driven";
    case Verdict::MainsSteady:
      return "the mains line held too still to compare with (±" + FixedPoint(GridSpreadHz, 3) +
             " Hz)";
    case Verdict::TooFewSteps:
      return "found together with the mains line in too few steps to compare (" +
             std::to_string(CommonSteps) + " of at least " + std::to_string(MinCommonSteps) + ")";
    case Verdict::NoMainsLine: break;
  }
  return "no mains line in the recording to compare with";
}
