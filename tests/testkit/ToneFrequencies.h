// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frequencies of steady tones in a stretch of samples, measured from the samples
// alone: the magnitude of the Hann-windowed Fourier sum, evaluated at any frequency (not
// only at the bins of a transform), scanned on a fine grid; the strongest maxima are
// refined to 0.00001 Hz. Over 10 s of a tone it finds its frequency within about
// 0.0001 Hz, and tones 0.3 Hz apart apart from each other.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

class ToneFrequencyMeter {
 public:
  ToneFrequencyMeter(const std::vector<int16_t>& Samples, double Rate) : Rate(Rate), Windowed(Samples.size()) {
    const double N = double(Samples.size());
    for (size_t I = 0; I < Samples.size(); ++I)
      Windowed[I] = (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(I) / N)) * Samples[I];
  }

  // The magnitude of the windowed sum at Hz.
  double MagnitudeAt(double Hz) const {
    const std::complex<double> Turn = std::polar(1.0, -2 * std::numbers::pi * Hz / Rate);
    std::complex<double> Phase = 1;
    std::complex<double> Sum = 0;
    for (size_t I = 0; I < Windowed.size(); ++I) {
      Sum += Windowed[I] * Phase;
      Phase *= Turn;
      if (I % 4096 == 0) Phase /= std::abs(Phase);  // keeps the rotation on the unit circle
    }
    return std::abs(Sum);
  }

  // The Count strongest tones between FromHz and ToHz, lowest first.
  std::vector<double> Tones(double FromHz, double ToHz, size_t Count) const {
    const double Step = std::min(0.02, Rate / double(Windowed.size()) / 8);
    std::vector<double> Grid;
    for (double Hz = FromHz; Hz <= ToHz; Hz += Step) Grid.push_back(MagnitudeAt(Hz));
    std::vector<size_t> Maxima;
    for (size_t I = 1; I + 1 < Grid.size(); ++I)
      if (Grid[I] >= Grid[I - 1] && Grid[I] > Grid[I + 1]) Maxima.push_back(I);
    std::sort(Maxima.begin(), Maxima.end(), [&](size_t A, size_t B) { return Grid[A] > Grid[B]; });
    Maxima.resize(std::min(Count, Maxima.size()));
    std::vector<double> Result;
    for (const size_t I : Maxima) {
      // Golden-section search between the grid point's neighbours.
      double Low = FromHz + Step * double(I - 1), High = FromHz + Step * double(I + 1);
      const double Ratio = (std::sqrt(5.0) - 1) / 2;
      while (High - Low > 1e-5) {
        const double A = High - Ratio * (High - Low), B = Low + Ratio * (High - Low);
        if (MagnitudeAt(A) > MagnitudeAt(B))
          High = B;
        else
          Low = A;
      }
      Result.push_back((Low + High) / 2);
    }
    std::sort(Result.begin(), Result.end());
    return Result;
  }

 private:
  double Rate;
  std::vector<double> Windowed;
};
