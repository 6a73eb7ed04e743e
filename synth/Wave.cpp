// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/Wave.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <numbers>
#include <string>

#include "support/Numbers.h"
#include "synth/SampleRounding.h"
#include "synth/SimdPath.h"
#include "synth/SimdTargets.h"

namespace {

// Every sample is defined in extended precision: gain, phase and value as long doubles,
// pi at full long double precision, sinl, then rounded half to even. That exact value is
// computed here for one sample; the fast path below falls back to it near a tie.
class ExactSine {
 public:
  ExactSine(double Frequency, double Amplitude, long double RampLength, int32_t SampleCount,
            int32_t SampleRate)
      : Frequency(Frequency),
        Amplitude(Amplitude),
        RampLength(RampLength),
        SampleCount(SampleCount),
        SampleRate(SampleRate) {}

  int16_t Sample(int32_t I) const {
    long double Gain = 1;
    if (I < RampLength) Gain = static_cast<long double>(I) / RampLength;
    const int32_t ToEnd = SampleCount - 1 - I;
    if (ToEnd < RampLength) Gain = static_cast<long double>(ToEnd) / RampLength;
    const long double Phase = ((static_cast<long double>(I) * Frequency) / SampleRate) * 2 *
                              std::numbers::pi_v<long double>;
    const long double Value = ((32768.0L * Amplitude) * Gain) * std::sin(Phase);
    return RoundToSample(Value);
  }

 private:
  long double Frequency;
  long double Amplitude;
  long double RampLength;
  int32_t SampleCount;
  long double SampleRate;
};

// sin(X * pi / 2) for |X| < 2^40, in double: X is split into a whole number of quarter
// turns Q (exactly) and a rest R in [-1/2, 1/2]; sin or cos of R * pi / 2 then comes from
// its Taylor polynomial, whose truncation error on [-pi/4, pi/4] stays below 2^-57. The
// result is within 4 * 2^-53 of the true sine of the (rounded) argument.
inline double SinOfQuarterTurns(double X) {
  constexpr double Shift = 0x1.8p52;
  const double Shifted = X + Shift;
  const double Q = Shifted - Shift;
  const uint64_t Quadrant = std::bit_cast<uint64_t>(Shifted);  // low bits: Q mod 4
  const double R = (X - Q) * (std::numbers::pi / 2);
  const double R2 = R * R;
  const double Sin =
      R + R * R2 *
              (-1.0 / 6 +
               R2 * (1.0 / 120 +
                     R2 * (-1.0 / 5040 +
                           R2 * (1.0 / 362880 +
                                 R2 * (-1.0 / 39916800 +
                                       R2 * (1.0 / 6227020800 + R2 * (-1.0 / 1307674368000)))))));
  const double Cos =
      1.0 + R2 * (-1.0 / 2 +
                  R2 * (1.0 / 24 +
                        R2 * (-1.0 / 720 +
                              R2 * (1.0 / 40320 +
                                    R2 * (-1.0 / 3628800 +
                                          R2 * (1.0 / 479001600 +
                                                R2 * (-1.0 / 87178291200 +
                                                      R2 * (1.0 / 20922789888000))))))));
  // Cos for odd quadrants, negated in quadrants 2 and 3; selected bitwise, free of branches.
  const uint64_t Odd = 0 - (Quadrant & 1);
  const uint64_t Sign = (Quadrant & 2) << 62;
  return std::bit_cast<double>(
      ((std::bit_cast<uint64_t>(Cos) & Odd) | (std::bit_cast<uint64_t>(Sin) & ~Odd)) ^ Sign);
}

// The fade of a stretch of samples.
enum class Ramp { In, Full, Out };

// Fills the samples in double precision. A double value is rounded like the exact one
// unless a tie x.5 lies within Tolerance of it, which bounds the difference of the two:
// the phase in turns carries at most 2 roundings of 2^-53 (2 * 2^-53 * Phase in radians),
// the sine polynomial 4, the gain 3 and the two products 2 units of 2^-53, all relative to
// 32768 * Amplitude; the long double side adds far less. Tolerance takes twice that and
// more, and samples near a tie are computed again exactly.
struct SineBlockParameters {
  double QuartersPerSample;
  double Scale;
  double InverseRamp;
  int32_t LastSample;
  double Tolerance;

