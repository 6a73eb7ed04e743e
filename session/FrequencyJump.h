// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The random step of the frequency after a saved protocol match, so that the next test
// starts from a frequency the listener does not know.

#include <cstdint>

// The range of the jump about the frequency, in whole Hz.
inline constexpr int LowestJumpHz = -8;
inline constexpr int HighestJumpHz = 7;

// Frequency + R - 8, rounded to a whole number (halves to the even one), at least 1.
double JumpedFrequency(double Frequency, int32_t R);

// JumpedFrequency with R drawn from 0 to 15 after reseeding the generator from the clock:
// a whole number from 8 below to 7 above Frequency, never below 1.
double RandomJump(double Frequency);
