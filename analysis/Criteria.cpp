// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Criteria.h"

#include <cmath>

std::optional<double> Criterion::LevelAt(double NominalHz) const {
  for (const CriterionPoint& Point : Points)
    if (std::abs(Point.NominalHz - NominalHz) < 1e-6) return Point.LevelDb;
  return std::nullopt;
}

const Criterion& DefraReferenceCurve() {
  static const Criterion Curve{
      "defra",
      "UK low-frequency noise reference curve",
      "Moorhouse, Waddington, Adams: Procedure for the assessment of low frequency noise "
      "complaints, Defra contract NANR45, University of Salford, 2005 (revised 2011); "
      "third-octave Leq, indoors",
      {{10, 92},  {12.5, 87}, {16, 83}, {20, 74}, {25, 64}, {31.5, 56}, {40, 49},
       {50, 43},  {63, 42},   {80, 40}, {100, 38}, {125, 36}, {160, 34}}};
  return Curve;
}

const Criterion& HearingThreshold() {
  static const Criterion Curve{
      "threshold",
      "Median hearing threshold",
      "ISO 226:2003 (threshold of hearing, 20 Hz and above); below 20 Hz: Moeller H, "
      "Pedersen CS, Hearing at low and infrasonic frequencies, Noise & Health 6(23), 2004",
      {{10, 97},    {12.5, 92},  {16, 88},   {20, 78.5}, {25, 68.7},  {31.5, 59.5}, {40, 51.1},
       {50, 44.0},  {63, 37.5},  {80, 31.5}, {100, 26.5}, {125, 22.1}, {160, 17.9}, {200, 14.4}}};
  return Curve;
}

const std::vector<const Criterion*>& AllCriteria() {
  static const std::vector<const Criterion*> All = {&DefraReferenceCurve(), &HearingThreshold()};
  return All;
}
