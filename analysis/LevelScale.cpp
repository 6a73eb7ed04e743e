// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/LevelScale.h"

#include <cmath>

double LevelScale::Level(double MeanSquare) const {
  constexpr double Tiny = 1e-30;  // -300 dB
  return 10 * std::log10(MeanSquare / 0.5 + Tiny) + OffsetDb.value_or(0);
}

std::string LevelScale::Unit() const { return Calibrated() ? "dB SPL" : "dBFS"; }
