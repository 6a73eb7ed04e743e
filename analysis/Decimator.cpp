#include "analysis/Decimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

// The dot product with eight independent sums, so the compiler can keep them in flight.
float Dot(const float* A, const float* B, size_t Count) {
  float S[8] = {};
  size_t I = 0;
  for (; I + 8 <= Count; I += 8)
    for (size_t J = 0; J < 8; ++J) S[J] += A[I + J] * B[I + J];
  float Sum = ((S[0] + S[1]) + (S[2] + S[3])) + ((S[4] + S[5]) + (S[6] + S[7]));
  for (; I < Count; ++I) Sum += A[I] * B[I];
  return Sum;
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
  size_t Start = 0;
  for (; Start + Length <= History.size(); Start += Step)
    Out.push_back(Dot(History.data() + Start, Taps.data(), Length));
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
