// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the peaks of a list may be, in words: a harmonic of a lower peak of the same list,
// a line of the mains or of one of its harmonics.

#include <string>
#include <vector>

#include "analysis/PeakFinder.h"

// The mains frequencies, and how far the grid lets them wander (1 %).
constexpr double MainsFrequenciesHz[] = {50, 60};
constexpr double MainsTolerance = 0.01;
// The highest harmonic named.
constexpr int HighestNamedHarmonic = 10;

// One name per peak, in the order of Peaks: "2 × 38.50 Hz" when the peak lies within the
// resolution (times the order) of a whole multiple of a lower peak, the lowest such peak
// named; "near 50 Hz mains" or "near 3 × 60 Hz mains" when it lies within 1 % of a
// mains line; both joined by "; "; "" when neither.
std::vector<std::string> NamePeaks(const std::vector<SpectrumPeak>& Peaks, double ResolutionHz);
