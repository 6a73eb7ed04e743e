// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A histogram of matched frequencies on a logarithmic frequency scale: the bins are of
// equal width in octaves (at least 1/96 octave; at most 40 bins over the range of the
// matches, plus one), and each bin knows the octave class most of its matches have.

#include <vector>

#include "results/MatchStatistics.h"

struct FrequencyHistogram {
  std::vector<double> Edges;  // Counts.size() + 1 bin edges in Hz, ascending
  std::vector<int> Counts;
  std::vector<OctaveClass> Classes;  // per bin; octave up or down wins a tie
};

// Frequencies must be above 0; Median is the one the octave classes refer to.
FrequencyHistogram MakeHistogram(const std::vector<double>& Frequencies, double Median);