  template <Ramp R>
  double Gain(int32_t I) const {
    if constexpr (R == Ramp::In) return static_cast<double>(I) * InverseRamp;
    if constexpr (R == Ramp::Out) return static_cast<double>(LastSample - I) * InverseRamp;
    return 1.0;
  }

  template <Ramp R>
  double Value(int32_t I) const {
    return (Scale * Gain<R>(I)) * SinOfQuarterTurns(static_cast<double>(I) * QuartersPerSample);
  }

  // Negative when a tie x.5 lies within Tolerance of V.
  double TieMargin(double V) const { return (0.5 - std::fabs(V - RoundHalfEven(V))) - Tolerance; }
};

// Fills Out[Begin, End); the sign bit of the result is set when a sample lies near a tie.
template <Ramp R>
VELTRONE_ALWAYS_INLINE uint64_t SineBlock(const SineBlockParameters& P, int16_t* Out,
                                          int32_t Begin, int32_t End) {
  // The sign bits of all margins, gathered without branches.
  uint64_t Signs = 0;
  for (int32_t I = Begin; I < End; ++I) {
    const double V = P.Value<R>(I);
    Out[I] = RoundToSample(V);
    Signs |= std::bit_cast<uint64_t>(P.TieMargin(V));
  }
  return Signs;
}

using SineBlockFunction = uint64_t (*)(const SineBlockParameters&, int16_t*, int32_t, int32_t);

template <Ramp R>
uint64_t SineBlockSse2(const SineBlockParameters& P, int16_t* Out, int32_t Begin, int32_t End) {
  return SineBlock<R>(P, Out, Begin, End);
}
template <Ramp R>
VELTRONE_TARGET_AVX2 uint64_t SineBlockAvx2(const SineBlockParameters& P, int16_t* Out,
                                            int32_t Begin, int32_t End) {
  return SineBlock<R>(P, Out, Begin, End);
}
template <Ramp R>
VELTRONE_TARGET_AVX512 uint64_t SineBlockAvx512(const SineBlockParameters& P, int16_t* Out,
                                                int32_t Begin, int32_t End) {
  return SineBlock<R>(P, Out, Begin, End);
}

template <Ramp R>
SineBlockFunction SineBlockOn(SimdPath Path) {
  return CloneFor<SineBlockFunction>(Path, SineBlockSse2<R>, SineBlockAvx2<R>,
                                     SineBlockAvx512<R>);
}

class FastSine {
 public:
  FastSine(const ExactSine& Exact, double Frequency, double Amplitude, double RampLength,
           int32_t SampleCount, int32_t SampleRate)
      : Exact(Exact),
        P{4 * (Frequency / SampleRate), 32768.0 * Amplitude,
          RampLength != 0 ? 1.0 / RampLength : 0,  // 0: no sample fades
          SampleCount - 1, 0},
        Path(ActiveSimdPath()) {
    const double MaxPhase = std::fabs(P.QuartersPerSample * static_cast<double>(P.LastSample)) *
                            (std::numbers::pi / 2);
    P.Tolerance = P.Scale * 0x1p-53 * (4 * MaxPhase + 32);
  }

  // Whether the quarter-turn reduction holds for every sample of the buffer.
  static bool Covers(double Frequency, int32_t SampleCount, int32_t SampleRate) {
    const double MaxQuarters =
        std::fabs(4 * (Frequency / SampleRate)) * static_cast<double>(SampleCount);
    return MaxQuarters < 0x1p40;
  }

  void FadeIn(int16_t* Out, int32_t Begin, int32_t End) const { Fill<Ramp::In>(Out, Begin, End); }
  void Full(int16_t* Out, int32_t Begin, int32_t End) const { Fill<Ramp::Full>(Out, Begin, End); }
  void FadeOut(int16_t* Out, int32_t Begin, int32_t End) const {
    Fill<Ramp::Out>(Out, Begin, End);
  }

 private:
  static constexpr int64_t BlockSize = 256;

