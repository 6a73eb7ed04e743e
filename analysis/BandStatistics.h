// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures of each band over a recording, from the meter's statistics
// (LevelStatistics.h): Leq, Lmax of the 1 s Leq, LZFmax and LZSmax (IEC 61672-1:2013),
// and the Fast level exceeded 10, 50, 90 and 95 % of the time; with the overloaded seconds
// and whether the band lies under range.

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/BandLevelMeter.h"
#include "analysis/LevelScale.h"

// Levels in the unit of the LevelScale; NaN when no second is counted.
struct BandFigures {
  double LeqDb = 0;    // of the counted seconds
  double LmaxDb = 0;   // the largest 1 s Leq
  double LfmaxDb = 0;  // LZFmax: the largest Fast level
  double LsmaxDb = 0;  // LZSmax: the largest Slow level
  double L10Db = 0, L50Db = 0, L90Db = 0, L95Db = 0;  // the Fast level exceeded N % of the time
  // The Leq lies within UnderRangeDb of the level of the recording's own quantisation
  // noise in the band: the band shows the recording's resolution, not the sound.
  bool UnderRange = false;
};

// How close to the quantisation noise a band's Leq may come before it is under range.
inline constexpr double UnderRangeDb = 10;

// The mean square, in the band, of the quantisation noise of integer samples whose full
// scale lies at FullScale (OverloadSeconds.h): steps of D = 1 - FullScale (2^-(N-1) for N
// bits) give noise of mean square D^2 / 12 spread evenly from 0 to SampleRate / 2, of which
// the band holds the share (upper - lower edge) / (SampleRate / 2). 0 for float samples
// (FullScale 1), whose rounding lies some 140 dB below their level.
double QuantisationNoiseMeanSquare(const ThirdOctaveBand& Band, double SampleRate, float FullScale);

// Per band of HumBands(); bands the meter could not measure are left out (Measured false).
struct BandTable {
  std::vector<bool> Measured;
  std::vector<BandFigures> Bands;
  // Why the figures are empty ("" when they are not): a recording too short for the
  // filters to settle, or one overloaded in every second.
  std::string Reason;
  size_t OverloadedSeconds = 0;  // in the whole recording
  bool OverloadKept = false;     // the overloaded seconds are counted in the figures
};

BandTable SummariseBands(const BandLevelMeter& Meter, const LevelScale& Scale);
