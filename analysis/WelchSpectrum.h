// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Welch's averaged power spectrum, fed block by block: Hann windows with 50 % overlap,
// each transformed by FFTW (zero-padded to at least twice its length), powers averaged.

#include <complex>
#include <cstddef>
#include <limits>
#include <vector>

// A spectrum in sine levels: LevelDb[k] is the level in dBFS of the peak amplitude of a
// sine at k * BinHz (a full-scale sine reads 0 dB, amplitude 0.01 reads -40 dB), whatever
// the window length.
struct PowerSpectrum {
  double BinHz = 0;          // spacing of the values (finer than the resolution: zero-padding)
  double ResolutionHz = 0;   // sample rate / window length: the bin of one window
  size_t Windows = 0;        // windows averaged; 0 while the first one is still filling
  std::vector<float> LevelDb;

  double FrequencyOf(double Bin) const { return Bin * BinHz; }
};

class WelchSpectrum {
 public:
  WelchSpectrum(double SampleRate, size_t WindowLength);
  ~WelchSpectrum();
  WelchSpectrum(const WelchSpectrum&) = delete;
  WelchSpectrum& operator=(const WelchSpectrum&) = delete;

  void Push(const float* Samples, size_t Count);

  // The average of the complete windows. Before the first window is complete: the samples
  // so far in one shorter window (empty when there are none).
  PowerSpectrum Average() const;
  // For a live view: the complete windows and the one now filling, weighted by its length,
  // so the picture moves with every block. Only the levels up to TopHz are worked out
  // (LevelDb ends at the last bin not above it).
  PowerSpectrum Live(double TopHz = std::numeric_limits<double>::infinity()) const;

  size_t SamplesPushed() const { return Pushed; }

 private:
  // Adds the sine-level power of Samples (windowed by a Hann window of their length) to Sum.
  void AddWindow(const float* Samples, size_t Length, double Weight, std::vector<double>& Sum) const;
  // The levels of the first Bins powers (at most all of them).
  PowerSpectrum Make(const std::vector<double>& Sum, double Weight, size_t Windows, size_t Bins) const;
  PowerSpectrum Average(size_t Bins) const;

  double Rate;
  size_t Length;
  size_t TransformSize;
  std::vector<float> Hann;
  double HannSum;  // the sum of its values, for the scale of a sine's level
  std::vector<float> Pending;  // the samples of the window now filling
  std::vector<double> Sum;     // sine-level powers of the complete windows
  size_t Complete = 0;
  size_t Pushed = 0;
  float* Input;                        // FFTW buffers (SIMD-aligned)
  std::complex<float>* Output;
  mutable size_t Used = 0;             // Input beyond this is zero
};
