#include "analysis/BandStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

BandTable SummariseBands(const BandLevelMeter& Meter, const LevelScale& Scale) {
  const size_t Count = BandLevelMeter::BandCount();
  const std::vector<double> Totals = Meter.TotalMeanSquares();
  const std::vector<float>& PerSecond = Meter.SecondMeanSquares();
  const size_t SecondCount = PerSecond.size() / Count;
  BandTable Table;
  for (size_t Band = 0; Band < Count; ++Band) {
    Table.Measured.push_back(Meter.Measured(Band));
    BandFigures Figures;
    Figures.LeqDb = Scale.Level(Totals[Band]);
    std::vector<float> Seconds(SecondCount);
    for (size_t Second = 0; Second < SecondCount; ++Second)
      Seconds[Second] = PerSecond[Second * Count + Band];
    if (Seconds.empty()) {
      Figures.LmaxDb = Figures.L90Db = std::numeric_limits<double>::quiet_NaN();
    } else {
      const auto Tenth = Seconds.begin() + static_cast<std::ptrdiff_t>(Seconds.size() / 10);
      std::nth_element(Seconds.begin(), Tenth, Seconds.end());
      Figures.L90Db = Scale.Level(*Tenth);
      Figures.LmaxDb = Scale.Level(*std::max_element(Seconds.begin(), Seconds.end()));
    }
    Table.Bands.push_back(Figures);
  }
  return Table;
}
