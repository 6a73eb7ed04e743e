// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/WelchSpectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

namespace {

// Shorter windows tell nothing useful.
constexpr size_t MinimumLength = 16;

// FFTW's planner is not thread-safe, and planning costs time: each transform size gets
// one plan for the whole process, made under a lock. Executing a plan on other (equally
// aligned) buffers is thread-safe. At exit the plans and FFTW's own tables are freed.
// The transforms are in single precision, as the samples are: its rounding lies some
// 130 dB below the strongest line, far under any level the spectrum reports, and it
// halves the memory and the time of the long windows.
class PlanCache {
 public:
  ~PlanCache() {
    for (auto& [Size, Plan] : Plans) fftwf_destroy_plan(Plan);
    fftwf_cleanup();
  }

  fftwf_plan RealForward(size_t Size, float* Input, std::complex<float>* Output) {
    const std::lock_guard Guard(Lock);
    fftwf_plan& Plan = Plans[Size];
    if (Plan == nullptr)
      Plan = fftwf_plan_dft_r2c_1d(static_cast<int>(Size), Input,
                                   reinterpret_cast<fftwf_complex*>(Output), FFTW_ESTIMATE);
    return Plan;
  }

 private:
  std::mutex Lock;
  std::map<size_t, fftwf_plan> Plans;
};

fftwf_plan RealForwardPlan(size_t Size, float* Input, std::complex<float>* Output) {
  static PlanCache Cache;
  return Cache.RealForward(Size, Input, Output);
}

// The Hann window of Length samples, 0.5 - 0.5 cos(2 pi i / Length). The cosines come
// from turning unit phasors (four samples apart, so that the turns need not wait for each
// other) by four steps at a time, set anew from the exact angle every 1024 samples: a
// window of any length (a live picture's growing one too) costs a few multiplications per
// sample instead of a cosine.
std::vector<float> HannWindow(size_t Length) {
  constexpr size_t Lanes = 4, Exact = 1024;  // Exact a multiple of Lanes
  std::vector<float> Window(Length);
  const double Step = 2 * std::numbers::pi / static_cast<double>(Length);
  const double TurnCos = std::cos(Step * Lanes), TurnSin = std::sin(Step * Lanes);
  std::array<double, Lanes> Cos{}, Sin{};
  for (size_t I = 0; I < Length; I += Lanes) {
    if (I % Exact == 0)
      for (size_t Lane = 0; Lane < Lanes; ++Lane) {
        Cos[Lane] = std::cos(Step * static_cast<double>(I + Lane));
        Sin[Lane] = std::sin(Step * static_cast<double>(I + Lane));
      }
    for (size_t Lane = 0; Lane < Lanes && I + Lane < Length; ++Lane)
      Window[I + Lane] = static_cast<float>(0.5 - 0.5 * Cos[Lane]);
    for (size_t Lane = 0; Lane < Lanes; ++Lane) {
      const double C = Cos[Lane] * TurnCos - Sin[Lane] * TurnSin;
      Sin[Lane] = Cos[Lane] * TurnSin + Sin[Lane] * TurnCos;
      Cos[Lane] = C;
    }
  }
  return Window;
}

double SumOf(const std::vector<float>& Window) {
  double Sum = 0;
  for (const float Value : Window) Sum += Value;
  return Sum;
}

}  // namespace

WelchSpectrum::WelchSpectrum(double SampleRate, size_t WindowLength)
    : Rate(SampleRate),
      Length(std::max(WindowLength, MinimumLength)),
      TransformSize(std::bit_ceil(2 * Length)),
      Hann(HannWindow(Length)),
      HannSum(SumOf(Hann)),
      Sum(TransformSize / 2 + 1, 0.0),
      Input(fftwf_alloc_real(TransformSize)),
      Output(reinterpret_cast<std::complex<float>*>(fftwf_alloc_complex(TransformSize / 2 + 1))) {
  Pending.reserve(Length);
  // The transform keeps its input: what lies beyond a window stays zero from here on.
  std::fill(Input, Input + TransformSize, 0.0f);
  RealForwardPlan(TransformSize, Input, Output);
}

WelchSpectrum::~WelchSpectrum() {
  fftwf_free(Input);
  fftwf_free(Output);
}

