// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/BandStatistics.h"

#include <cmath>
#include <limits>
#include <optional>

#include "analysis/PeakReport.h"

namespace {

double LevelOf(const std::optional<double>& MeanSquare, const LevelScale& Scale) {
  return MeanSquare ? Scale.Level(*MeanSquare) : std::numeric_limits<double>::quiet_NaN();
}

std::string EmptyReason(const BandLevelMeter& Meter) {
  const size_t Start = BandLevelMeter::StatisticsStartSecond();
  if (Meter.SecondMeanSquares().size() / BandLevelMeter::BandCount() <= Start)
    return "the recording is shorter than " + std::to_string(Start + 1) + " s: the band filters take the first " +
           FixedPoint(FilterSettlingSeconds(), 1) + " s to settle, and no whole second follows";
  return "every second after the filters settled is overloaded or follows an overloaded one";
}

}  // namespace

double QuantisationNoiseMeanSquare(const ThirdOctaveBand& Band, double SampleRate, float FullScale) {
  const double Step = 1.0 - static_cast<double>(FullScale);
  return Step * Step / 12 * (Band.UpperHz - Band.LowerHz) / (SampleRate / 2);
}

BandTable SummariseBands(const BandLevelMeter& Meter, const LevelScale& Scale) {
  const size_t Count = BandLevelMeter::BandCount();
  BandTable Table;
  Table.OverloadedSeconds = Meter.Overloads().Count();
  Table.OverloadKept = Meter.KeepsOverloaded();
  for (size_t Band = 0; Band < Count; ++Band) {
    Table.Measured.push_back(Meter.Measured(Band));
    const LevelStatistics& Statistics = Meter.Statistics(Band);
    BandFigures Figures;
    Figures.LeqDb = LevelOf(Statistics.LeqMeanSquare(), Scale);
    Figures.LmaxDb = LevelOf(Statistics.SecondMaxMeanSquare(), Scale);
    Figures.LfmaxDb = LevelOf(Statistics.FastMaxMeanSquare(), Scale);
    Figures.LsmaxDb = LevelOf(Statistics.SlowMaxMeanSquare(), Scale);
    Figures.L10Db = LevelOf(Statistics.FastExceededMeanSquare(10), Scale);
    Figures.L50Db = LevelOf(Statistics.FastExceededMeanSquare(50), Scale);
    Figures.L90Db = LevelOf(Statistics.FastExceededMeanSquare(90), Scale);
    Figures.L95Db = LevelOf(Statistics.FastExceededMeanSquare(95), Scale);
    // The recording's own noise, corrected as the band is.
    const double Noise = QuantisationNoiseMeanSquare(HumBands()[Band], Meter.InputRate(),
                                                     Meter.Overloads().FullScale()) *
                         Meter.BandGain(Band);
    Figures.UnderRange = Statistics.LeqMeanSquare() && Noise > 0 &&
                         *Statistics.LeqMeanSquare() < Noise * std::pow(10.0, UnderRangeDb / 10);
    Table.Bands.push_back(Figures);
  }
  if (Meter.Measured(0) && Meter.Statistics(0).Seconds() == 0) Table.Reason = EmptyReason(Meter);
  return Table;
}
