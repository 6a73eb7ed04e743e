// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A microphone's response file applied to what it measured: the band levels corrected by
// the response at each band's mid frequency (interpolated over log frequency, not weighted
// across the band), the spectrum corrected bin by bin.

#include <string>
#include <vector>

#include "analysis/MicrophoneResponse.h"
#include "analysis/WelchSpectrum.h"

// Per band of HumBands(): the factor on its mean squares, 10^(-response / 10) at its
// mid frequency; 1 for a band whose mid frequency lies outside the file's range.
std::vector<double> BandPowerGains(const MicrophoneResponse& Microphone);

// Subtracts the response from the level of every bin inside the file's range; those
// outside stay as measured.
void CorrectSpectrum(PowerSpectrum& Spectrum, const MicrophoneResponse& Microphone);

// "the spectrum below 10.0 Hz and above 20000.0 Hz lies outside the microphone's
// calibrated range and is shown uncorrected" for a spectrum from FromHz to TopHz; empty
// when the file covers it all.
std::string SpectrumRangeNote(const MicrophoneResponse& Microphone, double FromHz, double TopHz);
