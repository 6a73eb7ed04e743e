// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Tonality.h"

#include <cmath>

std::optional<double> TonalDifferenceDb(double NominalHz) {
  if (NominalHz >= 25 && NominalHz <= 125) return 15;
  if (NominalHz >= 160 && NominalHz <= 400) return 8;
  if (NominalHz >= 500 && NominalHz <= 10000) return 5;
  return std::nullopt;
}

std::vector<std::optional<bool>> ScreenTones(const std::vector<double>& NominalHz,
                                             const std::vector<double>& LevelsDb) {
  std::vector<std::optional<bool>> Tonal(NominalHz.size());
  for (size_t B = 1; B + 1 < NominalHz.size(); ++B) {
    const std::optional<double> Needed = TonalDifferenceDb(NominalHz[B]);
    const double Below = LevelsDb[B - 1], Level = LevelsDb[B], Above = LevelsDb[B + 1];
    if (!Needed || std::isnan(Below) || std::isnan(Level) || std::isnan(Above)) continue;
    Tonal[B] = Level - Below >= *Needed && Level - Above >= *Needed;
  }
  return Tonal;
}
