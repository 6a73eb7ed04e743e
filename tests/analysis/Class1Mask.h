// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The acceptance limits of IEC 61260-1:2014 (Table 1, class 1) on the relative
// attenuation of a one-third-octave filter at the normalised frequency Omega = f / fm:
// the octave breakpoints G^x are mapped to one-third-octave ones by the standard's
// Formula (9), Omega = 1 + (G^(1/6) - 1) / (G^(1/2) - 1) * (G^x - 1), the low side mirrors
// the high side (1 / Omega), and between breakpoints the limits run linearly in lg Omega.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

struct AttenuationLimits {
  double MinimumDb;  // relative attenuation at least this (negative: a gain up to it)
  double MaximumDb;  // at most this; infinite in the stop band
};

inline double Class1Breakpoint(double OctaveExponent) {
  const double G = std::pow(10.0, 0.3);
  return 1 + (std::pow(G, 1.0 / 6) - 1) / (std::pow(G, 0.5) - 1) * (std::pow(G, OctaveExponent) - 1);
}

inline AttenuationLimits Class1Limits(double Omega) {
  // (octave exponent x, limit): the pass band's maximum and the stop band's minimum.
  static const std::pair<double, double> PassMaximum[] = {
      {0, 0.4}, {1.0 / 8, 0.5}, {1.0 / 4, 0.7}, {3.0 / 8, 1.4}, {1.0 / 2, 5.3}};
  static const std::pair<double, double> StopMinimum[] = {
      {1.0 / 2, 1.2}, {1, 16.6}, {2, 40.5}, {3, 60.0}, {4, 70.0}};
  const double High = Omega < 1 ? 1 / Omega : Omega;
  const auto Interpolate = [High](const auto& Table) {
    const double Lg = std::log10(High);
    for (size_t I = 0; I + 1 < std::size(Table); ++I) {
      const double X0 = std::log10(Class1Breakpoint(Table[I].first));
      const double X1 = std::log10(Class1Breakpoint(Table[I + 1].first));
      if (Lg <= X1) return Table[I].second + (Table[I + 1].second - Table[I].second) * (Lg - X0) / (X1 - X0);
    }
    return std::prev(std::end(Table))->second;
  };
  if (High <= Class1Breakpoint(0.5)) return {-0.4, Interpolate(PassMaximum)};
  return {Interpolate(StopMinimum), std::numeric_limits<double>::infinity()};
}
