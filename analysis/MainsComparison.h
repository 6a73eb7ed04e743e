// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Grid-locked or its own speed: a hum's track set against the mains line of the same
// recording. The grid's frequency wanders by a few hundredths of a hertz over minutes; a
// transformer or a mains-driven motor hums at a whole multiple of it and wanders with it,
// a drive, an engine or a pump at its own speed does not.

#include <optional>
#include <string>

#include "analysis/FrequencyTrack.h"

// The grid frequency's line in a recording: the fundamental or the harmonic of it that
// the recording holds best.
struct MainsLine {
  double GridHz = 50;  // nominal: 50 or 60
  int Harmonic = 1;    // the line tracked lies near Harmonic * GridHz
  FrequencyTrack Track;

  // The grid frequency in Hz in Step, from the line tracked; none where it was not found.
  std::optional<double> GridFrequency(size_t Step) const;
};

// The mains line of Steps (harmonics up to the band's top): of the 50 Hz grid and the
// 60 Hz one, or of GridHz alone when given, the line found in most steps (at least half),
// the strongest of those by median level. A line within 1 Hz of HumHz is not taken: it is
// the hum itself. None when no line is found in half the steps.
std::optional<MainsLine> FindMainsLine(const std::vector<StepPeaks>& Steps,
                                       const TrackSearch& Search, std::optional<double> HumHz,
                                       std::optional<double> GridHz = std::nullopt);

// Fewer steps than this with both lines found give no verdict.
constexpr size_t MinCommonSteps = 6;
// r at or above: follows the mains; below OwnSpeedCorrelation: its own speed.
constexpr double FollowsCorrelation = 0.8;
constexpr double OwnSpeedCorrelation = 0.5;

struct MainsComparison {
  enum class Verdict { FollowsMains, OwnSpeed, Undecided, MainsSteady, TooFewSteps, NoMainsLine };
  Verdict Kind = Verdict::NoMainsLine;
  size_t CommonSteps = 0;
  double Correlation = 0;   // Pearson r of the two tracks' deviations from their means
  double Ratio = 0;         // the hum's mean frequency over the grid's
  double Drift = 0;         // the hum's deviation per hertz of the grid's (least squares)
  double GridSpreadHz = 0;  // standard deviation of the grid frequency over those steps
  double GridHz = 0;        // nominal

  // The verdict in plain words with the figure it rests on.
  std::string Sentence() const;
};

// Compares Hum with Mains over the steps where both were found.
MainsComparison CompareWithMains(const FrequencyTrack& Hum, const std::optional<MainsLine>& Mains);
