#include "analysis/WelchSpectrum.h"

#include <fftw3.h>

#include <algorithm>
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
class PlanCache {
 public:
  ~PlanCache() {
    for (auto& [Size, Plan] : Plans) fftw_destroy_plan(Plan);
    fftw_cleanup();
  }

  fftw_plan RealForward(size_t Size, double* Input, std::complex<double>* Output) {
    const std::lock_guard Guard(Lock);
    fftw_plan& Plan = Plans[Size];
    if (Plan == nullptr)
      Plan = fftw_plan_dft_r2c_1d(static_cast<int>(Size), Input,
                                  reinterpret_cast<fftw_complex*>(Output), FFTW_ESTIMATE);
    return Plan;
  }

 private:
  std::mutex Lock;
  std::map<size_t, fftw_plan> Plans;
};

fftw_plan RealForwardPlan(size_t Size, double* Input, std::complex<double>* Output) {
  static PlanCache Cache;
  return Cache.RealForward(Size, Input, Output);
}

std::vector<float> HannWindow(size_t Length) {
  std::vector<float> Window(Length);
  for (size_t I = 0; I < Length; ++I)
    Window[I] = static_cast<float>(
        0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(I) / static_cast<double>(Length)));
  return Window;
}

}  // namespace

WelchSpectrum::WelchSpectrum(double SampleRate, size_t WindowLength)
    : Rate(SampleRate),
      Length(std::max(WindowLength, MinimumLength)),
      TransformSize(std::bit_ceil(2 * Length)),
      Hann(HannWindow(Length)),
      Sum(TransformSize / 2 + 1, 0.0),
      Input(fftw_alloc_real(TransformSize)),
      Output(reinterpret_cast<std::complex<double>*>(fftw_alloc_complex(TransformSize / 2 + 1))) {
  Pending.reserve(Length);
  RealForwardPlan(TransformSize, Input, Output);
}

WelchSpectrum::~WelchSpectrum() {
  fftw_free(Input);
  fftw_free(Output);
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
  double WindowSum = 0;
  for (size_t I = 0; I < WindowLength; ++I) {
    Input[I] = static_cast<double>(Samples[I]) * Window[I];
    WindowSum += Window[I];
  }
  std::fill(Input + WindowLength, Input + TransformSize, 0.0);
  fftw_execute_dft_r2c(RealForwardPlan(TransformSize, Input, Output), Input,
                       reinterpret_cast<fftw_complex*>(Output));
  // A sine of amplitude A gives |X| = A / 2 * (sum of the window) at its frequency.
  const double Scale = Weight * 4 / (WindowSum * WindowSum);
  for (size_t K = 0; K < Into.size(); ++K) Into[K] += std::norm(Output[K]) * Scale;
}

PowerSpectrum WelchSpectrum::Make(const std::vector<double>& Powers, double Weight,
                                  size_t Windows) const {
  PowerSpectrum Result;
  Result.BinHz = Rate / static_cast<double>(TransformSize);
  Result.ResolutionHz = Rate / static_cast<double>(Length);
  Result.Windows = Windows;
  if (Weight <= 0) return Result;
  Result.LevelDb.resize(Powers.size());
  constexpr double Tiny = 1e-30;  // -300 dB, so digital silence stays finite
  for (size_t K = 0; K < Powers.size(); ++K)
    Result.LevelDb[K] = static_cast<float>(10 * std::log10(Powers[K] / Weight + Tiny));
  return Result;
}

PowerSpectrum WelchSpectrum::Average() const {
  if (Complete > 0) return Make(Sum, static_cast<double>(Complete), Complete);
  const bool Enough = Pending.size() >= MinimumLength;
  std::vector<double> Partial(Sum.size(), 0.0);
  if (Enough) AddWindow(Pending.data(), Pending.size(), 1.0, Partial);
  return Make(Partial, Enough ? 1.0 : 0.0, 0);
}

PowerSpectrum WelchSpectrum::Live() const {
  // Pending holds the last complete window's second half, already counted, and the new
  // samples behind it.
  const size_t Counted = Complete == 0 ? 0 : Length - Length / 2;
  const size_t Fresh = Pending.size() - Counted;
  if (Fresh == 0 || Pending.size() < MinimumLength) return Average();
  const double Weight = static_cast<double>(Fresh) / static_cast<double>(Length);
  std::vector<double> Powers = Sum;
  AddWindow(Pending.data(), Pending.size(), Weight, Powers);
  return Make(Powers, static_cast<double>(Complete) + Weight, Complete);
}
