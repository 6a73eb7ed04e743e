// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// exp(-X) for 0 <= X <= NegativeExpLimit from plain double operations and no library call,
// so that a loop over many arguments compiles to vector instructions.
//
// Method: -X = K ln 2 + R with K whole and |R| <= ln 2 / 2 (Cody and Waite: ln 2 split into
// a high part of 32 significant bits, whose products with K, |K| <= 1021, are exact, and a
// low part); exp(R) by its Taylor polynomial of degree 13 in Horner's form; the result scaled
// by 2^K through the exponent bits.
//
// Error relative to exp(-X), in units of 2^-53 (first order; the second-order terms are below
// 10^-12 units):
//   R: -X - K * Ln2High is exact (Sterbenz: -X lies within a factor 2 of K * Ln2High); the
//      low product and the subtraction round once each, and the low part leaves ln 2's own
//      remainder below 2^-86: |R - (-X - K ln 2)| <= 0.35 + 0.001                        0.35
//   truncation: |R|^14 / 14! against exp(R), |R| <= 0.35                                 0.06
//   Horner: the roundings of the coefficients, products and sums, carried through
//      e(i) = (c(i) g(i) + |R p(i+1)| (e(i+1) + 1)) / |p(i)| + 1, largest for |R| <= 0.35 2.02
//   scaling by 2^K: exact, the result stays normal (K >= -1021)                             0
// which adds up to 2.43 units; the bound below rounds that up with room to spare.

#include <bit>
#include <cstdint>

#include "synth/SimdTargets.h"

inline constexpr double NegativeExpErrorUnits = 4;
inline constexpr double NegativeExpLimit = 708;

VELTRONE_ALWAYS_INLINE double NegativeExp(double X) {
  constexpr double InverseLn2 = 0x1.71547652b82fep0;
  constexpr double Ln2High = 0x1.62e42feep-1;  // 32 significant bits
  constexpr double Ln2Low = 0x1.a39ef35793c76p-33;
  constexpr double Shift = 0x1.8p52;  // adding it rounds to a whole number, ties to even
  const double Shifted = -X * InverseLn2 + Shift;
  const double K = Shifted - Shift;
  const double R = (-X - K * Ln2High) - K * Ln2Low;
  double P = 1.0 / 6227020800;  // 1/13!
  P = P * R + 1.0 / 479001600;
  P = P * R + 1.0 / 39916800;
  P = P * R + 1.0 / 3628800;
  P = P * R + 1.0 / 362880;
  P = P * R + 1.0 / 40320;
  P = P * R + 1.0 / 5040;
  P = P * R + 1.0 / 720;
  P = P * R + 1.0 / 120;
  P = P * R + 1.0 / 24;
  P = P * R + 1.0 / 6;
  P = P * R + 0.5;
  P = P * R + 1.0;
  P = P * R + 1.0;
  // The low bits of Shifted hold K in two's complement; 1023 + K is the biased exponent.
  const uint64_t Exponent =
      std::bit_cast<uint64_t>(Shifted) - std::bit_cast<uint64_t>(Shift) + 1023;
  return P * std::bit_cast<double>(Exponent << 52);
}
