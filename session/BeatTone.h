// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Steady tones for listening to beats: loops that hold whole periods of every tone they
// carry, so that the loop repeated sample for sample is one unbroken sine (or sum of
// sines) with no seam, no click and no amplitude dip at the loop's end. A loop of N
// samples plays each tone at exactly k x OutputRate / N for a whole number k of periods;
// N is chosen so that this lies within LoopToleranceHz of the frequency asked for, or as
// close as the longest loop allows (a tone of the hum's band meets it; two tones at once
// may lie a few thousandths of a hertz off).

#include <cstdint>
#include <vector>

#include "support/Failure.h"

// How far a loop's tone may lie from the frequency asked for: a beat of this rate takes
// almost three hours, far below anything heard.
inline constexpr double LoopToleranceHz = 1e-4;
// The shortest and the longest loop, in seconds.
inline constexpr double ShortestLoopSeconds = 0.1;
inline constexpr double LongestLoopSeconds = 60;

struct ToneLoop {
  std::vector<int16_t> Samples;     // mono, at AudioOutputRate
  std::vector<double> PlayedHz;     // the frequency each tone really plays, in order
  double WorstErrorHz = 0;          // the largest difference from a frequency asked for
};

// One loop of the sines FrequenciesHz (each above 0 and below half the output rate)
// added at equal shares of Amplitude (0 to 1 of full scale), so that their sum never
// exceeds Amplitude; the shortest loop that meets LoopToleranceHz for all of them.
// Refused with a box's text for no tone, a frequency out of range or a bad amplitude.
Result<ToneLoop> MakeToneLoop(const std::vector<double>& FrequenciesHz, double Amplitude);
