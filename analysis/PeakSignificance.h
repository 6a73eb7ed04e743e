// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When a peak of a Welch spectrum stands out of the noise. Each bin of an average of K
// half-overlapping Hann windows is, for noise alone, the bin's true power times a
// chi-square variable of nu degrees of freedom over nu, with nu = 2K / (1 + 2 c^2 (1 - 1/K))
// and c = 0.167 the correlation of neighbouring windows (Welch 1967). A peak is listed
// when it stands so far above the median of the floor around it that noise alone would
// reach that height anywhere in the band with a probability of at most FalseAlarm (1 %):
// for a band of N bins, in one bin with at most FalseAlarm / N. The bins of a
// zero-padded spectrum are counted as if they were independent, which they are not: the
// threshold errs on the safe side.

#include <cstddef>

// The probability that noise lifts some peak of a band above the threshold.
inline constexpr double PeakFalseAlarm = 0.01;

// The degrees of freedom of a bin averaged over Windows windows (at least one).
double WelchDegreesOfFreedom(size_t Windows);

// The prominence in dB above the floor's median that a peak needs in a spectrum of
// Windows averaged windows whose band holds Cells bins (at least one).
double SignificantProminenceDb(size_t Windows, double Cells, double FalseAlarm = PeakFalseAlarm);
