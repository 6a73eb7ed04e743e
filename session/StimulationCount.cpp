// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/StimulationCount.h"

#include <cmath>
#include <limits>

namespace {

int32_t ToTicks(long double Ticks) {
  if (!(Ticks > 0)) return 0;
  if (Ticks >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(Ticks);
}

}  // namespace

int32_t TickTotalFor(double Seconds, int32_t IntervalMs) {
  return ToTicks(std::nearbyint(Seconds / (IntervalMs / 1000.0L)));
}

int32_t TickPercent(int32_t Ticks, int32_t Total) {
  if (Total <= 0) return 100;
  return static_cast<int32_t>(std::nearbyint(static_cast<long double>(Ticks) / Total * 100));
}

int32_t TicksIn(std::chrono::steady_clock::duration Elapsed, int32_t IntervalMs) {
  if (IntervalMs <= 0) return 0;
  const auto Interval = std::chrono::milliseconds(IntervalMs);
  return ToTicks(static_cast<long double>(Elapsed / Interval));
}
