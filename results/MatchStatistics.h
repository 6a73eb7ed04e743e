// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Statistics of a set of matched frequencies and their octave analysis: every match is
// compared with the median of the set; a match within 6 % of the median, of twice or of
// half the median is in the octave, an octave up or an octave down.

#include <vector>

#include "protocol/OctaveCheckLine.h"

enum class OctaveClass { InOctave, OctaveUp, OctaveDown, Other };

struct OctaveAnalysis {
  int InOctave = 0;
  int OctaveUp = 0;
  int OctaveDown = 0;
  int Other = 0;
  double FoldedMedian;  // median of the matches folded into the median's octave
  // The quartiles of the matches in the median's octave (the InOctave ones): the spread of
  // the cluster itself, which an octave error does not stretch as it stretches the SD.
  // NaN when no match lies in the median's octave.
  double InOctaveLowerQuartile;
  double InOctaveUpperQuartile;
};

struct MatchStatistics {
  int Count = 0;
  // NaN for an empty set.
  double Mean;
  double Median;  // the mean of the two middle values for an even count
  double StandardDeviation;  // of a sample (n - 1); 0 for a single match
  double Min;
  double Max;
  double InterquartileRange;  // quartiles by linear interpolation, as spreadsheets do
  OctaveAnalysis Octave;
};

MatchStatistics ComputeStatistics(std::vector<double> Frequencies);

// How far, in Hz, the median of the matches may lie from the frequency the listener hears,
// at about 95 %: twice the standard error of a median, 1.2533 x SD / sqrt(n), with the SD
// taken from the interquartile range of the matches in the median's octave (IQR / 1.349),
// so that octave errors do not widen it. 0 with fewer than two matches in that octave.
double MedianUncertaintyHz(const MatchStatistics& Statistics);

constexpr double OctaveTolerance = 0.06;
OctaveClass ClassifyOctave(double Frequency, double Median);
// Frequency times a power of two, in [Median / sqrt 2, Median * sqrt 2).
double FoldIntoOctaveOf(double Frequency, double Median);

struct OctaveCheckSummary {
  int Checks = 0;
  int Middle = 0;
  int Higher = 0;
  int Lower = 0;
  int None = 0;
  int NotMiddle() const { return Higher + Lower; }
};

OctaveCheckSummary SummarizeOctaveChecks(const std::vector<OctaveCheck>& Checks);

// The median of Values (NaN when empty), found without sorting them.
double MedianOf(const std::vector<double>& Values);
