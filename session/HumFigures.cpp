// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HumFigures.h"

#include <charconv>
#include <cmath>

namespace {

const std::string Minus = "\u2212";

}  // namespace

std::string LevelText(double Volume) {
  if (!(Volume > 0)) return Minus + "\u221E dBFS";
  const double Level = 20 * std::log10(Volume * AmplitudePerVolume);
  char Buffer[32];
  const auto Result =
      std::to_chars(Buffer, Buffer + sizeof Buffer, std::fabs(Level), std::chars_format::fixed, 1);
  const std::string Digits(Buffer, Result.ptr);
  return (Level < 0 && Digits != "0.0" ? Minus : "") + Digits + " dBFS";
}

double LoopFrequency(double Frequency, int32_t SampleCount, int32_t SampleRate) {
  if (SampleCount <= 0 || SampleRate <= 0) return 0;
  const long double Periods =
      std::rint(static_cast<long double>(SampleCount) * Frequency / SampleRate);
  return static_cast<double>(Periods * SampleRate / SampleCount);
}

bool LoopFrequencyDiffers(double Frequency, double Looped) {
  return std::fabs(Looped - Frequency) >= 0.005;
}