  template <Ramp R>
  void Fill(int16_t* Out, int32_t Begin, int32_t End) const {
    const SineBlockFunction Block = SineBlockOn<R>(Path);
    for (int64_t First = Begin; First < End; First += BlockSize) {
      const auto BlockBegin = static_cast<int32_t>(First);
      const auto BlockEnd = static_cast<int32_t>(std::min<int64_t>(End, First + BlockSize));
      if (!(Block(P, Out, BlockBegin, BlockEnd) >> 63)) continue;
      for (int32_t I = BlockBegin; I < BlockEnd; ++I)
        if (P.TieMargin(P.Value<R>(I)) < 0) Out[I] = Exact.Sample(I);
    }
  }

  const ExactSine& Exact;
  SineBlockParameters P;
  SimdPath Path;
};

Failure SinusRefused(const std::string& Text) { return {"TWave.GenerateSinus\r\r" + Text, "Error"}; }

}  // namespace

TWave::TWave() { UpdateByteRate(); }

void TWave::UpdateByteRate() { ByteRate = (BitsPerSample / 8) * Channels * SampleRate; }

Outcome TWave::GenerateSinus(double Frequency, double Duration, double Amplitude,
                             double Transition) {
  if (Channels != 1 && Channels != 2)
    return SinusRefused(std::to_string(Channels) + " channels are not supported.");
  if (BitsPerSample != 8 && BitsPerSample != 16)
    return SinusRefused(std::to_string(BitsPerSample) + " Bits per sample are not supported.");
  if (!(Amplitude >= 0 && Amplitude <= 1))
    return SinusRefused("Amplitude must be between 0 and 1.");
  const long double Periods = std::rint(static_cast<long double>(Duration) * Frequency);
  Duration = static_cast<double>(Periods / Frequency);
  if (!(Duration > 0))
    return Failure{
        "The sound duration or the frequency\r\ris too small to generate at least ONE Sinuswave.",
        "Error"};
  const long double RampLength = std::rint(static_cast<long double>(SampleRate) * Transition);
  const long double Samples = std::rint(static_cast<long double>(SampleRate) * Duration);
  const int32_t BytesPerFrame = (BitsPerSample / 8) * Channels;
  // A longer sound would not fit the 32-bit sizes of a WAV file.
  if (!(Samples <= std::numeric_limits<int32_t>::max() / BytesPerFrame))
    return SinusRefused("The sound duration is too long.");

  // A length the 32-bit sizes allow may still not fit in memory: refused, buffer unchanged.
  const size_t OldCount = Left.size();
  try {
    Left.resize(static_cast<size_t>(Samples));
    Right.resize(static_cast<size_t>(Samples));
  } catch (const std::bad_alloc&) {
    Left.resize(OldCount);
    Left.shrink_to_fit();
    return SinusRefused("There is not enough memory for a sound of " + DisplayGeneral(Duration) +
                        " seconds.");
  }
  SampleCount = static_cast<int32_t>(Samples);
  DataSize = SampleCount * BytesPerFrame;

  const ExactSine Exact(Frequency, Amplitude, RampLength, SampleCount, SampleRate);
  if (FastSine::Covers(Frequency, SampleCount, SampleRate)) {
    // Fade-in for i < RampLength, fade-out (which wins) for SampleCount - 1 - i < RampLength.
    // A NaN ramp length fades nowhere, as both comparisons fail.
    const int32_t Count = SampleCount;
    const auto Bounded = [Count](long double X) {
      return X >= Count ? Count : (X > 0 ? static_cast<int32_t>(X) : int32_t{0});
    };
    const long double Ramp = std::isnan(RampLength) ? 0 : RampLength;
    const int32_t FadeOutBegin = Bounded(Count - Ramp);
    const int32_t FadeInEnd = std::min(Bounded(Ramp), FadeOutBegin);
    const FastSine Fast(Exact, Frequency, Amplitude, static_cast<double>(RampLength), Count,
                        SampleRate);
    Fast.FadeIn(Left.data(), 0, FadeInEnd);
    Fast.Full(Left.data(), FadeInEnd, FadeOutBegin);
    Fast.FadeOut(Left.data(), FadeOutBegin, Count);
  } else {
    for (int32_t I = 0; I < SampleCount; ++I) Left[I] = Exact.Sample(I);
  }
  Right = Left;
  return {};
}

std::vector<int16_t> TWave::Samples() const {
  return {Left.begin(), Left.begin() + std::min<size_t>(Left.size(), std::max(SampleCount, 0))};
}
