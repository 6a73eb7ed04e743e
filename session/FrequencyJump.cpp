// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/FrequencyJump.h"

#include <cmath>

#include "support/Random.h"

namespace {
const double LowestJumpTarget = 1;
}

double JumpedFrequency(double Frequency, int32_t R) {
  const double Result = std::nearbyint(Frequency + R + LowestJumpHz);
  return Result < LowestJumpTarget ? LowestJumpTarget : Result;
}

double RandomJump(double Frequency) {
  Randomize();
  return JumpedFrequency(Frequency, RandomInt(HighestJumpHz - LowestJumpHz + 1));
}
