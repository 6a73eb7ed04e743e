// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Decimator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "synth/SimdTargets.h"

namespace {

constexpr double StopBandDb = 80;

// The modified Bessel function of the first kind, order 0 (its power series).
double BesselI0(double X) {
  double Sum = 1, Term = 1;
  const double Half = X / 2;
  for (int K = 1; K < 60 && Term > Sum * 1e-17; ++K) {
    Term *= (Half / K) * (Half / K);
    Sum += Term;
  }
  return Sum;
}

std::vector<float> LowPassTaps(double InputRate, double PassHz, double StopHz) {
  const double TransitionWidth = 2 * std::numbers::pi * (StopHz - PassHz) / InputRate;
  // Kaiser's estimates of the length and shape for the wanted stop band.
  const size_t Length =
      static_cast<size_t>(std::ceil((StopBandDb - 7.95) / (2.285 * TransitionWidth))) | 1;
  const double Beta = 0.1102 * (StopBandDb - 8.7);
  const double Cutoff = (PassHz + StopHz) / 2 / InputRate;  // in cycles per sample
  const double Middle = (static_cast<double>(Length) - 1) / 2;
  std::vector<double> Taps(Length);
  double Sum = 0;
  for (size_t I = 0; I < Length; ++I) {
    const double T = static_cast<double>(I) - Middle;
    const double Sinc = T == 0 ? 2 * Cutoff
                               : std::sin(2 * std::numbers::pi * Cutoff * T) / (std::numbers::pi * T);
    const double Ratio = T / Middle;
    Taps[I] = Sinc * BesselI0(Beta * std::sqrt(std::max(0.0, 1 - Ratio * Ratio))) / BesselI0(Beta);
    Sum += Taps[I];
  }
  // Unit gain at 0 Hz; the pass band is flat to far better than 0.01 dB.
  std::vector<float> Result(Length);
  for (size_t I = 0; I < Length; ++I) Result[Length - 1 - I] = static_cast<float>(Taps[I] / Sum);
  return Result;
}

// Eight lanes of floats; on the baseline instruction set the compiler splits each
// operation in two.
using Floats8 = float __attribute__((vector_size(32)));

VELTRONE_ALWAYS_INLINE Floats8 Load8(const float* At) {
  Floats8 Lanes;
  std::memcpy(&Lanes, At, sizeof Lanes);
  return Lanes;
}

// The dot product in sixteen running sums (two vectors of eight lanes, which keeps two
// multiplications and additions in flight), added up in a fixed order: every instruction
// set computes the same bits.
VELTRONE_ALWAYS_INLINE float Dot(const float* A, const float* B, size_t Count) {
  Floats8 Even = {}, Odd = {};
  size_t I = 0;
  for (; I + 16 <= Count; I += 16) {
    Even += Load8(A + I) * Load8(B + I);
    Odd += Load8(A + I + 8) * Load8(B + I + 8);
  }
  if (I + 8 <= Count) {
    Even += Load8(A + I) * Load8(B + I);
    I += 8;
  }
  const Floats8 S = Even + Odd;
  float Sum = ((S[0] + S[1]) + (S[2] + S[3])) + ((S[4] + S[5]) + (S[6] + S[7]));
  for (; I < Count; ++I) Sum += A[I] * B[I];
  return Sum;
}

// Output k is the filter over Input[k * Step] and on, for k below Outputs.
VELTRONE_ALWAYS_INLINE void FilterBody(const float* Input, size_t Outputs, size_t Step,
                                       const float* Taps, size_t Length, float* Out) {
  for (size_t K = 0; K < Outputs; ++K) Out[K] = Dot(Input + K * Step, Taps, Length);
}

using FilterFunction = void (*)(const float*, size_t, size_t, const float*, size_t, float*);

void FilterBaseline(const float* Input, size_t Outputs, size_t Step, const float* Taps,
                    size_t Length, float* Out) {
  FilterBody(Input, Outputs, Step, Taps, Length, Out);
}

VELTRONE_TARGET_AVX2 void FilterAvx2(const float* Input, size_t Outputs, size_t Step,
                                     const float* Taps, size_t Length, float* Out) {
  FilterBody(Input, Outputs, Step, Taps, Length, Out);
}

VELTRONE_TARGET_AVX512 void FilterAvx512(const float* Input, size_t Outputs, size_t Step,
                                         const float* Taps, size_t Length, float* Out) {
  FilterBody(Input, Outputs, Step, Taps, Length, Out);
}

}  // namespace

size_t DecimationFactorFor(double InputRate, double TopHz) {
  return std::max<size_t>(1, static_cast<size_t>(std::floor(InputRate / (4 * TopHz))));
}

Decimator::Decimator(double InputRate, size_t Factor, double PassHz)
    : Step(std::max<size_t>(1, Factor)), OutputSampleRate(InputRate / static_cast<double>(Step)) {
  // What lies above OutputRate - PassHz would fold into the pass band.
  if (Step > 1) Taps = LowPassTaps(InputRate, PassHz, OutputSampleRate - PassHz);
}

void Decimator::Push(const float* Input, size_t Count, std::vector<float>& Out) {
  if (Step == 1) {
    Out.insert(Out.end(), Input, Input + Count);
    return;
  }
  const size_t Skipped = std::min(Skip, Count);
  Skip -= Skipped;
  History.insert(History.end(), Input + Skipped, Input + Count);
  const size_t Length = Taps.size();
  const size_t Outputs = History.size() < Length ? 0 : (History.size() - Length) / Step + 1;
  const size_t Before = Out.size();
  Out.resize(Before + Outputs);
  ActiveClone<FilterFunction>(FilterBaseline, FilterAvx2, FilterAvx512)(
      History.data(), Outputs, Step, Taps.data(), Length, Out.data() + Before);
  const size_t Start = Outputs * Step;
  const size_t Consumed = std::min(Start, History.size());
  Skip = Start - Consumed;
  History.erase(History.begin(), History.begin() + static_cast<std::ptrdiff_t>(Consumed));
}

void Decimator::Start() {
  if (Step > 1) History.assign((Taps.size() - 1) / 2, 0.0f);
}

void Decimator::Finish(std::vector<float>& Out) {
  if (Step == 1) return;
  const std::vector<float> Silence(Taps.size() / 2, 0.0f);
  Push(Silence.data(), Silence.size(), Out);
}
