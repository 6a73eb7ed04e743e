// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sums of envelope gains and terms in double, rounded to float, with the check that tells
// when a double sum may round elsewhere than the sum in extended precision.

#include <cmath>
#include <cstdint>

// Whether rounding Sum to float could give another float than a sum that lies within Slack
// (the term's error) plus the rounding of the double sum (with room: 4 units of 2^-53).
inline bool NearFloatMidpoint(double Sum, double Slack) {
  const double Tolerance = Slack + 4 * std::fabs(Sum) * 0x1p-53;
  return static_cast<float>(Sum + Tolerance) != static_cast<float>(Sum - Tolerance);
}

// Adds Terms[I] to the gain Gains[Step * I] for I < Count, each sum rounded to float, with the
// loops of the active instruction set; with Constant, Terms[0] and Slacks[0] stand for every
// I. Before[I] keeps the gain before its sum. True when some sum lies near a float midpoint
// (NearFloatMidpoint with its slack) and so needs to be computed again.
template <int Step, bool Constant>
bool AddTermsOnActivePath(float* Gains, const double* Terms, const double* Slacks, int32_t Count,
                          float* Before);
