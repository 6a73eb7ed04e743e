// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/OverloadSeconds.h"

#include <algorithm>
#include <cmath>

OverloadSeconds::OverloadSeconds(double SampleRate, float FullScale) : Rate(SampleRate), Limit(FullScale) {}

void OverloadSeconds::Push(const float* Samples, size_t Count) {
  size_t Done = 0;
  while (Done < Count) {
    // The samples of one second: frame f lies in second floor(f / Rate).
    const auto Second = static_cast<size_t>(std::floor(static_cast<double>(Frames) / Rate));
    const auto NextSecond = static_cast<uint64_t>(std::ceil(static_cast<double>(Second + 1) * Rate));
    const size_t Take = std::min<uint64_t>(Count - Done, NextSecond - Frames);
    if (Second >= Flags.size()) Flags.resize(Second + 1, false);
    const bool Reached = std::any_of(Samples + Done, Samples + Done + Take,
                                     [this](float Sample) { return std::fabs(Sample) >= Limit; });
    if (Reached && !Flags[Second]) {
      Flags[Second] = true;
      ++Total;
    }
    Done += Take;
    Frames += Take;
  }
}

void OverloadSeconds::Join(const OverloadSeconds& Later) {
  Flags.insert(Flags.end(), Later.Flags.begin(), Later.Flags.end());
  Total += Later.Total;
  Frames += Later.Frames;
}
