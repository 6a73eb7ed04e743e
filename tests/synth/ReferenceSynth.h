// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plain definitions of the sine samples and the envelope gains, evaluated step by step
// in extended precision (long double) without any shortcut: the oracle that the generators
// must match bit for bit. Sample rate 44100, mono.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "support/Random.h"

#include "synth/EnvelopeParams.h"

inline std::vector<int16_t> ReferenceSinus(double Frequency, double Duration, double Amplitude,
                                           double Transition) {
  const long double SampleRate = 44100;
  const long double Periods = std::rint(static_cast<long double>(Duration) * Frequency);
  Duration = static_cast<double>(Periods / Frequency);
  const long double RampLength = std::rint(SampleRate * Transition);
  const auto SampleCount = static_cast<int64_t>(std::rint(SampleRate * Duration));
  std::vector<int16_t> Samples(SampleCount);
  for (int64_t I = 0; I < SampleCount; ++I) {
    long double Gain = 1;
    if (I < RampLength) Gain = I / RampLength;
    if (SampleCount - 1 - I < RampLength) Gain = (SampleCount - 1 - I) / RampLength;
    const long double Phase = ((I * static_cast<long double>(Frequency)) / SampleRate) * 2 *
                              std::numbers::pi_v<long double>;
    const long double Value =
        ((32768 * static_cast<long double>(Amplitude)) * Gain) * std::sin(Phase);
    Samples[I] = static_cast<int16_t>(std::clamp(std::rint(Value), -32768.0L, 32767.0L));
  }
  return Samples;
}

// The gains of one generation (clipped at 1), drawing from the process-wide generator
// after Randomize like the envelope does.
inline std::vector<float> ReferenceEnvelope(int32_t SampleCount, const EnvelopeParams& E) {
  const int32_t SampleRate = 44100;
  const auto Duration = static_cast<double>(static_cast<long double>(SampleCount) / SampleRate);
  std::vector<float> Left(SampleCount, static_cast<float>(E.MinHeight));
  const long double PeakCount =
      std::rint(static_cast<long double>(Duration) * E.PeaksPerSecond * E.Speed);
  if (PeakCount < 1) return Left;
  const auto WrapIndex = [SampleCount](int64_t J) {
    while (J < 0) J += SampleCount;
    while (J > SampleCount - 1) J -= SampleCount;
    return J;
  };
  const auto Round = [](long double X) { return static_cast<int64_t>(std::rint(X)); };
  Randomize();
  for (int64_t Peak = 0; Peak < PeakCount; ++Peak) {
    const int64_t Center = Round(Random() * static_cast<long double>(SampleCount));
    const long double Level = Random() * (static_cast<long double>(E.MaxHeight) - E.MinHeight);
    const long double Plateau =
        (E.MinLength + Random() * (static_cast<long double>(E.MaxLength) - E.MinLength)) *
        SampleRate / E.Speed;
    const long double Width =
        (E.MinTransition +
         Random() * (static_cast<long double>(E.MaxTransition) - E.MinTransition)) *
        SampleRate / E.Speed;
    const int64_t Start = Round(Center - Plateau / 2);
    const int64_t End = Round(Center + Plateau / 2);
    const int64_t From = Round(Start - 6 * Width);
    const int64_t To = Round(End + 6 * Width);
    for (int64_t J = From; J <= To; ++J) {
      const int64_t K = WrapIndex(J);
      if (J < Start) {
        const long double D = static_cast<long double>(Start - J) / Width;
        Left[K] = static_cast<float>(Left[K] + Level * std::exp(-(D * D)));
      }
      if (J > End) {
        const long double D = static_cast<long double>(End - J) / Width;
        Left[K] = static_cast<float>(Left[K] + Level * std::exp(-(D * D)));
      }
    }
    for (int64_t J = Start; J <= End; ++J) {
      const int64_t K = WrapIndex(J);
      Left[K] = static_cast<float>(Left[K] + Level);
    }
  }
  for (float& Gain : Left)
    if (Gain > 1) Gain = 1;
  return Left;
}
