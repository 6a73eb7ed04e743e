// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

int UsableCores() {
  cpu_set_t Mask;
  CPU_ZERO(&Mask);
  if (sched_getaffinity(0, sizeof Mask, &Mask) == 0) return std::max(1, CPU_COUNT(&Mask));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
