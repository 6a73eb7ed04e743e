// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/LevelColours.h"

#include <algorithm>
#include <array>
#include <cmath>

LevelColour ColourOfLevel(double Fraction) {
  static constexpr std::array<LevelColour, 6> Stops = {{{0, 0, 40},
                                                         {40, 20, 120},
                                                         {130, 30, 130},
                                                         {210, 60, 60},
                                                         {250, 160, 30},
                                                         {255, 250, 190}}};
  const double Clamped = std::isnan(Fraction) ? 0 : std::clamp(Fraction, 0.0, 1.0);
  const double Position = Clamped * (Stops.size() - 1);
  const size_t Lower = std::min(Stops.size() - 2, static_cast<size_t>(Position));
  const double T = Position - static_cast<double>(Lower);
  const auto Mix = [T](uint8_t A, uint8_t B) {
    return static_cast<uint8_t>(std::lround(A + (B - A) * T));
  };
  const LevelColour& A = Stops[Lower];
  const LevelColour& B = Stops[Lower + 1];
  return {Mix(A.Red, B.Red), Mix(A.Green, B.Green), Mix(A.Blue, B.Blue)};
}
