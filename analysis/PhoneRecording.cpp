// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/PhoneRecording.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/ThirdOctaveBands.h"

namespace {

constexpr size_t BandsPerOctave = 3;
// The fall over the two bands below the roll-off (two thirds of an octave, 15 dB an
// octave), in dB, and the most the level above it may vary.
constexpr size_t FallBands = 2;
constexpr double RollOffFallDb = 10;
constexpr double LevelFloorDb = 6;
// Level control: how strongly a steady band moves against the others, and how far.
constexpr double ControlledCorrelation = -0.65;
constexpr double ControlledSwingDb = 6;
constexpr double ControlledBelowLoudestDb = 30;
constexpr size_t ControlledMinSeconds = 20;

double Db(double MeanSquare) { return 10 * std::log10(std::max(MeanSquare, 1e-30)); }

std::optional<size_t> FindRollOff(const BandTable& Bands) {
  const size_t Count = Bands.Bands.size();
  // The lowest band with a level floor above it and a fall below it: the filter's corner
  // rather than a band of the floor above it.
  for (size_t Band = FallBands; Band + 2 < Count; ++Band) {
    bool Measured = true;
    for (size_t B = Band - FallBands; B <= Band + 2; ++B) Measured = Measured && Bands.Measured[B];
    if (!Measured) continue;
    const double Level = Bands.Bands[Band].LeqDb;
    const double Above1 = Bands.Bands[Band + 1].LeqDb, Above2 = Bands.Bands[Band + 2].LeqDb;
    const bool LevelAbove =
        std::max({Level, Above1, Above2}) - std::min({Level, Above1, Above2}) <= LevelFloorDb;
    bool Falls = true;
    for (size_t Step = 1; Step <= FallBands; ++Step)
      Falls = Falls && Bands.Bands[Band - Step].LeqDb <= Bands.Bands[Band - Step + 1].LeqDb;
    if (LevelAbove && Falls && Level - Bands.Bands[Band - FallBands].LeqDb >= RollOffFallDb)
      return Band;
  }
  return std::nullopt;
}

double Swing(const std::vector<double>& Levels) {
  return *std::max_element(Levels.begin(), Levels.end()) -
         *std::min_element(Levels.begin(), Levels.end());
}

double Correlation(const std::vector<double>& X, const std::vector<double>& Y) {
  const double N = static_cast<double>(X.size());
  double MeanX = 0, MeanY = 0;
  for (size_t I = 0; I < X.size(); ++I) {
    MeanX += X[I] / N;
    MeanY += Y[I] / N;
  }
  double Sxy = 0, Sxx = 0, Syy = 0;
  for (size_t I = 0; I < X.size(); ++I) {
    Sxy += (X[I] - MeanX) * (Y[I] - MeanY);
    Sxx += (X[I] - MeanX) * (X[I] - MeanX);
    Syy += (Y[I] - MeanY) * (Y[I] - MeanY);
  }
  return Sxx > 0 && Syy > 0 ? Sxy / std::sqrt(Sxx * Syy) : 0;
}

std::optional<size_t> FindLevelControl(const BandLevelMeter& Meter) {
  const size_t Bands = BandLevelMeter::BandCount();
  const std::vector<float>& Values = Meter.SecondMeanSquares();
  const size_t Seconds = Values.size() / Bands;
  if (Seconds < ControlledMinSeconds) return std::nullopt;
  // Only a band that carries sound of its own can be seen to follow the others: not one
  // that holds only the leakage of its neighbours or a coder's noise.
  std::vector<double> Totals(Bands, 0.0);
  for (size_t Band = 0; Band < Bands; ++Band) Totals[Band] = Meter.Statistics(Band).LeqMeanSquare().value_or(0);
  double LoudestDb = -300;
  for (size_t Band = 0; Band < Bands; ++Band)
    if (Meter.Measured(Band)) LoudestDb = std::max(LoudestDb, Db(Totals[Band]));
  std::optional<size_t> Found;
  double Strongest = ControlledCorrelation;
  for (size_t Band = 0; Band < Bands; ++Band) {
    if (!Meter.Measured(Band)) continue;
    std::vector<double> Own, Others;
    for (size_t Second = 0; Second < Seconds; ++Second) {
      double Rest = 0;
      for (size_t B = 0; B < Bands; ++B)
        if ((B + BandsPerOctave <= Band || B >= Band + BandsPerOctave) && Meter.Measured(B))
          Rest += Values[Second * Bands + B];
      Own.push_back(Db(Values[Second * Bands + Band]));
      Others.push_back(Db(Rest));
    }
    const double R = Correlation(Own, Others);
    if (Swing(Own) >= ControlledSwingDb && Swing(Others) >= ControlledSwingDb &&
        Db(Totals[Band]) >= LoudestDb - ControlledBelowLoudestDb && R <= Strongest) {
      Strongest = R;
      Found = Band;
    }
  }
  return Found;
}

}  // namespace

std::string PhoneTraits::RollOffNote() const {
  if (!RollOffBand) return {};
  return "the recording falls off below " + HumBands()[*RollOffBand].Label() +
         " Hz: bands below it are not measured";
}

std::string PhoneTraits::LevelControlNote() const {
  if (!LevelControlledBand) return {};
  return "the recording's level follows the sound's loudness (automatic level control, as phones "
         "apply it): "
         "the " +
         HumBands()[*LevelControlledBand].Label() +
         " Hz band moves against the others, so levels over time are not comparable";
}

PhoneTraits FindPhoneTraits(const BandLevelMeter& Meter, const BandTable& Bands) {
  return {FindRollOff(Bands), FindLevelControl(Meter)};
}
