// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The flank terms of an envelope peak, Level * exp(-(D / Width)^2), for a row of distances D,
// each with the slack that bounds its difference to the term computed in extended precision
// from the peak's long double level and width.
//
// Bounds in units of 2^-53 relative to the term, first order. The width in double and its
// inverse carry 2 roundings, the product with D a third, so the squared ratio Y2 carries 7
// relative, which moves exp by 7 * Y2; exp itself NegativeExpErrorUnits (glibc's exp under 2);
// the level in double and the product with it 2. A term computed directly is within
// 7 * Y2 + NegativeExpErrorUnits + 2 units.
//
// Most terms come from a product recurrence instead, along rows of FlankRowLanes distances:
// with S = 1 / Width^2 and n lanes, T(D + n) = T(D) * Q(D) and Q(D + n) = Q(D) * C, where
// Q(D) = exp(-(2nD + n^2) S) and C = exp(-2 n^2 S); an anchor row computes T and Q directly
// every FlankRowsPerAnchor rows. S in double carries 5 roundings, its products with the whole
// numbers 2nD + n^2 and 2n^2 a sixth. Row t after an anchor at the distance D then holds:
//   from the arguments: 7 D^2 S + 6 t (2nD + n^2) S + 6 (2 n^2 S) t (t - 1) / 2
//                       = S (D^2 + 6 (D + nt)^2) <= 7 * Y2 of the term's own distance;
//   constant parts:     (E + 2) + t E + (E + 1) t (t - 1) / 2 + t, E = NegativeExpErrorUnits
//                       (the anchor term; the exp of Q, and the t products of Q by C with the
//                       exp of C; the t products of T by Q).
// Terms below the smallest normal double lose their relative bound, but stay below 2^-1022,
// far under half the spacing of floats (2^-150), so they never decide a rounding to float.

#include <cmath>
#include <cstdint>

#include "synth/NegativeExp.h"

inline constexpr int32_t FlankRowLanes = 8;
inline constexpr int32_t FlankRowsPerAnchor = 16;

// The constant part of the bound for row T of the recurrence after its anchor.
constexpr double RecurrenceConstantUnits(int32_t T) {
  constexpr double E = NegativeExpErrorUnits;
  return (E + 2) + T * E + (E + 1) * T * (T - 1) / 2 + T;
}
inline constexpr double FlankConstantUnits = RecurrenceConstantUnits(FlankRowsPerAnchor - 1);
static_assert(FlankConstantUnits >= NegativeExpErrorUnits + 2, "covers the direct terms too");

// Twice the bound of a term whose distance has the squared ratio Y2.
inline double FlankSlack(double Term, double Y2) {
  return std::fabs(Term) * (2 * (7 * Y2 + FlankConstantUnits)) * 0x1p-53;
}

// The term for the distance D with glibc's exp, and its slack.
inline double FlankTerm(double Level, double InverseWidth, int64_t D, double& Slack) {
  const double Y = static_cast<double>(D) * InverseWidth;
  const double Y2 = Y * Y;
  const double Term = Level * std::exp(-Y2);
  Slack = FlankSlack(Term, Y2);
  return Term;
}

// Terms[I] and Slacks[I] for the distance First + I, I < Count, with the loops of the active
// instruction set. Level and InverseWidth are the peak's level and 1 / width in double.
// Terms and Slacks have room for Count rounded up to a whole number of FlankRowLanes.
void FlankTermsOnActivePath(double Level, double InverseWidth, int64_t First, int32_t Count,
                            double* Terms, double* Slacks);
