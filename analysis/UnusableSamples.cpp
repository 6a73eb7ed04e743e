// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/UnusableSamples.h"

#include <bit>
#include <cstdio>

#include "analysis/AnalysisError.h"

namespace {

// The bits of a float without its sign: above those of MaxSampleMagnitude for a larger
// magnitude, an infinity and every NaN alike.
constexpr uint32_t MagnitudeBits = 0x7fffffffu;
constexpr uint32_t LimitBits = std::bit_cast<uint32_t>(MaxSampleMagnitude);

bool Unusable(float Sample) { return (std::bit_cast<uint32_t>(Sample) & MagnitudeBits) > LimitBits; }

// Whether any of Count samples is unusable: an integer test of every sample's bits, which
// GCC turns into vector code (the float comparison with its NaN case it does not).
bool AnyUnusable(const float* Samples, size_t Count) {
  uint32_t Any = 0;
  for (size_t I = 0; I < Count; ++I)
    Any |= static_cast<uint32_t>((std::bit_cast<uint32_t>(Samples[I]) & MagnitudeBits) > LimitBits);
  return Any != 0;
}

std::string Seconds(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.3f s", Value);
  return Text;
}

}  // namespace

void UnusableSamples::Clean(float* Samples, size_t Count, int Channels, double StartFrame) {
  if (!AnyUnusable(Samples, Count)) return;  // most recordings have none
  for (size_t I = 0; I < Count; ++I) {
    if (!Unusable(Samples[I])) continue;
    if (FoundCount++ == 0) FirstFrame = StartFrame + static_cast<double>(I / static_cast<size_t>(Channels));
    Samples[I] = 0;
  }
}

std::vector<std::string> UnusableSamples::Notes(double TotalSamples, double Rate, const std::string& Name) const {
  if (FoundCount == 0) return {};
  const std::string What = std::to_string(FoundCount) +
                           " sample(s) that are not numbers or lie far beyond full scale "
                           "(the first at " + Seconds(FirstFrame / Rate) + ")";
  if (static_cast<double>(FoundCount) > TotalSamples * MaxUnusableSampleFraction)
    throw AnalysisError(Name + ": not a readable recording: " + What + ".");
  return {What + " were set to silence."};
}
