// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rounding to the nearest whole number with ties to the even one, and into the range of a
// signed 16-bit sample, shared by the sine generator and the envelope.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must not carry excess precision");

// Nearest whole number, ties to even, for |X| < 2^51 (default rounding mode): adding and
// removing 1.5 * 2^52 leaves no fraction bits. Inlined, unlike a library call.
inline double RoundHalfEven(double X) {
  constexpr double Shift = 0x1.8p52;
  return (X + Shift) - Shift;
}

// Round(X) held inside -32768..32767 (a NaN gives -32768); free of branches, so that loops
// over samples can use vector instructions.
inline int16_t RoundToSample(double X) {
  return static_cast<int16_t>(
      static_cast<int32_t>(RoundHalfEven(std::min(32767.0, std::max(-32768.0, X)))));
}

inline int16_t RoundToSample(long double X) {
  return static_cast<int16_t>(std::rint(std::min(32767.0L, std::max(-32768.0L, X))));
}
