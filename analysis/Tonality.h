// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The third-octave screening for audible tones of ISO 1996-2:2017, Annex K (informative):
// a band holds a tone when its time-average level exceeds the levels of both neighbouring
// bands by at least the Annex's difference for its frequency range: 15 dB from 25 to
// 125 Hz, 8 dB from 160 to 400 Hz, 5 dB from 500 Hz to 10 kHz. Bands outside these ranges
// are not screened.

#include <optional>
#include <vector>

// The difference a band of this nominal frequency needs above both neighbours, in dB; none
// outside 25 Hz to 10 kHz.
std::optional<double> TonalDifferenceDb(double NominalHz);

// Per band of consecutive third-octave bands (NominalHz, LevelsDb alike, lowest first;
// NaN for a level not measured): true when the band holds a tone, false when it does not,
// none where it cannot be screened (outside the ranges, at either end, or a level of it
// or a neighbour missing).
std::vector<std::optional<bool>> ScreenTones(const std::vector<double>& NominalHz,
                                             const std::vector<double>& LevelsDb);
