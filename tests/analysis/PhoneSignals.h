// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Made recordings of what phones do to sound, at PhoneSignalRate: seeded white noise,
// sines, the high-pass filter of a phone's voice path and its automatic level control.

#include <cstdint>
#include <vector>

constexpr double PhoneSignalRate = 8000;  // Hz

// Seconds of white noise of this RMS (full scale 1), the same for the same Seed.
std::vector<float> WhiteNoise(double Seconds, double Rms, uint32_t Seed);
// Adds a sine of Hz and peak Amplitude.
void AddSine(std::vector<float>& Samples, double Hz, double Amplitude);
// A 4th-order Butterworth high-pass at CornerHz (two sections of the audio cookbook's
// high-pass, Q 0.5412 and 1.3066), as a phone's voice path filters.
void HighPass(std::vector<float>& Samples, double CornerHz);
// Automatic level control: a gain that holds the level, followed with a 0.05 s attack and
// a 1 s release, at Target RMS.
void LevelControl(std::vector<float>& Samples, double Target);
