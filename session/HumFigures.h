// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Figures of the looping hum shown beside its controls: its peak level and the frequency
// its loop really plays.

#include <cstdint>
#include <string>

// The amplitude of a sound of Volume 1, as a fraction of full scale: the hum, the octave
// check's tones and the stimulation are computed at Volume x AmplitudePerVolume.
inline constexpr double AmplitudePerVolume = 0.7;

// The volume of the hum when the program starts.
inline constexpr double StartVolume = 0.7;

// The peak of the sine in dBFS, 20 log10(Volume x AmplitudePerVolume), with one decimal and a true
// minus sign ("−6.2 dBFS"); "−∞ dBFS" at 0.
std::string LevelText(double Volume);

// The frequency a loop of SampleCount samples plays when it holds whole periods of a
// sine set to Frequency: periods x SampleRate / SampleCount. The generator makes the
// sample count the rounded length of the periods, so rounding back gives them exactly.
// 0 when the loop is empty.
double LoopFrequency(double Frequency, int32_t SampleCount, int32_t SampleRate);

// True when the loop's frequency differs from the set one by 0.005 Hz or more, so that
// the two-decimal display shows it.
bool LoopFrequencyDiffers(double Frequency, double Looped);
