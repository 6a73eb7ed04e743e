// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When a low-frequency sound counts as fluctuating, after the laboratory tests of the UK
// procedure (Moorhouse, Waddington, Adams 2009; see Procedures.h): its Fast level's L10 -
// L90 exceeds 5 dB and the Fast level changes faster than 10 dB per second. Listeners
// accepted such a sound at levels about 5 dB lower, so the procedure's limits are lowered
// by its FluctuationAdjustmentDb for it.

#include "analysis/FastLevelRecord.h"

inline constexpr double FluctuatingSpreadDb = 5;          // L10 - L90 must exceed this
inline constexpr double FluctuatingRateDbPerSecond = 10;  // and the rate of change this

inline bool Fluctuates(const FastSpread& Spread) {
  return Spread.SpreadDb() > FluctuatingSpreadDb &&
         Spread.RateDbPerSecond > FluctuatingRateDbPerSecond;
}