void WelchSpectrum::Push(const float* Samples, size_t Count) {
  Pushed += Count;
  const size_t Hop = Length / 2;
  while (Count > 0) {
    const size_t Taken = std::min(Count, Length - Pending.size());
    Pending.insert(Pending.end(), Samples, Samples + Taken);
    Samples += Taken;
    Count -= Taken;
    if (Pending.size() == Length) {
      AddWindow(Pending.data(), Length, 1.0, Sum);
      ++Complete;
      Pending.erase(Pending.begin(), Pending.begin() + static_cast<std::ptrdiff_t>(Hop));
    }
  }
}

void WelchSpectrum::AddWindow(const float* Samples, size_t WindowLength, double Weight,
                              std::vector<double>& Into) const {
  const std::vector<float> ShortWindow = WindowLength == Length ? std::vector<float>{} : HannWindow(WindowLength);
  const float* Window = WindowLength == Length ? Hann.data() : ShortWindow.data();
  const double WindowSum = WindowLength == Length ? HannSum : SumOf(ShortWindow);
  for (size_t I = 0; I < WindowLength; ++I) Input[I] = Samples[I] * Window[I];
  // Zero where a longer window lay before.
  if (Used > WindowLength) std::fill(Input + WindowLength, Input + Used, 0.0f);
  Used = WindowLength;
  fftwf_execute_dft_r2c(RealForwardPlan(TransformSize, Input, Output), Input,
                        reinterpret_cast<fftwf_complex*>(Output));
  // A sine of amplitude A gives |X| = A / 2 * (sum of the window) at its frequency.
  const double Scale = Weight * 4 / (WindowSum * WindowSum);
  for (size_t K = 0; K < Into.size(); ++K) {
    const double Re = Output[K].real(), Im = Output[K].imag();
    Into[K] += (Re * Re + Im * Im) * Scale;
  }
}

PowerSpectrum WelchSpectrum::Make(const std::vector<double>& Powers, double Weight, size_t Windows,
                                  size_t Bins) const {
  PowerSpectrum Result;
  Result.BinHz = Rate / static_cast<double>(TransformSize);
  Result.ResolutionHz = Rate / static_cast<double>(Length);
  Result.Windows = Windows;
  if (Weight <= 0) return Result;
  Result.LevelDb.resize(std::min(Bins, Powers.size()));
  constexpr double Tiny = 1e-30;  // -300 dB, so digital silence stays finite
  // 10 log10 as a multiple of the natural logarithm, which costs half as much.
  constexpr double DbPerNeper = 10 / std::numbers::ln10;
  for (size_t K = 0; K < Result.LevelDb.size(); ++K)
    Result.LevelDb[K] = static_cast<float>(DbPerNeper * std::log(Powers[K] / Weight + Tiny));
  return Result;
}

PowerSpectrum WelchSpectrum::Average(size_t Bins) const {
  if (Complete > 0) return Make(Sum, static_cast<double>(Complete), Complete, Bins);
  const bool Enough = Pending.size() >= MinimumLength;
  std::vector<double> Partial(std::min(Bins, Sum.size()), 0.0);
  if (Enough) AddWindow(Pending.data(), Pending.size(), 1.0, Partial);
  return Make(Partial, Enough ? 1.0 : 0.0, 0, Bins);
}

PowerSpectrum WelchSpectrum::Average() const { return Average(Sum.size()); }

PowerSpectrum WelchSpectrum::Live(double TopHz) const {
  const double TopBin = std::floor(TopHz * static_cast<double>(TransformSize) / Rate);
  const size_t Bins = TopBin < static_cast<double>(Sum.size()) ? static_cast<size_t>(TopBin) + 1 : Sum.size();
  // Pending holds the last complete window's second half, already counted, and the new
  // samples behind it.
  const size_t Counted = Complete == 0 ? 0 : Length - Length / 2;
  const size_t Fresh = Pending.size() - Counted;
  if (Fresh == 0 || Pending.size() < MinimumLength) return Average(Bins);
  const double Weight = static_cast<double>(Fresh) / static_cast<double>(Length);
  std::vector<double> Powers(Sum.begin(), Sum.begin() + static_cast<std::ptrdiff_t>(Bins));
  AddWindow(Pending.data(), Pending.size(), Weight, Powers);
  return Make(Powers, static_cast<double>(Complete) + Weight, Complete, Bins);
}
