#include "app/StimulationCount.h"

#include <cmath>
#include <limits>

int32_t TickTotalFor(double Seconds, int32_t IntervalMs) {
  const double Ticks = std::nearbyint(Seconds / (IntervalMs / 1000.0));
  if (!(Ticks > 0)) return 0;
  if (Ticks >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(Ticks);
}

int32_t TickPercent(int32_t Ticks, int32_t Total) {
  if (Total <= 0) return 100;
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(Ticks) / Total * 100));
}
