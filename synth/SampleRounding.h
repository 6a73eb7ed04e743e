#pragma once
// Rounding to the nearest whole number with ties to the even one, and into the range of a
// signed 16-bit sample, shared by the sine generator and the envelope.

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

// Round(X) held inside -32768..32767; a NaN gives 0.
inline int16_t RoundToSample(double X) {
  if (X >= 32767.0) return 32767;
  if (X <= -32768.0) return -32768;
  if (X != X) return 0;
  return static_cast<int16_t>(RoundHalfEven(X));
}

inline int16_t RoundToSample(long double X) {
  if (X >= 32767.0L) return 32767;
  if (X <= -32768.0L) return -32768;
  if (X != X) return 0;
  return static_cast<int16_t>(std::rint(X));
}
