// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Counting a stimulation in timer ticks: how many ticks it lasts and how full its gauge is.
// Both are worked out in extended precision (long double) before rounding.

#include <chrono>
#include <cstdint>

// Seconds in ticks of IntervalMs, rounded to the nearest whole number
// (halves to the even one); limited to 0 .. INT32_MAX (a NaN gives 0).
int32_t TickTotalFor(double Seconds, int32_t IntervalMs);

// Ticks / Total in percent, rounded (halves to the even one); 100 when Total is 0 or
// less, since such a stimulation ends at its first tick.
int32_t TickPercent(int32_t Ticks, int32_t Total);

// Whole ticks of IntervalMs in Elapsed (rounded down); limited to 0 .. INT32_MAX.
int32_t TicksIn(std::chrono::steady_clock::duration Elapsed, int32_t IntervalMs);
